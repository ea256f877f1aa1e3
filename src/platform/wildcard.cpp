#include "platform/wildcard.h"

#include <string_view>

#include "platform/text.h"

namespace platform {
namespace {

// Wildcard match on UTF-8 text, letters compared by the shared case rule. "*" matches any run
// of bytes, "?" one character.
bool MatchFrom(std::string_view pattern, std::string_view name) {
    while (!pattern.empty()) {
        if (pattern[0] == '*') {
            pattern.remove_prefix(1);
            if (pattern.empty())
                return true;
            for (std::size_t i = 0; i <= name.size(); ++i) {
                if (MatchFrom(pattern, name.substr(i)))
                    return true;
            }
            return false;
        }
        if (name.empty())
            return false;
        // One character of each side (a UTF-8 sequence).
        auto charLen = [](std::string_view s) {
            unsigned char c = static_cast<unsigned char>(s[0]);
            std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return n <= s.size() ? n : s.size();
        };
        std::size_t np = charLen(pattern);
        std::size_t nn = charLen(name);
        if (!(pattern[0] == '?' && np == 1) &&
            !EqualsIgnoreCase(pattern.substr(0, np), name.substr(0, nn))) {
            return false;
        }
        pattern.remove_prefix(np);
        name.remove_prefix(nn);
    }
    return name.empty();
}

}  // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    return MatchFrom(pattern, name);
}

}  // namespace platform
