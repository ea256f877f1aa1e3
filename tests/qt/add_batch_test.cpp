// A batch add on the real window, answered as a user answers it: the progress window comes up
// while the batch runs, yet every Duplicate Filename dialog and message box the batch opens
// takes the user's click, and the batch goes on after it. The clicks go through the window
// system's path, where a window blocked by another modal window drops them.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "main_window_fixture.h"
#include "platform/fs.h"
#include "resources/resource.h"
#include "ui/qt/progress_window.h"

namespace qttest {
namespace {

constexpr int kOldKey = 61;  // the Book's songs before the add differ from the sources
// Longer than the progress window's delay, so that it has had its chance to come up.
constexpr int kPastProgressDelayMs = 450;

class AddBatchQtTest : public MainWindowQtTest {
  protected:
    void SetUp() override {
        MainWindowQtTest::SetUp();
        WriteSong(home_.Songs() + "/c.mid");
        test::MakeDirs(home_ / "Book1");
        WriteSong(home_ / "Book1/a.mid", kOldKey);
        WriteSong(home_ / "Book1/c.mid", kOldKey);
    }
    // True when the Book's song holds the bytes of the source file of that name.
    bool Replaced(const std::string& song, const std::string& source) {
        return test::ReadFile(home_ / ("Book1/" + song + ".mid")) ==
               test::ReadFile(home_.Songs() + "/" + source);
    }
    // Selects every available file and presses Add as the user does.
    void AddAll(CMidiplayDlg& dlg) {
        auto* files = WidgetAs<QListView>(dlg, IDC_FILELIST);
        ASSERT_EQ(Texts(files), QStringList({"a.mid", "B.SYX", "c.mid"}));
        files->selectAll();
        ClickAsUser(WidgetAs<QPushButton>(dlg, IDC_ADD));
    }
};

// Presses the dialog's button with the mouse; the dialog must end by it.
void Press(ui::Dialog& dialog, int id) {
    ClickAsUser(WidgetAs<QPushButton>(dialog, id));
    if (!dialog.HasEnded()) {
        ADD_FAILURE() << "button " << id << " did not answer \"" << dialog.Caption() << "\"";
        dialog.EndDialog(id);
    }
}

struct ClashCase {
    const char* name;
    int button;             // the answer to the clash on the first file, a.mid
    const char* typedName;  // typed before Copy File As...
    QStringList songs;      // the song list after the batch
    bool aReplaced;
    bool secondClash;  // c.mid asks too (answered Cancel, over the progress window)
    bool cReplaced;
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.name;
}

class ClashOnTheFirstFile : public AddBatchQtTest,
                            public ::testing::WithParamInterface<ClashCase> {};

TEST_P(ClashOnTheFirstFile, IsAnsweredAndTheBatchGoesOn) {
    const ClashCase& c = GetParam();
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    int clashes = 0;
    WhenOpen(IDD_DUPFILE, [&](ui::Dialog& first) {
        ++clashes;
        EXPECT_EQ(first.Caption(), "A already exists in All Songs List");
        QTest::qWait(kPastProgressDelayMs);
        // The progress window waits while the batch waits for the user.
        ASSERT_NE(Host().Progress(), nullptr);
        EXPECT_FALSE(Host().Progress()->isVisible());
        if (c.typedName) {
            auto* edit = WidgetAs<QLineEdit>(first, IDC_DUP_NEWNAME);
            edit->selectAll();
            QTest::keyClicks(edit, c.typedName);
        }
        if (c.secondClash) {
            WhenOpen(IDD_DUPFILE, [&](ui::Dialog& second) {
                ++clashes;
                EXPECT_EQ(second.Caption(), "C already exists in All Songs List");
                // By now the progress window is up, under the dialog, and says where the
                // batch is.
                ui::qt::ProgressWindow* progress = Host().Progress();
                ASSERT_NE(progress, nullptr);
                EXPECT_TRUE(progress->isVisible());
                EXPECT_EQ(ui::qt::WindowOf(second)->parentWidget(), progress);
                EXPECT_EQ(progress->Label(), "File 3 of 3: c.mid");
                EXPECT_EQ(progress->Value(), 2);
                QTest::qWait(kPastProgressDelayMs);
                Press(second, ui::IDCANCEL);
            });
        }
        Press(first, c.button);
    });
    Run(dlg, [&](ui::qt::DialogWindow&) {
        AddAll(dlg);
        EXPECT_EQ(Texts(WidgetAs<QListView>(dlg, IDC_SONGLIST)), c.songs);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    EXPECT_EQ(clashes, c.secondClash ? 2 : 1);
    EXPECT_EQ(Replaced("a", "a.mid"), c.aReplaced);
    EXPECT_EQ(Replaced("c", "c.mid"), c.cReplaced);
    if (c.typedName) {
        EXPECT_TRUE(Replaced(c.typedName, "a.mid"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachButton, ClashOnTheFirstFile,
    ::testing::Values(
        ClashCase{"Overwrite", IDC_OVERWRITE, nullptr, {"B", "a", "c"}, true, true, false},
        ClashCase{"CopyAs", IDC_COPYAS, "a2", {"B", "a", "a2", "c"}, false, true, false},
        ClashCase{"Cancel", ui::IDCANCEL, nullptr, {"B", "a", "c"}, false, true, false},
        ClashCase{"OverwriteAll", IDC_OVERWRITEALL, nullptr, {"B", "a", "c"}, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddBatchQtTest, AFileNotFoundBoxIsAnsweredAndTheBatchGoesOn) {
    ASSERT_TRUE(platform::DeleteFile(home_ / "Book1/c.mid"));
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    std::string text;
    std::function<void()> answer = [&] {
        QMessageBox* box = VisibleWindow<QMessageBox>();
        if (!box) {
            Later(answer);
            return;
        }
        text = box->text().toStdString();
        QTest::qWait(kPastProgressDelayMs);
        ClickAsUser(box->button(QMessageBox::Ok));
        if (box->isVisible()) {
            ADD_FAILURE() << "OK did not answer the box";
            box->done(0);
        }
    };
    Run(dlg, [&](ui::qt::DialogWindow&) {
        // a.mid goes from the folder after the list was read.
        ASSERT_TRUE(platform::DeleteFile(home_.Songs() + "/a.mid"));
        Later(answer);
        AddAll(dlg);
        EXPECT_EQ(Texts(WidgetAs<QListView>(dlg, IDC_SONGLIST)), QStringList({"B", "a", "c"}));
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    EXPECT_EQ(text,
              "Could not add file 'a.mid'.\n\n File does not exist in " + home_.Songs() + ".");
    EXPECT_TRUE(Replaced("c", "c.mid"));
}

// The Duplicate Filename dialog is wide enough for its caption, the longest a song name makes,
// with its controls centred in it; a short caption leaves it at its template's size. Whether
// the caption shows whole is asked of the style's own title bar, of the window's width and with
// the window's buttons: the room it leaves its label, against the caption in the title's bold
// face.
TEST_F(AddBatchQtTest, TheClashDialogIsWideEnoughForItsCaption) {
    for (const std::string name : {"WWWWWWWWWWW", "a"}) {
        SCOPED_TRACE(name);
        CDupFileDlg dup;
        dup.m_name = name;
        Run(dup, [&](ui::qt::DialogWindow& window) {
            QStyleOptionTitleBar bar;
            bar.initFrom(&window);
            bar.text = window.windowTitle();
            bar.titleBarFlags = window.windowFlags();
            bar.rect = QRect(0, 0, window.width(),
                             window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
            const QRect label = window.style()->subControlRect(QStyle::CC_TitleBar, &bar,
                                                               QStyle::SC_TitleBarLabel, &window);
            QFont title = QApplication::font();
            title.setBold(true);
            const QFontMetricsF metrics(title);
            EXPECT_GE(label.width(), metrics.horizontalAdvance(bar.text))
                << "caption " << bar.text.toStdString() << " elided in a title bar of "
                << window.width();
            if (name == "a") {
                EXPECT_EQ(window.width(), window.Units().X(kDupFileTemplate.width));
            } else {
                EXPECT_GT(window.width(), window.Units().X(kDupFileTemplate.width));
            }
            const QRect edit = WidgetAs<QLineEdit>(dup, IDC_DUP_NEWNAME)->geometry();
            const QRect copyAs = WidgetAs<QPushButton>(dup, IDC_COPYAS)->geometry();
            EXPECT_NEAR(edit.left(), window.width() - 1 - copyAs.right(), 1);
            dup.EndDialog(ui::IDCANCEL);
        });
    }
}

}  // namespace
}  // namespace qttest
