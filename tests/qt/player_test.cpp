// "Play" in the real window, with a stand-in synthesizer on a temporary PATH that plays for a
// second and then fails as a synthesizer without a sound device does: the window goes on at
// once, and when the player ends it is reaped and its failure said once, in its own words.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "main_window_fixture.h"
#include "platform/preview_player.h"
#include "support/scoped_env.h"
#include "ui/progress.h"

namespace qttest {
namespace {

using namespace std::chrono_literals;

// The processes whose parent is this one, zombies included (or only those, when `ended`).
std::size_t Children(bool ended = false) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        count += parent == ::getpid() && (!ended || state == "Z");
    }
    return count;
}

class PlayerQtTest : public MainWindowQtTest {
  protected:
    void SetUp() override {
        MainWindowQtTest::SetUp();
        bin_ = home_.Songs() + "/../bin";
        test::MakeDirs(bin_);
        path_.Set("PATH", bin_);
        // The libraries' noise first, then the player's own line, as a real one writes them.
        test::WriteFile(
            bin_ + "/timidity",
            "#!/bin/sh\n/bin/sleep 1\n"
            "echo 'ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default' >&2\n"
            "echo \"timidity: Couldn't open output device\" >&2\nexit 1\n");
        ::chmod((bin_ + "/timidity").c_str(), 0755);
    }

    std::string bin_;
    test::ScopedEnv path_;
};

struct BoxSeen {
    QString text;
    QMessageBox::Icon icon;
    std::size_t children;  // our child processes while it shows
    bool overWork;         // shown while a progress window was open
};

// Records every message box that shows, with what runs beside it, and closes it with OK, for
// as long as `watching` holds.
struct BoxWatch {
    std::vector<BoxSeen> seen;
    bool watching = true;
};
void AnswerBoxes(ui::qt::QtHost& host, const std::shared_ptr<BoxWatch>& boxes) {
    QTimer::singleShot(10, [&host, boxes] {
        if (!boxes->watching)
            return;
        if (auto* box = VisibleWindow<QMessageBox>()) {
            boxes->seen.push_back(
                {box->text(), box->icon(), Children(), host.Progress() != nullptr});
            box->button(QMessageBox::Ok)->click();
        }
        AnswerBoxes(host, boxes);
    });
}

// Waits for the player's box, and a while longer for a second one, which must not come.
void WaitForTheBoxes(BoxWatch& watch) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.seen.empty(); }, 10000))
        << "the failure was never said";
    QTest::qWait(300);
    watch.watching = false;
}

// Said once, in the player's own words, by a player reaped by then.
void ExpectSaidOnce(const std::vector<BoxSeen>& boxes) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), std::string(platform::kSynthesizerStoppedMessage) +
                                               "timidity: Couldn't open output device");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].children, 0u) << "the player was not reaped, or left a zombie";
}

TEST_F(PlayerQtTest, APlayerThatFailsAfterASecondIsReapedAndSaidOnce) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    auto watch = std::make_shared<BoxWatch>();
    Run(dlg, [&](ui::qt::DialogWindow&) {
        const auto start = std::chrono::steady_clock::now();
        dlg.m_fileList.UserContextAction(dlg.m_fileList.FindExact("a.mid"), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "Play waited";
        EXPECT_EQ(Children(), 1u) << "no player runs";
        // The box runs a loop of its own: it is answered from within that loop.
        AnswerBoxes(Host(), watch);
        WaitForTheBoxes(*watch);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    ExpectSaidOnce(watch->seen);
}

// Work of ten steps lets the loop turn at each one; the player that fails meanwhile says so only
// once the work is done and its progress window closed, not in the middle of it.
TEST_F(PlayerQtTest, APlayerThatFailsDuringWorkIsSaidOnceTheWorkIsDone) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    auto watch = std::make_shared<BoxWatch>();
    const std::vector<BoxSeen>& boxes = watch->seen;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        dlg.m_fileList.UserContextAction(dlg.m_fileList.FindExact("a.mid"), 0);
        AnswerBoxes(Host(), watch);
        {
            ui::Progress work("Adding songs", 10, ui::ProgressUnit::Step);
            const auto until = std::chrono::steady_clock::now() + 10s;
            for (int step = 0; step < 10; ++step) {
                // The steps outlast the player's second: the last begins once it has ended.
                std::this_thread::sleep_for(150ms);
                while (step == 9 && Children(true) == 0 && boxes.empty() &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(10ms);
                ASSERT_TRUE(work.Begin(step, "step " + std::to_string(step)));
            }
            EXPECT_EQ(Children(true), 1u) << "the player had not ended during the work";
        }
        WaitForTheBoxes(*watch);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    ExpectSaidOnce(watch->seen);
    ASSERT_FALSE(watch->seen.empty());
    EXPECT_FALSE(watch->seen[0].overWork) << "the box came up in the middle of the work";
}

}  // namespace
}  // namespace qttest
