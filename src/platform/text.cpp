/*
 * Walks UTF-8 text one character at a time to compare, cut, measure, escape and convert it. Nearly
 * all of it rests on one decoder that reads at an index and moves that index on, so a caller's
 * loop needs no step of its own. Comparison and upper-casing share one folding step, which keeps
 * them in agreement. Malformed input never stops a loop: each bad byte counts as one character. No
 * state is kept between calls.
 */
#include "platform/text.h"

#include <cstdint>

namespace platform {
namespace {

// Decodes the character at text[i]; malformed bytes stand for themselves.
char32_t Decode(std::string_view text, std::size_t& i) {
    // Precondition: i is below text.size(). At least one byte is always consumed, which is what
    // ends the callers' loops.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte tells how many bytes follow. A continuation byte met here gets 0 and is taken
    // as a lone byte, as is a sequence that the end of the text cuts off.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= text.size()) {
        ++i;
        return 0xDC00 + c;  // a lone byte, kept apart from real characters
    }
    // The shift drops the length bits of the lead byte. For C3 A9, extra is 1, C3 & 1F gives 3,
    // and 3 << 6 | 29 gives U+00E9.
    char32_t value = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is read afresh:
            // C3 41 yields a lone C3, then 'A'.
            ++i;
            return 0xDC00 + c;
        }
        value = (value << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return value;
}

char32_t Fold(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    // These small letters lie 0x20 above their capitals: U+00E9 becomes U+00C9. U+00FF stays out,
    // as its capital is U+0178.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

void Encode(char32_t c, std::string& out) {
    // Turns Decode's mark for a lone byte back into that byte, so ToUpper passes malformed input
    // through.
    if (c >= 0xDC80 && c <= 0xDCFF) {
        out += static_cast<char>(c - 0xDC00);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// The order is that of the upper-cased code points, so '_' (0x5F) sorts after every ASCII letter.
// When one text is the start of the other, the shorter comes first.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // ASCII fast path: most names are plain.
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (ca >= 'a' && ca <= 'z')
                ca -= 0x20;
            if (cb >= 'a' && cb <= 'z')
                cb -= 0x20;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Reached when either byte is not ASCII. Both sides are decoded, so the indexes may move
        // by different amounts yet stay on character boundaries.
        char32_t x = Fold(Decode(a, i));
        char32_t y = Fold(Decode(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return CompareIgnoreCase(a, b) == 0;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    std::size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size())
            return false;
        // Whole characters are compared, so a prefix ending in the first half of a letter does not
        // match that letter. An empty prefix matches any text.
        if (Fold(Decode(text, i)) != Fold(Decode(prefix, j)))
            return false;
    }
    return true;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (suffix.size() > text.size())
        return false;
    // Counting back in bytes works because folding keeps a letter's encoded length: one byte for
    // ASCII, two for the accented range.
    std::size_t start = text.size() - suffix.size();
    // A suffix must not begin inside a character: the single byte A9 is no ending of C3 A9.
    if (start > 0 && start < text.size() && IsContinuation(text[start]))
        return false;
    return EqualsIgnoreCase(text.substr(start), suffix);
}

std::string ToUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) Encode(Fold(Decode(text, i)), out);
    return out;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        Decode(text, i);
        ++n;
    }
    return n;
}

std::string Utf8Left(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // Decode is called only to move i; a count beyond the end gives the whole text.
    for (std::size_t n = 0; n < count && i < text.size(); ++n) Decode(text, i);
    return std::string(text.substr(0, i));
}

std::string Utf8LeftBytes(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size())
        return std::string(text);
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Looks ahead on a copy, so a character that does not fit leaves end before it: "aé" is
        // three bytes, and a limit of 2 gives "a".
        std::size_t next = i;
        Decode(text, next);
        if (next > bytes)
            break;
        end = i = next;
    }
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    const char* space = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(space);
    // Empty or all white space. Past this check the search from the end must find something too.
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

namespace {
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
}  // namespace

bool HasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (IsControl(Decode(text, i)))
            return true;
    }
    return false;
}

std::string ShowControls(std::string_view text) {
    // Text without controls keeps its single backslashes; doubling starts only where escapes could
    // be confused with them.
    if (!HasControlCharacter(text))
        return std::string(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        char32_t c = Decode(text, i);
        if (c == '\\') {
            out += "\\\\";
        } else if (!IsControl(c)) {
            // Copies the source bytes rather than encoding c again, so they stay exactly as they
            // came.
            out.append(text.substr(start, i - start));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c < 0x80 ? "\\x" : "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return "'" + ShowControls(text) + "'";
}

namespace {
// The 0x80..0x9F row of Windows-1252; 0 marks the five unassigned codes.
constexpr char16_t kHighRow[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = Decode(utf8, i);
        // In these ranges the byte equals the code point. U+0080..U+009F are left to the search
        // below, which does not find them and yields '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kHighRow[k] != 0 && kHighRow[k] == c) {
                // The position in the row gives the byte: U+2019 is at index 18, hence 0x92.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::string FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The unsigned type matters: a negative char would miss the range test and the table index.
    for (unsigned char c : bytes) {
        char32_t u = c;
        if (c >= 0x80 && c < 0xA0)
            u = kHighRow[c - 0x80] ? kHighRow[c - 0x80] : U'?';
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes suffice, since no table entry exceeds 0xFFFF: 0x92 becomes U+2019,
            // written E2 80 99.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace platform
