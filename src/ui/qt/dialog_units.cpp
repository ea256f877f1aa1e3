/*
 * Turns a template's font and dialog-unit measures into a QFont and pixels. The font is measured
 * once, in the constructor; the conversions then need only the two base numbers.
 */
#include "ui/qt/dialog_units.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace ui::qt {
namespace {
// Multiplies and divides rounding half away from zero, so that a template's units give the
// same pixels on every host.
int MulDiv(int value, int mul, int div) {
    // Worked in double, so the product cannot overflow an int: 7 units at base 6 over 4 give 10.5,
    // hence 11, and -7 give -11.
    return static_cast<int>(std::lround(static_cast<double>(value) * mul / div));
}
}  // namespace

QFont ToQFont(const Font& font) {
    QFont q;
    const bool classic = font.face == "MS Sans Serif" || font.face == "MS Shell Dlg" ||
                         font.face == "MS Shell Dlg 2" || font.face.empty();
    q.setFamily(classic ? QStringLiteral("Sans Serif") : QString::fromStdString(font.face));
    q.setStyleHint(QFont::SansSerif);
    // Qt needs a point size above zero.
    q.setPointSize(font.pointSize > 0 ? font.pointSize : 8);
    return q;
}

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    baseX_ = std::max(1, static_cast<int>(std::lround(width / 52.0)));
    baseY_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const {
    return MulDiv(units, baseX_, 4);
}
int DialogUnits::Y(int units) const {
    return MulDiv(units, baseY_, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    const int left = X(x), top = Y(y);
    // With baseX 6, x 1 and width 1 give left 2 and right 3, so one pixel wide, where X(1) alone
    // would give 2.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

}  // namespace ui::qt
