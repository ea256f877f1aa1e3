// sorvane-loader [FILE...]: the window, the program's main dialog. Each argument names a file
// or folder added to the current Book once the window is up, as a drop of it is (a desktop's
// "Open With" passes the files so). --help and --version are answered without a window; Qt's
// own options (-platform, -style ...) are Qt's, up to a "--", after which every argument is a
// file, even one Qt would take for its own.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/midiplayApp.h"
#include "platform/child_process.h"
#include "platform/standard_output.h"
#include "ui/host.h"
#include "ui/qt/qt_host.h"
#include "version.h"

namespace {

constexpr const char* kHelp =
    "usage: sorvane-loader [OPTIONS] [FILE...]\n"
    "\n"
    "open the song loader's window; each FILE, a song or a folder of songs, is added to the\n"
    "current Book once the window is up, as a drop of it is\n"
    "\n"
    "options:\n"
    "  -h, --help     print this help\n"
    "  -V, --version  print the version\n"
    "  --             end the options: what follows is a FILE, even one starting with '-'\n"
    "\n"
    "Qt's own options (-platform, -display, -style ...) are taken as well.\n";

// --help and --version are answered before Qt starts, so that they need no display: the exit
// status, or nullopt when the window is to open.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            platform::CheckStandardOutput();
            std::fputs(kHelp, stdout);
        } else if (arg == "--version" || arg == "-V") {
            platform::CheckStandardOutput();
            std::printf("sorvane-loader %s\n", kProgramVersion);
        } else {
            continue;
        }
        // A write that failed (a full disk behind the redirection) is said, not lost.
        if (const std::optional<std::string> writeError = platform::CloseStandardOutput()) {
            std::fprintf(stderr, "sorvane-loader: %s\n", writeError->c_str());
            return 1;
        }
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv))
        return *status;
    // A song still playing ends with the program, also when a terminal's Ctrl+C, its closing
    // or a logout ends it.
    platform::EndChildrenOnTerminationSignals();
    // Qt sees only the arguments before the first "--" and takes its own from them
    // (-platform, -display ...); the rest of those, and all after the "--", are files.
    std::vector<char*> qtArgs(argv, argv + argc);
    const auto optionsEnd = std::find(qtArgs.begin() + 1, qtArgs.end(), std::string_view("--"));
    const std::vector<std::string> afterOptions(
        optionsEnd == qtArgs.end() ? optionsEnd : optionsEnd + 1, qtArgs.end());
    qtArgs.erase(optionsEnd, qtArgs.end());
    int qtArgc = static_cast<int>(qtArgs.size());
    qtArgs.push_back(nullptr);
    QApplication app(qtArgc, qtArgs.data());
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationName(QStringLiteral("sorvane-loader"));
    // Lets Wayland desktops match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.sorvane.SongLoader"));
    ui::qt::QtHost host;
    ui::SetHost(&host);
    std::vector<std::string> files(qtArgs.begin() + 1, qtArgs.begin() + qtArgc);
    files.insert(files.end(), afterOptions.begin(), afterOptions.end());
    const int status = app::RunMidiplayApp(files);
    ui::SetHost(nullptr);
    return status;
}
