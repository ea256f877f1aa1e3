// The About box on the Qt host: its texts fit on their lines at any font size, and it opens
// from the Help button's menu as well as from the window's background menu.
#include <QLabel>
#include <QMenu>
#include <QPushButton>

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

}  // namespace
}  // namespace qttest
