// Dialog units to pixels. A template places its controls in dialog units: a quarter of the
// dialog font's average character width across, an eighth of its height down. The base units
// come from the font, measured so that the templates' sizes hold: the width of the 52 letters
// "a".."z", "A".."Z" divided by 52 (rounded), and the font's height.
#pragma once

#include <QFont>
#include <QRect>

#include "ui/font.h"

namespace ui::qt {

// The Qt font for a template's font. The classic dialog faces ("MS Sans Serif", "MS Shell
// Dlg") become the system's sans-serif font at the same point size.
QFont ToQFont(const Font& font);

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }
    int X(int units) const;
    int Y(int units) const;
    // Both corners are mapped, so controls that touch in dialog units touch in pixels too.
    QRect ToPixels(int x, int y, int width, int height) const;

  private:
    int baseX_;
    int baseY_;
};

}  // namespace ui::qt
