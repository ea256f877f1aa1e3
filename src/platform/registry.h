// The current user's registry values, kept in a per-user profile file: one section per key
// path (the key path is only a name here, backslashes and all) and one "name=value" line per
// value. The file is $SORVANE_REGISTRY_FILE when that is set (an absolute path; a relative one
// is refused and there is no file), else $XDG_CONFIG_HOME/sorvane-loader/registry.ini, else
// ~/.config/sorvane-loader/registry.ini.
//
//   [Software\U.S. Robotics\Pilot Desktop\Core]
//   Path=/usr/lib/sorvane-loader
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The file that stands in for the current user's registry hive; "" when the setting is refused.
std::string UserRegistryFile();

// Replaces the file for the life of the process (tests); an empty path restores the default.
void SetUserRegistryFile(std::string path);

// The value, or nothing when the file, the key or the value is absent. A value that does not
// fit in `capacity` bytes with its terminator is not read at all, as the registry refuses a
// buffer that is too small: a path cut short would name some other folder.
std::optional<std::string> ReadUserRegistryString(const std::string& keyPath,
                                                  const std::string& valueName,
                                                  std::size_t capacity);

// Writes a value, making the file and its folder as needed.
bool WriteUserRegistryString(const std::string& keyPath, const std::string& valueName,
                             const std::string& value);

}  // namespace platform
