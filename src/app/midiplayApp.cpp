/*
 * Names the application, registers the images and runs the main window modally, with the window
 * and the dialog font reachable through globals meanwhile.
 */
#include "app/midiplayApp.h"

#include <memory>

#include "app/globals.h"
#include "app/midiplayDlg.h"
#include "platform/fs.h"
#include "resources/templates.h"
#include "ui/font.h"
#include "ui/message_box.h"

bool CMidiplayApp::InitInstance() {
    static const ui::Font kDialogFont{"MS Sans Serif", 10};
    g_dialogFont = &kDialogFont;
    auto dlg = std::make_unique<CMidiplayDlg>();
    g_pMainDlg = dlg.get();
    dlg->DoModal();
    g_pMainDlg = nullptr;
    // The window is destroyed before the font pointer is cleared, so its destructor still finds
    // the font.
    dlg.reset();
    g_dialogFont = nullptr;
    return false;
}

int RunMidiplayApp() {
    std::string name = platform::BaseName(platform::ExecutablePath());
    std::size_t dot = name.rfind('.');
    // Cuts at the last dot: "a.b.exe" gives "a.b", while ".tool" stays whole instead of becoming
    // empty.
    ui::SetAppTitle(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
    RegisterImages();
    CMidiplayApp app;
    app.InitInstance();
    return 0;
}
