/*
 * Checks byte strings for control characters and for valid UTF-8, and turns Windows-1252 bytes
 * into UTF-8. Each function makes one pass over the string and keeps no state between calls. Only
 * the converter needs the table and the encoder: it maps a byte to a code point and appends the
 * encoded result.
 */
#include "plugins/text_bytes.h"

#include <cstdint>

namespace instaide {
namespace {

// U+ code points of Windows-1252's bytes 0x80..0x9F; 0 where the byte is undefined.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, so the code must be below 0x10000; table entries and single bytes
// all are. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string* out, std::uint32_t code) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// Tab and line breaks count as control characters too. The two-byte test assumes UTF-8, where 0xC2
// can only be a lead byte.
bool HasControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7F)
            return true;
        // U+0080..U+009F, written 0xC2 0x80..0x9F
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (u == 0xC2 && next >= 0x80 && next <= 0x9F)
            return true;
    }
    return false;
}

bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the text is invalid, and this test also keeps the
            // read below in bounds.
            if (i + k >= text.size())
                return false;
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes, this rejects overlong forms: C0 80 decodes
        // to 0, below the 0x80 that two bytes must reach. Surrogates and codes past 0x10FFFF fail
        // as well.
        static constexpr std::uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xA0) {
            // Byte 0x80 reads entry 0 and gives U+20AC; 0x81 reads a 0 and becomes '?'.
            std::uint16_t code = kHighControls[u - 0x80];
            AppendUtf8(&out, code ? code : '?');
        } else {
            // Outside 0x80..0x9F the byte equals its code point, so 0xE9 becomes C3 A9.
            AppendUtf8(&out, u);
        }
    }
    return out;
}

}  // namespace instaide
