// sorvane-loader [FILE...]: the window, the program's main dialog. Each argument names a file
// or folder added to the current Book once the window is up, as a drop of it is (a desktop's
// "Open With" passes the files so); there are no options.
#include <QApplication>
#include <string>
#include <vector>

#include "app/midiplayApp.h"
#include "platform/child_process.h"
#include "ui/host.h"
#include "ui/qt/qt_host.h"

int main(int argc, char** argv) {
    // A song still playing ends with the program, also when a terminal's Ctrl+C, its closing
    // or a logout ends it.
    platform::EndChildrenOnTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationName(QStringLiteral("sorvane-loader"));
    // Lets Wayland desktops match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sorvane.SongLoader"));
    ui::qt::QtHost host;
    ui::SetHost(&host);
    // After Qt has taken the arguments that are its own (-platform, -display ...).
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    const int status = app::RunMidiplayApp(files);
    ui::SetHost(nullptr);
    return status;
}
