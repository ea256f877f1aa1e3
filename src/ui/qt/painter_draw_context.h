// The drawing context of owner-drawn controls on a QPainter. It paints exactly the pixels the
// in-memory PixelBuffer paints (lines leave out their end point, the focus rectangle inverts
// every other border pixel), so what a test checks in memory is what the window shows.
#pragma once

#include <QPainter>

#include "ui/draw_context.h"

namespace ui::qt {

class PainterDrawContext : public DrawContext {
  public:
    // The painter must have no transformation and no antialiasing; its font is the text font.
    explicit PainterDrawContext(QPainter& painter);

    void FillRect(const Rect& rect, Color color) override;
    Pen SelectPen(const Pen& pen) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawFocusRect(const Rect& rect) override;
    Color SetTextColor(Color color) override;
    void SetTransparentBackground() override;
    void DrawText(const Rect& rect, const std::string& text) override;

  private:
    void Plot(int x, int y);
    void Invert(int x, int y);

    QPainter& painter_;
    Pen pen_;
    int x_ = 0, y_ = 0;
    Color textColor_ = RGB(0, 0, 0);
    bool transparent_ = false;
};

}  // namespace ui::qt
