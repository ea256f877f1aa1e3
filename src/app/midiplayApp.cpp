#include "app/midiplayApp.h"

#include <memory>
#include <optional>

#include "app/midiplayDlg.h"
#include "platform/paths.h"
#include "resources/templates.h"
#include "ui/font.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

bool CMidiplayApp::InitInstance() {
    static const ui::Font kDialogFont{"MS Sans Serif", 10};
    g_dialogFont = &kDialogFont;
    auto dlg = std::make_unique<CMidiplayDlg>();
    dlg->AddFilesOnceShown(std::move(m_filesToAdd));
    g_pMainDlg = dlg.get();
    dlg->DoModal();
    g_pMainDlg = nullptr;
    dlg.reset();
    g_dialogFont = nullptr;
    return false;
}

int app::RunMidiplayApp(const std::vector<std::string>& arguments) {
    std::string name = platform::BaseName(platform::ExecutablePath());
    std::size_t dot = name.rfind('.');
    ui::SetAppTitle(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
    RegisterImages();
    CMidiplayApp application;
    // Made absolute now: the window makes the folder shown in its tree the working directory.
    // A name relative to a folder that cannot be read (removed since the start, say) stays as
    // it is, and the window says it is not found.
    const std::optional<std::string> started = platform::GetWorkingDir();
    for (const std::string& file : arguments) {
        if (file.empty())
            continue;
        application.m_filesToAdd.push_back(
            file[0] == '/' || !started ? file : platform::JoinPath(*started, file));
    }
    application.InitInstance();
    return 0;
}
