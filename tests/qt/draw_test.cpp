// Owner-drawn buttons: the QPainter drawing context paints exactly what the in-memory pixel
// buffer paints, and the button's widget asks the model's DrawItem with its real state.
#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "qt_test_support.h"
#include "ui/button.h"
#include "ui/pixel_buffer.h"
#include "ui/qt/painter_draw_context.h"

namespace qttest {
namespace {

using DrawFn = std::function<void(ui::DrawContext&)>;

// Paints with `draw` into a QImage through the Qt context and into a PixelBuffer, and reports
// the first pixel where they differ.
::testing::AssertionResult PaintsAlike(int width, int height, const DrawFn& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    // The same black as the buffer starts with, so pixels that draw leaves alone compare equal.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read; dc goes first, as it uses the
        // painter.
        QPainter painter(&image);
        ui::qt::PainterDrawContext dc(painter);
        draw(dc);
    }
    ui::PixelBuffer buffer(width, height, ui::RGB(0, 0, 0));
    // draw runs a second time here, so it must depend on nothing but the context it is given.
    draw(buffer);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor q = image.pixelColor(x, y);
            const ui::Color want = buffer.At(x, y);
            if (ui::RGB(q.red(), q.green(), q.blue()) != want) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): painter " << q.name().toStdString()
                       << ", buffer rgb(" << ui::RedOf(want) << ", " << ui::GreenOf(want) << ", "
                       << ui::BlueOf(want) << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Puts the previous pen back, so a line leaves no pen behind for the drawing that follows it.
void Line(ui::DrawContext& dc, int x1, int y1, int x2, int y2, ui::Color color) {
    ui::Pen old = dc.SelectPen(ui::Pen{color, 1});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

struct DrawCase {
    const char* name;
    int width, height;
    DrawFn draw;
};

// QtHostTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DrawContexts : public QtHostTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawContexts, PainterAndPixelBufferPaintTheSamePixels) {
    const DrawCase& c = GetParam();
    EXPECT_TRUE(PaintsAlike(c.width, c.height, c.draw));
}

constexpr ui::Color kRed = ui::RGB(255, 0, 0), kGrey = ui::RGB(128, 128, 128),
                    kFace = ui::RGB(0, 255, 0);

INSTANTIATE_TEST_SUITE_P(
    Drawing, DrawContexts,
    ::testing::Values(
        DrawCase{"FilledRectangles", 20, 12,
                 [](ui::DrawContext& dc) {
                     // The right and bottom edges lie outside the rectangle, so this fills columns
                     // 2 to 8 and rows 3 to 7.
                     dc.FillRect({2, 3, 9, 8}, kFace);
                     dc.FillRect({0, 0, 1, 1}, kRed);
                     dc.FillRect({5, 5, 5, 9}, kRed);  // empty: nothing
                 }},
        // Lines leave out their end point, whichever way they run.
        DrawCase{"LinesEachWay", 16, 16,
                 [](ui::DrawContext& dc) {
                     // Paints x from 1 to 9. The next line runs the other way and paints x from 10
                     // down to 2, so the missing pixel changes sides.
                     Line(dc, 1, 1, 10, 1, kRed);
                     Line(dc, 10, 3, 1, 3, kGrey);
                     Line(dc, 1, 5, 1, 14, kRed);
                     Line(dc, 3, 14, 3, 5, kGrey);
                     // This line goes 9 across and 7 down, the next 8 across and 9 up, so one is
                     // stepped along x and the other along y.
                     Line(dc, 5, 5, 14, 12, kRed);
                     Line(dc, 14, 15, 6, 6, kGrey);
                     Line(dc, 8, 8, 8, 8, kRed);  // no length: nothing
                 }},
        // The focus rectangle inverts every other border pixel; twice takes it away.
        DrawCase{"FocusRectangles", 24, 20,
                 [](ui::DrawContext& dc) {
                     dc.FillRect({0, 0, 24, 20}, kFace);
                     dc.DrawFocusRect({1, 1, 12, 10});
                     dc.DrawFocusRect({4, 12, 21, 19});
                     // The left and right borders are the same column here; inverting it once for
                     // each side would make the rectangle vanish.
                     dc.DrawFocusRect({14, 2, 15, 9});  // one pixel wide
                     dc.DrawFocusRect({16, 3, 22, 11});
                     dc.DrawFocusRect({16, 3, 22, 11});
                 }},
        // A raised button face as the program's colour button draws it, caption left out.
        DrawCase{"RaisedButton", 60, 22,
                 [](ui::DrawContext& dc) {
                     ui::Rect r{0, 0, 60, 22};
                     dc.FillRect(r, kFace);
                     // Draws two rings, the second one pixel further in: light goes from 255 to
                     // 223 and dark from 127 to 85.
                     for (int i = 0; i < 2; ++i) {
                         const ui::Color light = ui::RGB(255 - 32 * i, 255 - 32 * i, 255 - 32 * i);
                         const ui::Color dark = ui::RGB(127 - 42 * i, 127 - 42 * i, 127 - 42 * i);
                         Line(dc, r.left, r.top, r.right, r.top, light);
                         Line(dc, r.left, r.top, r.left, r.bottom, light);
                         // Starts one pixel in, so the bottom left corner keeps the light colour;
                         // the right edge likewise starts one row down.
                         Line(dc, r.left + 1, r.bottom - 1, r.right, r.bottom - 1, dark);
                         Line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom, dark);
                         r = r.Deflated(1);
                     }
                     dc.SetTextColor(kRed);
                     dc.SetTransparentBackground();
                     dc.DrawText(r, "");
                     // Built from the full size because r has shrunk to {2, 2, 58, 20} by now;
                     // this one is {4, 4, 56, 18}.
                     dc.DrawFocusRect(ui::Rect{0, 0, 60, 22}.Deflated(4));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An owner-drawn button that paints a face in a colour telling its state, and remembers what
// it was asked.
class StateButton : public ui::Button {
  public:
    StateButton() : ui::Button(ui::ControlKind::OwnerDrawButton) {}
    // In order of painting, so back() tells the state of the latest paint.
    std::vector<ui::DrawItemRequest> requests_;

    // Selected is tested first, so it decides the colour when a request is both selected and
    // disabled.
    static ui::Color FaceFor(const ui::DrawItemRequest& r) {
        return r.selected ? ui::RGB(200, 0, 0) : r.disabled ? ui::RGB(90, 90, 90) : kFace;
    }
    // Static, with the caption passed in, so that the test can replay a recorded request on a
    // PixelBuffer and get the pixels to expect.
    static void Paint(const ui::DrawItemRequest& r, const std::string& caption) {
        r.dc->FillRect(r.rect, FaceFor(r));
        Line(*r.dc, r.rect.left, r.rect.top, r.rect.right, r.rect.top, ui::RGB(255, 255, 255));
        r.dc->SetTextColor(ui::RGB(1, 1, 1));
        r.dc->SetTransparentBackground();
        r.dc->DrawText(r.rect, caption);
        if (r.focus)
            r.dc->DrawFocusRect(r.rect.Deflated(4));
    }
    void DrawItem(const ui::DrawItemRequest& r) override {
        requests_.push_back(r);
        Paint(r, Text());
    }
};

using OwnerDrawTest = QtHostTest;

TEST_F(OwnerDrawTest, TheWidgetPaintsThroughDrawItemWithItsState) {
    TestDialog dialog;
    StateButton button;
    dialog.onExchange_ = [&](ui::DataExchange& dx) { dx.Control(kDrawn, button); };
    int clicks = 0;
    dialog.Bind(kDrawn, [&] { ++clicks; });
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        auto* widget = WidgetAs<QAbstractButton>(dialog, kDrawn);
        ASSERT_NE(widget, nullptr);
        // A widget has the keyboard focus only in an active window, and the focus check further
        // down depends on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Without a caption the widget's pixels are exactly the buffer's.
        button.SetText("");
        // grab() paints the widget at once, which calls DrawItem, so the last request belongs to
        // this picture.
        const QImage plain = widget->grab().toImage();
        ASSERT_FALSE(button.requests_.empty());
        // A copy, not a reference: later paints add to the vector and may move its elements.
        const ui::DrawItemRequest first = button.requests_.back();
        EXPECT_EQ(first.rect, (ui::Rect{0, 0, widget->width(), widget->height()}));
        EXPECT_FALSE(first.focus || first.selected || first.disabled);
        QImage fromBuffer(plain.size(), QImage::Format_RGB32);
        {
            ui::PixelBuffer buffer(plain.width(), plain.height());
            ui::DrawItemRequest r = first;
            // The recorded request is pointed at the buffer, while its rectangle and state stay as
            // the widget gave them.
            r.dc = &buffer;
            StateButton::Paint(r, "");
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    const ui::Color b = buffer.At(x, y);
                    fromBuffer.setPixelColor(x, y,
                                             QColor(ui::RedOf(b), ui::GreenOf(b), ui::BlueOf(b)));
                }
            }
        }
        // Converted first because QImage counts images of different formats as unequal.
        EXPECT_EQ(plain.convertToFormat(QImage::Format_RGB32), fromBuffer);

        // The caption is painted in the (near-black) text colour.
        button.SetText("Install");
        const QImage captioned = widget->grab().toImage();
        int textPixels = 0;
        for (int y = 0; y < captioned.height(); ++y) {
            for (int x = 0; x < captioned.width(); ++x) {
                textPixels += captioned.pixelColor(x, y).lightness() < 80;
            }
        }
        // A low bound rather than an exact count, which would depend on the font.
        EXPECT_GT(textPixels, 10);

        widget->setFocus();
        // The picture is thrown away; the call forces a paint, so that back() shows the new focus
        // state.
        widget->grab();
        EXPECT_TRUE(button.requests_.back().focus);
        widget->setDown(true);
        widget->grab();
        EXPECT_TRUE(button.requests_.back().selected);
        // Row 2 lies between the white line on row 0 and the focus rectangle, which begins at row
        // 4, so the face colour shows there.
        EXPECT_EQ(widget->grab().toImage().pixelColor(widget->width() / 2, 2), QColor(200, 0, 0));
        // Released again so that the mouse click below starts from a button that is up.
        widget->setDown(false);

        QTest::mouseClick(widget, Qt::LeftButton);
        // One click has to reach both the bound handler and the dialog's own count, once each.
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(dialog.Count(kDrawn, ui::Notification::Clicked), 1);

        // Comes after the click, since a disabled widget takes no mouse clicks.
        button.SetEnabled(false);
        widget->grab();
        EXPECT_TRUE(button.requests_.back().disabled);
        dialog.EndDialog(ui::IDOK);
    });
}

}  // namespace
}  // namespace qttest
