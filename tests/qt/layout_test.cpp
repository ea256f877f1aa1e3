// Widgets are made for every control, where the template puts them in the dialog font's units.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

#include "qt_test_support.h"
#include "ui/qt/dialog_units.h"

namespace qttest {
namespace {

// The base units measured here, apart from the host's own code: the 52 letters' width / 52
// (rounded) across, the font's height down.
struct Base {
    int x, y;
};
Base MeasureBase() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {static_cast<int>(std::lround(width / 52.0)), metrics.height()};
}

int Px(int units, int base, int div) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / div));
}

QRect Expected(const ui::ControlTemplate& t, Base b) {
    const int left = Px(t.x, b.x, 4), top = Px(t.y, b.y, 8);
    return QRect(left, top, Px(t.x + t.width, b.x, 4) - left, Px(t.y + t.height, b.y, 8) - top);
}

using LayoutTest = QtHostTest;

TEST_F(LayoutTest, EveryControlIsARealWidgetAtItsTemplatePlace) {
    const Base base = MeasureBase();
    ASSERT_GE(base.x, 4);
    ASSERT_LE(base.x, 12);
    ASSERT_GE(base.y, 9);
    ASSERT_LE(base.y, 24);

    TestDialog dialog;
    dialog.onInit_ = [](TestDialog& d) { d.SetIcon(kPictureImage); };
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        EXPECT_EQ(window.windowTitle(), "Test Dialog");
        EXPECT_EQ(window.size(), QSize(Px(200, base.x, 4), Px(160, base.y, 8)));
        EXPECT_EQ(window.Units().BaseX(), base.x);
        EXPECT_EQ(window.Units().BaseY(), base.y);
        EXPECT_FALSE(window.windowIcon().isNull());

        for (const ui::ControlTemplate& t : TestTemplate().controls) {
            SCOPED_TRACE("control " + std::to_string(t.id));
            QWidget* widget = ui::qt::WidgetOf(*dialog.GetControl(t.id));
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->parentWidget(), &window);
            EXPECT_TRUE(widget->isVisible());
            const QRect want = Expected(t, base);
            switch (t.kind) {
                case ui::ControlKind::PushButton:
                    EXPECT_NE(qobject_cast<QPushButton*>(widget), nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    break;
                case ui::ControlKind::OwnerDrawButton:
                    EXPECT_NE(qobject_cast<QAbstractButton*>(widget), nullptr);
                    EXPECT_EQ(qobject_cast<QPushButton*>(widget), nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    break;
                case ui::ControlKind::Edit:
                    EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    break;
                case ui::ControlKind::ListBox:
                    EXPECT_NE(qobject_cast<QListView*>(widget), nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    break;
                case ui::ControlKind::TreeView:
                    EXPECT_NE(qobject_cast<QTreeWidget*>(widget), nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    break;
                case ui::ControlKind::ComboBox:
                    // The template's height is the open list's; the closed box is the style's.
                    ASSERT_NE(qobject_cast<QComboBox*>(widget), nullptr);
                    EXPECT_EQ(widget->pos(), want.topLeft());
                    EXPECT_EQ(widget->width(), want.width());
                    EXPECT_LT(widget->height(), want.height());
                    break;
                case ui::ControlKind::Static: {
                    auto* label = qobject_cast<QLabel*>(widget);
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(widget->geometry(), want);
                    EXPECT_EQ(label->text(), "Name:");  // the mnemonic marker is not shown
                    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
                    break;
                }
                case ui::ControlKind::Picture: {
                    // A picture control takes its image's size.
                    auto* label = qobject_cast<QLabel*>(widget);
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(widget->geometry(), QRect(want.topLeft(), QSize(6, 4)));
                    const QImage image = label->pixmap().toImage();
                    EXPECT_EQ(image.pixelColor(2, 0), QColor(255, 255, 0));
                    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 128));
                    break;
                }
            }
        }

        // The caption is the dialog's own state; a change shows at once.
        dialog.SetCaption("Another caption");
        EXPECT_EQ(window.windowTitle(), "Another caption");
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(LayoutTest, TheClassicDialogFaceIsTheSystemSansSerifAtItsSize) {
    const QFont font = ui::qt::ToQFont(ui::Font{"MS Sans Serif", 10});
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    QFont sans(QStringLiteral("Sans Serif"));
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(sans).family());
    // A face the system has by name stays that face.
    EXPECT_EQ(ui::qt::ToQFont(ui::Font{"DejaVu Serif", 9}).family(), "DejaVu Serif");

    // Dialog units: a quarter of the base width across, an eighth of the height down, with
    // both corners mapped so that touching controls still touch.
    ui::qt::DialogUnits units(6, 13);
    EXPECT_EQ(units.X(4), 6);
    EXPECT_EQ(units.Y(8), 13);
    EXPECT_EQ(units.ToPixels(273, 113, 40, 14), QRect(410, 184, 60, 22));
    EXPECT_EQ(units.ToPixels(1, 1, 1, 1), QRect(2, 2, 1, 1));  // 1.5 rounds up, 3 - 2 = 1
}

}  // namespace
}  // namespace qttest
