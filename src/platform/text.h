// Text rules shared by every list, look-up and file search: UTF-8 throughout, one comparison
// that ignores letter case, and lengths counted in characters.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Letter case is ignored for ASCII letters and for the accented Latin letters of U+00C0..U+00FE
// (with U+00D7 and U+00F7, which are signs, left alone); every other character compares as is.
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
std::string ToUpper(std::string_view text);  // same folding as the comparison

// Number of UTF-8 characters.
std::size_t Utf8Length(std::string_view text);
// The first `count` characters, never cutting one in half.
std::string Utf8Left(std::string_view text, std::size_t count);
// The longest prefix of at most `bytes` bytes that ends on a character boundary.
std::string Utf8LeftBytes(std::string_view text, std::size_t bytes);

// Without leading and trailing white space (space, tab, CR, LF, VT, FF).
std::string Trim(std::string_view text);

// True when the text holds a control character (U+0000..U+001F, U+007F or U+0080..U+009F).
bool HasControlCharacter(std::string_view text);
// The text as it may be shown on a terminal or in a box: each control character written as an
// escape ("\n", "\r", "\t", else "\x1b" or "\u009b"), a backslash doubled only when the text
// needs escapes, so that a name from outside can neither move the cursor nor hide a line.
std::string ShowControls(std::string_view text);
// A name from outside as a message quotes it: 'Jazz.mid', its control characters shown.
std::string Quoted(std::string_view text);

// Converts UTF-8 to Windows-1252, the handheld's character set; a character it lacks becomes '?'.
std::string ToWindows1252(std::string_view utf8);
// Windows-1252 back to UTF-8; the five codes the set leaves unassigned become '?'.
std::string FromWindows1252(std::string_view bytes);

}  // namespace platform
