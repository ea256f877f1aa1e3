/*
 * Changes process-wide environment variables and records in saved_ what each held before, which
 * the destructor puts back.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

#include <algorithm>

namespace test {
namespace {

void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
    Set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    bool saved = std::any_of(saved_.begin(), saved_.end(),
                             [&name](const auto& entry) { return entry.first == name; });
    // Only the first change is recorded: after setting "a" and then "b", the entry still holds the
    // value from before "a".
    if (!saved) {
        const char* old = std::getenv(name.c_str());
        // No value means the variable was unset, which differs from empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    Apply(name, value);
}

}  // namespace test
