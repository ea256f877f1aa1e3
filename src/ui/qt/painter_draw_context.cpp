/*
 * Draws on a borrowed QPainter for code that thinks in pens and a current position. Pen, position,
 * text colour and background mode are kept here, so setting them paints nothing; LineTo and
 * DrawText read them later. DrawFocusRect and DrawText put their changes to the painter between
 * save and restore, so that fills made afterwards are not affected.
 */
#include "ui/qt/painter_draw_context.h"

#include "ui/qt/qt_convert.h"

namespace ui::qt {

PainterDrawContext::PainterDrawContext(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterDrawContext::FillRect(const Rect& rect, Color color) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    painter_.fillRect(ToQRect(rect), ToQColor(color));
}

Pen PainterDrawContext::SelectPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    return old;
}

void PainterDrawContext::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

void PainterDrawContext::Plot(int x, int y) {
    // The square is centred as far as whole pixels allow: at x = 10, width 3 covers 9 to 11 and
    // width 2 covers 10 and 11.
    const int w = pen_.width > 1 ? pen_.width : 1;
    painter_.fillRect(QRect(x - (w - 1) / 2, y - (w - 1) / 2, w, w), ToQColor(pen_.color));
}

void PainterDrawContext::LineTo(int x, int y) {
    // True when exactly one coordinate is unchanged. Slanted, wide and zero-length lines take the
    // pixel walk instead.
    if (pen_.width <= 1 && (x_ == x) != (y_ == y)) {
        // A straight line is one span; the end point stays unpainted.
        QRect span;
        if (y_ == y) {
            // From 2 to 6 this paints 2 to 5; from 6 to 2 it paints 3 to 6.
            const int first = x > x_ ? x_ : x + 1, last = x > x_ ? x - 1 : x_;
            span = QRect(first, y, last - first + 1, 1);
        } else {
            const int first = y > y_ ? y_ : y + 1, last = y > y_ ? y - 1 : y_;
            span = QRect(x, first, 1, last - first + 1);
        }
        painter_.fillRect(span, ToQColor(pen_.color));
    } else {
        ForEachLinePixel(x_, y_, x, y, [this](int px, int py) { Plot(px, py); });
    }
    x_ = x;
    y_ = y;
}

void PainterDrawContext::Invert(int x, int y) {
    // Under the raster operation DrawFocusRect sets, the colour given here does not matter.
    painter_.fillRect(QRect(x, y, 1, 1), Qt::white);
}

void PainterDrawContext::DrawFocusRect(const Rect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    painter_.save();
    // Inverting makes a second call take the rectangle away again.
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (int x = rect.left; x < rect.right; x += 2) {
        Invert(x, rect.top);
        // In a rectangle one pixel high both rows are the same, and a second inversion would undo
        // the first.
        if (rect.bottom - 1 != rect.top)
            Invert(x, rect.bottom - 1);
    }
    // Starts at top + 2 because the row loop has already inverted the top corner.
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        Invert(rect.left, y);
        if (rect.right - 1 != rect.left)
            Invert(rect.right - 1, y);
    }
    painter_.restore();
}

Color PainterDrawContext::SetTextColor(Color color) {
    Color old = textColor_;
    textColor_ = color;
    return old;
}

void PainterDrawContext::SetTransparentBackground() {
    transparent_ = true;
}

void PainterDrawContext::DrawText(const Rect& rect, const std::string& text) {
    painter_.save();
    painter_.setPen(ToQColor(textColor_));
    if (!transparent_) {
        // An opaque background, as a fresh device context has: white behind the text.
        painter_.setBackgroundMode(Qt::OpaqueMode);
        painter_.setBackground(Qt::white);
    } else {
        painter_.setBackgroundMode(Qt::TransparentMode);
    }
    painter_.drawText(ToQRect(rect), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                      ToQString(text));
    painter_.restore();
}

}  // namespace ui::qt
