// The special folders (working, executable's, temporary) and path strings.
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> GetWorkingDir();
bool SetWorkingDir(const std::string& path);

// The full path of the running executable.
std::string ExecutablePath();
// The usual temporary folder: TMPDIR when set and present, else "/tmp".
std::string SystemTempDir();

// Joins two path parts with one "/" between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// The part of a file name before its last ".", or the whole name when it has none.
std::string FileTitle(const std::string& name);
// The last component of a path.
std::string BaseName(const std::string& path);

}  // namespace platform
