// A DrawContext that paints into memory, so that a test can check every pixel an owner-drawn
// control paints. Text is not rasterised: each DrawText is recorded with its colour instead.
#pragma once

#include <vector>

#include "ui/draw_context.h"

namespace ui {

class PixelBuffer : public DrawContext {
  public:
    PixelBuffer(int width, int height, Color background = RGB(0, 0, 0));

    int Width() const { return width_; }
    int Height() const { return height_; }
    Color At(int x, int y) const;

    struct TextRun {
        Rect rect;
        std::string text;
        Color color;
        bool transparent;
    };
    const std::vector<TextRun>& Texts() const { return texts_; }

    void FillRect(const Rect& rect, Color color) override;
    Pen SelectPen(const Pen& pen) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawFocusRect(const Rect& rect) override;
    Color SetTextColor(Color color) override;
    void SetTransparentBackground() override { transparent_ = true; }
    void DrawText(const Rect& rect, const std::string& text) override;

  private:
    void Set(int x, int y, Color color);
    void Invert(int x, int y);

    int width_, height_;
    std::vector<Color> pixels_;
    Pen pen_;
    int x_ = 0, y_ = 0;
    Color textColor_ = RGB(0, 0, 0);
    bool transparent_ = false;
    std::vector<TextRun> texts_;
};

}  // namespace ui
