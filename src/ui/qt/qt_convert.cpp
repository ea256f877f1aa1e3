/*
 * Drops each marking ampersand and keeps the character after it; a single one at the end stays.
 */
#include "ui/qt/qt_convert.h"

namespace ui::qt {

QString WithoutMnemonics(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return ToQString(out);
}

}  // namespace ui::qt
