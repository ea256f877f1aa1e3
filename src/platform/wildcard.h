// Wildcard patterns for the song listings: "*" and "?", letter case ignored.
#pragma once

#include <string>

namespace platform {

// True when `name` matches `pattern`, letter case ignored.
bool MatchWildcard(const std::string& pattern, const std::string& name);

}  // namespace platform
