// The Palm users as the loader offers them: the install library's names in its order, each
// read into a buffer of kUserNameCapacity bytes (install_api.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"

namespace hotsync {

// GetUserCount once, then GetUser for each index in turn. A count below 1 (the unbound code
// among them) lists nobody. A user the library cannot name (a failed call or an empty name) is
// left out rather than listed empty, since no queue belongs to an empty name; so is a name with
// a control character, which could not be saved as one line of the settings file.
std::vector<std::string> ListPalmUsers(CInstallLibs& libs);

// Where `wanted` is among the users: the first of the same name, else the first that differs
// from it in letter case only (as the Choose Palm User dialog finds the saved name); nothing
// when none is.
std::optional<std::size_t> FindPalmUser(const std::vector<std::string>& users,
                                        const std::string& wanted);

}  // namespace hotsync
