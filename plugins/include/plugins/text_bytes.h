// Byte-level text checks for names that come from other programs' files.
#pragma once

#include <string>

namespace instaide {

// A control character of U+0000..U+001F, U+007F or U+0080..U+009F, as the program's own check
// (platform::HasControlCharacter) finds them.
bool HasControlCharacter(const std::string& text);
// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text);
// Each byte taken as a Windows-1252 character; the five bytes it leaves undefined become '?'.
std::string Windows1252ToUtf8(const std::string& bytes);

}  // namespace instaide
