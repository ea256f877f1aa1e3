// sorvane-loader: the window. No command line; the program is its main dialog.
#include <QApplication>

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
    const int status = RunMidiplayApp();
    ui::SetHost(nullptr);
    return status;
}
