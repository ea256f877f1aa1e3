/*
 * A canvas in memory, one colour per pixel, stored row after row. Shapes are drawn through Set and
 * Invert, which drop whatever lies outside, so a shape may run over the edge. Pen, position and
 * text settings last from call to call: a line starts where the previous MoveTo or LineTo ended.
 */
#include "ui/pixel_buffer.h"

namespace ui {

namespace {

// The offset of a pixel, or the size of a buffer, computed in std::size_t: the int product of
// two large coordinates would overflow.
std::size_t PixelOffset(int x, int y, int width) {
    // In a buffer 10 wide, pixel (3, 2) is at 2 * 10 + 3 = 23.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height, Color background)
    : width_(width), height_(height), pixels_(PixelOffset(0, height, width), background) {}

// Outside the buffer the result is 0, which equals black.
Color PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[PixelOffset(x, y, width_)];
}

void PixelBuffer::Set(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[PixelOffset(x, y, width_)] = color;
}

void PixelBuffer::Invert(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Color& c = pixels_[PixelOffset(x, y, width_)];
    // The mask keeps the unused top byte zero, so inverted colours still compare equal to RGB
    // values, and inverting twice restores the pixel.
    c = (~c) & 0x00FFFFFF;
}

void PixelBuffer::FillRect(const Rect& rect, Color color) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) Set(x, y, color);
    }
}

Pen PixelBuffer::SelectPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    return old;
}

void PixelBuffer::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

void PixelBuffer::LineTo(int x, int y) {
    ForEachLinePixel(x_, y_, x, y, [this](int px, int py) { Set(px, py, pen_.color); });
    x_ = x;
    y_ = y;
}

void PixelBuffer::DrawFocusRect(const Rect& rect) {
    // Every other pixel along the border, starting at the top-left corner.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    for (int x = rect.left; x < rect.right; ++x) {
        // Counted from the left edge, not from 0: a rectangle from 10 to 15 has dots at 10, 12 and
        // 14.
        if ((x - rect.left) % 2 == 0) {
            Invert(x, rect.top);
            // In a rectangle one pixel high both edges are the same row, and a second inversion
            // would undo the first.
            if (rect.bottom - 1 != rect.top)
                Invert(x, rect.bottom - 1);
        }
    }
    // Skips the top and bottom rows, which are done already; inverting a corner again would erase
    // it.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        if ((y - rect.top) % 2 == 0) {
            Invert(rect.left, y);
            if (rect.right - 1 != rect.left)
                Invert(rect.right - 1, y);
        }
    }
}

Color PixelBuffer::SetTextColor(Color color) {
    Color old = textColor_;
    textColor_ = color;
    return old;
}

void PixelBuffer::DrawText(const Rect& rect, const std::string& text) {
    // Colour and transparency are stored as they are now, so later changes do not affect this run.
    texts_.push_back(TextRun{rect, text, textColor_, transparent_});
}

}  // namespace ui
