// The About box on the Qt host: its texts fit on their lines at any font size.
#include <QLabel>
#include <QPushButton>

#include "main_window_fixture.h"
#include "resources/resource.h"

namespace qttest {
namespace {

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
        EXPECT_EQ(labels, 2);
        EXPECT_TRUE(window.rect().contains(ok->geometry()));
        about.EndDialog(ui::IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(PointSizes, AboutFits, ::testing::Values(6, 8, 12, 20));

}  // namespace
}  // namespace qttest
