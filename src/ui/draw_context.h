// Drawing for owner-drawn controls: just what a button that paints itself needs. Two
// implementations: the Qt host paints with QPainter, the tests into a PixelBuffer.
#pragma once

#include <string>

#include "ui/geometry.h"

namespace ui {

struct Pen {
    Color color = RGB(0, 0, 0);
    int width = 1;
};

class DrawContext {
  public:
    virtual ~DrawContext() = default;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // Selects a pen for the lines that follow; returns the one it replaces.
    virtual Pen SelectPen(const Pen& pen) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line from the current position to (x, y) in the selected pen; the end point itself is
    // not painted, and it becomes the current position.
    virtual void LineTo(int x, int y) = 0;
    // The dotted focus rectangle, drawn by inverting, so drawing it twice removes it.
    virtual void DrawFocusRect(const Rect& rect) = 0;
    // Returns the colour it replaces.
    virtual Color SetTextColor(Color color) = 0;
    virtual void SetTransparentBackground() = 0;
    // One line of text centred horizontally and vertically in the rectangle.
    virtual void DrawText(const Rect& rect, const std::string& text) = 0;
};

// Calls plot(x, y) for every pixel of a 1-pixel line from (x1, y1) to (x2, y2), end point left
// out, stepped by Bresenham's integer error term; both drawing contexts paint lines through it,
// so the window and the tests see the same pixels.
template <class Plot>
void ForEachLinePixel(int x1, int y1, int x2, int y2, Plot plot) {
    int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    int dy = -(y2 > y1 ? y2 - y1 : y1 - y2), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    while (!(x1 == x2 && y1 == y2)) {
        plot(x1, y1);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// What an owner-drawn control is asked to paint.
struct DrawItemRequest {
    DrawContext* dc = nullptr;
    Rect rect;
    bool focus = false;
    bool selected = false;  // held down
    bool disabled = false;
};

}  // namespace ui
