// Environment variables set or cleared for the life of an object: a test points the code at
// its own folders and leaves the process's environment as it found it.
//
//   test::ScopedEnv tmp("TMP", dir.Path());         // one variable, for a block
//   test::ScopedEnv env_;  env_.Set("HOME", ...);   // several, for a fixture's life
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    // Sets `name` to `value`, or clears it when there is no value.
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    // Puts every variable this object changed back to the value it had before.
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Sets `name` to `value`, or clears it when there is no value; the value it had before the
    // first change is the one put back.
    void Set(const std::string& name, const std::optional<std::string>& value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test
