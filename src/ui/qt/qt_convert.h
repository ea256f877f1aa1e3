// Small conversions between the framework's values and Qt's.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <string>

#include "ui/geometry.h"

namespace ui::qt {

inline QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string FromQString(const QString& text) {
    return text.toStdString();
}

inline QColor ToQColor(Color c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline Color FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

inline QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Text of a static control as it is shown: "&x" marks a mnemonic and is shown as "x";
// "&&" shows one "&".
QString WithoutMnemonics(const std::string& text);

}  // namespace ui::qt
