// The About box on the Qt host: its texts fit on their lines at any font size, and it opens
// from the Help button's menu as well as from the window's background menu. Each entry of the
// Help menu, chosen from the keyboard, opens what it names once, and nothing else.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include "main_window_fixture.h"
#include "resources/resource.h"

namespace qttest {
namespace {

// Opens the About box and the main dialog on the Qt host and examines their real widgets while
// they are up. One test lays out a copy of the About template at several font sizes and measures
// the labels; the other triggers the two entries of the Help button's menu. The checks run in the
// callback given to Run, which finishes by calling EndDialog.
class AboutDialog : public ui::Dialog {
  public:
    explicit AboutDialog(const ui::DialogTemplate& tmpl) : ui::Dialog(tmpl) {}
};

class AboutFits : public QtHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(AboutFits, EveryTextOnItsLineAndOkBesideThem) {
    ui::DialogTemplate tmpl = kAboutTemplate;
    tmpl.font.pointSize = GetParam();
    AboutDialog about(tmpl);
    Run(about, [&](ui::qt::DialogWindow& window) {
        QPushButton* ok = WidgetAs<QPushButton>(about, ui::IDOK);
        ASSERT_NE(ok, nullptr);
        int labels = 0;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;  // the icon
            ++labels;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(label->height(), label->fontMetrics().height());
            EXPECT_FALSE(label->geometry().intersects(ok->geometry()));
            EXPECT_TRUE(window.rect().contains(label->geometry()));
        }
        // Keeps the loop from passing because it found no label with text to measure.
        EXPECT_EQ(labels, 2);
        EXPECT_TRUE(window.rect().contains(ok->geometry()));
        about.EndDialog(ui::IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(PointSizes, AboutFits, ::testing::Values(6, 8, 12, 20));

using AboutQtTest = MainWindowQtTest;

TEST_F(AboutQtTest, TheHelpButtonOffersTheManualAndAbout) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    bool aboutShown = false;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* help = WidgetAs<QPushButton>(dlg, ui::ID_HELP);
        ASSERT_NE(help, nullptr);
        ASSERT_NE(help->menu(), nullptr);
        const QList<QAction*> entries = help->menu()->actions();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->text(), "&Manual\tF1");
        EXPECT_EQ(entries[1]->text(), "&About Song Loader...");
        entries[0]->trigger();
        EXPECT_EQ(urlOpens_, 1);
        // Set up before the entry is triggered, since this handler is what clicks OK in the box.
        // It also sets aboutShown, so a box that never opens fails the test at the end.
        WhenOpen(IDD_ABOUTBOX, [&](ui::Dialog& about) {
            aboutShown = true;
            ClickAsUser(WidgetAs<QPushButton>(about, ui::IDOK));
        });
        entries[1]->trigger();
        dlg.EndDialog(ui::IDCANCEL);
    });
    // dlg is a local, so the global must not keep its address once the test returns.
    g_pMainDlg = nullptr;
    EXPECT_TRUE(aboutShown);
}

// The lines the label's text takes when laid out at the width the label gives it, as the
// label draws it.
int LinesAtShownWidth(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        ++lines;
    }
    layout.endLayout();
    return lines;
}

class HelpMenuQtTest : public MainWindowQtTest {
  protected:
    // Opens the Help menu with Alt+H and, once it shows, presses `keys` in it.
    void FromTheHelpMenu(ui::qt::DialogWindow& window, std::vector<Qt::Key> keys) {
        bool pressed = false;
        WhenMenuOpen([keys, &pressed](QMenu& menu) {
            for (Qt::Key key : keys) KeyAsUser(&menu, key);
            pressed = true;
        });
        // The offscreen platform has no window manager to give the window back its
        // activation when a box over it closes.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        KeyAsUser(&window, Qt::Key_H, Qt::AltModifier);
        // The button's own click after its menu closes, and anything queued, comes through.
        QTest::qWait(300);
        EXPECT_TRUE(pressed) << "Alt+H opened no menu";
    }
    static void WhenMenuOpen(std::function<void(QMenu&)> step, int tries = 200) {
        Later([step, tries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                menu && menu->isVisible()) {
                step(*menu);
            } else if (tries > 0) {
                QTimer::singleShot(5, [step, tries] { WhenMenuOpen(step, tries - 1); });
            }
        });
    }
};

TEST_F(HelpMenuQtTest, EachEntryOpensWhatItNamesOnceAndEscapeNothing) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    int abouts = 0;
    Run(dlg, [&](ui::qt::DialogWindow& window) {
        FromTheHelpMenu(window, {Qt::Key_Escape});
        EXPECT_EQ(urlOpens_, 0) << "Escape opened the manual";
        EXPECT_EQ(Host().ActiveWindow(), &window) << "Escape opened a dialog";

        WhenOpen(IDD_ABOUTBOX, [&](ui::Dialog& about) {
            ++abouts;
            ClickAsUser(WidgetAs<QPushButton>(about, ui::IDOK));
        });
        FromTheHelpMenu(window, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
        EXPECT_EQ(abouts, 1);
        EXPECT_EQ(Host().ActiveWindow(), &window) << "more than one About box opened";
        EXPECT_EQ(urlOpens_, 0) << "closing About opened the manual";

        FromTheHelpMenu(window, {Qt::Key_Down, Qt::Key_Return});
        EXPECT_EQ(urlOpens_, 1);
        EXPECT_EQ(Host().ActiveWindow(), &window);

        // Enter on the focused Help button opens its menu, as Space does, and runs nothing.
        bool opened = false;
        WhenMenuOpen([&opened](QMenu& menu) {
            opened = true;
            KeyAsUser(&menu, Qt::Key_Escape);
        });
        WidgetAs<QPushButton>(dlg, ui::ID_HELP)->setFocus();
        KeyAsUser(&window, Qt::Key_Return);
        QTest::qWait(300);
        EXPECT_TRUE(opened) << "Enter opened no menu";
        EXPECT_EQ(urlOpens_, 1) << "Enter opened the manual";
        EXPECT_EQ(Host().ActiveWindow(), &window);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

// The About box as the program opens it, in the dialog font the host gives its template: each
// text on one line, whole. (The suite runs this once more with the screen scaled by 2.)
TEST_F(HelpMenuQtTest, TheAboutBoxShowsEachTextWholeOnOneLine) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    int texts = 0;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        WhenOpen(IDD_ABOUTBOX, [&](ui::Dialog& about) {
            for (QLabel* label : ui::qt::WindowOf(about)->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;  // the icon
                ++texts;
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_EQ(LinesAtShownWidth(*label), 1)
                    << "needs " << label->fontMetrics().horizontalAdvance(label->text())
                    << " px, shown in " << label->contentsRect().width();
            }
            about.EndDialog(ui::IDOK);
        });
        dlg.SysCommand(IDM_ABOUTBOX);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
    EXPECT_EQ(texts, 2);
}

}  // namespace
}  // namespace qttest
