// The Palm users as the loader offers them: the install library's names in its order, each
// read into a buffer of kUserNameCapacity bytes (install_api.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"

// GetUserCount once, then GetUser for each index in turn. A count below 1 (the unbound code
// among them) lists nobody. A user the library cannot name (a failed call or an empty name) is
// left out rather than listed empty, since no queue belongs to an empty name; so is a name with
// a control character, which could not be saved as one line of the settings file.
std::vector<std::string> ListPalmUsers(CInstallLibs& libs);
