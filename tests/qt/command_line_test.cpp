// Files named on the program's command line, as a desktop's "Open With" passes them: added to
// the current Book as a drop of them is, once the window is on screen.
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "main_window_fixture.h"
#include "platform/paths.h"
#include "resources/resource.h"
#include "support/program_runs.h"
#include "support/scoped_env.h"
#include "version.h"

namespace qttest {
namespace {

using namespace std::chrono_literals;
constexpr const char* kLoader = SORVANE_BINARY_DIR "/src/ui/qt/sorvane-loader";

class CommandLineQtTest : public MainWindowQtTest {
  protected:
    // The program itself, started in the songs folder as the user starts it there. It opens
    // its window, which saves its picture and closes.
    test::PrintedRun RunLoader(const std::vector<std::string>& args) {
        test::ScopedEnv env;
        env.Set("SORVANE_SCREENSHOT", picture_);
        env.Set("QT_QPA_PLATFORM", "offscreen");
        // Qt's font caches live to the end of the process, which the leak checker of a
        // sanitizer build would report; the program's own code is checked in process.
        env.Set("ASAN_OPTIONS", "detect_leaks=0");
        EXPECT_TRUE(platform::SetWorkingDir(home_.Songs()));
        std::vector<std::string> argv = {kLoader};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunPrinting(argv, 60s);
    }

    const std::string picture_ = home_ / "window.png";
};

// Two files, one named relative to the folder the program starts in, one by its whole path:
// both songs are in the Book.
TEST_F(CommandLineQtTest, TheProgramStartedWithTwoFilesAddsBoth) {
    const test::PrintedRun printed = RunLoader({"a.mid", home_.Songs() + "/B.SYX"});
    EXPECT_EQ(printed.run.end, platform::ProgramRun::End::Exited) << printed.errors;
    EXPECT_EQ(printed.run.exitCode, 0) << printed.errors;
    EXPECT_TRUE(test::FileExists(picture_)) << "the window never showed";
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"B.mid", "a.mid"}))
        << printed.errors;
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.mid"), test::ReadFile(home_.Songs() + "/a.mid"));
}

// After "--" each argument is a file, also one Qt would take for its own option: folders named
// "-platform" and "-reverse" bring their songs, and Qt neither fails on a platform of that
// name nor swallows the layout option.
TEST_F(CommandLineQtTest, AfterDoubleDashQtsOptionsAreFiles) {
    test::MakeDirs(home_.Songs() + "/-platform");
    test::MakeDirs(home_.Songs() + "/-reverse");
    WriteSong(home_.Songs() + "/-platform/d.mid", 62);
    WriteSong(home_.Songs() + "/-reverse/e.mid", 63);
    const test::PrintedRun printed = RunLoader({"--", "-platform", "-reverse"});
    EXPECT_EQ(printed.run.end, platform::ProgramRun::End::Exited) << printed.errors;
    EXPECT_EQ(printed.run.exitCode, 0) << printed.errors;
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"d.mid", "e.mid"}))
        << printed.errors;
}

// --help and --version are answered before Qt starts, so that they need no display: without
// one to open a window on, they still work.
TEST_F(CommandLineQtTest, VersionAndHelpNeedNoWindow) {
    test::ScopedEnv noDisplay;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.Set(name, std::nullopt);
    for (const char* option : {"--version", "-V"}) {
        const test::PrintedRun run = test::RunPrinting({kLoader, option}, 60s);
        EXPECT_EQ(run.run.exitCode, 0) << option << ": " << run.errors;
        EXPECT_EQ(run.output, std::string("sorvane-loader ") + kProgramVersion + "\n");
    }
    for (const char* option : {"--help", "-h"}) {
        const test::PrintedRun run = test::RunPrinting({kLoader, "song.mid", option}, 60s);
        EXPECT_EQ(run.run.exitCode, 0) << option << ": " << run.errors;
        EXPECT_EQ(run.output.rfind("usage: sorvane-loader [OPTIONS] [FILE...]\n", 0), 0u)
            << run.output;
        EXPECT_EQ(run.errors, "");
    }
    const test::PrintedRun full =
        test::RunPrinting({"/bin/sh", "-c", "exec \"$0\" -V >/dev/full", kLoader}, 60s);
    EXPECT_EQ(full.run.exitCode, 1);
    EXPECT_EQ(full.errors, "sorvane-loader: write error: No space left on device\n");
}

// The question a file meets comes over the window, which is on screen by then.
TEST_F(CommandLineQtTest, FilesGivenAtStartAreAddedOverTheShownWindow) {
    test::MakeDirs(home_ / "Book1");
    WriteSong(home_ / "Book1/a.mid", 61);
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    dlg.AddFilesOnceShown({home_.Songs() + "/a.mid", home_.Songs() + "/B.SYX"});
    bool asked = false;
    WhenOpen(IDD_DUPFILE, [&](ui::Dialog& dup) {
        asked = true;
        ui::qt::DialogWindow* window = ui::qt::WindowOf(dlg);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ui::qt::WindowOf(dup)->parentWidget(), window);
        ClickAsUser(WidgetAs<QPushButton>(dup, IDC_OVERWRITE));
    });
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* songs = WidgetAs<QListView>(dlg, IDC_SONGLIST);
        EXPECT_TRUE(QTest::qWaitFor([&] { return songs->model()->rowCount() == 2; }, 5000));
        EXPECT_TRUE(asked);
        EXPECT_EQ(Texts(songs), QStringList({"B", "a"}));
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.mid"), test::ReadFile(home_.Songs() + "/a.mid"));
}

}  // namespace
}  // namespace qttest
