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

namespace qttest {
namespace {

using namespace std::chrono_literals;
using CommandLineQtTest = MainWindowQtTest;

// The program itself, started with two files in a folder as the user starts it there: one
// named relative to that folder, one by its whole path. It opens its window (which saves its
// picture and closes), and both songs are in the Book.
TEST_F(CommandLineQtTest, TheProgramStartedWithTwoFilesAddsBoth) {
    const std::string picture = home_ / "window.png";
    test::ScopedEnv env;
    env.Set("SORVANE_SCREENSHOT", picture);
    env.Set("QT_QPA_PLATFORM", "offscreen");
    // Qt's font caches live to the end of the process, which the leak checker of a sanitizer
    // build would report; the program's own code is checked in process.
    env.Set("ASAN_OPTIONS", "detect_leaks=0");
    ASSERT_TRUE(platform::SetWorkingDir(home_.Songs()));
    const test::PrintedRun printed = test::RunPrinting(
        {SORVANE_BINARY_DIR "/src/ui/qt/sorvane-loader", "a.mid", home_.Songs() + "/B.SYX"}, 60s);
    EXPECT_EQ(printed.run.end, platform::ProgramRun::End::Exited) << printed.errors;
    EXPECT_EQ(printed.run.exitCode, 0) << printed.errors;
    EXPECT_TRUE(test::FileExists(picture)) << "the window never showed";
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"B.mid", "a.mid"}))
        << printed.errors;
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.mid"), test::ReadFile(home_.Songs() + "/a.mid"));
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
