// Rectangles and colours of the dialog framework.
#pragma once

#include <cstdint>

namespace ui {

// left/top inclusive, right/bottom exclusive, so that width is right - left.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    Rect Deflated(int n) const { return {left + n, top + n, right - n, bottom - n}; }
    bool operator==(const Rect&) const = default;
};

// A colour as the dialog templates and settings store it: red in the low byte, then green, then
// blue.
using Color = std::uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Color c) {
    return c & 0xFF;
}
constexpr int GreenOf(Color c) {
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(Color c) {
    return (c >> 16) & 0xFF;
}

}  // namespace ui
