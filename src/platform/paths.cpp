/*
 * Asks the system for the working, executable's and temporary folders, and joins or splits path
 * strings. The string helpers work on the text alone and never look at the disk.
 */
#include "platform/paths.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fault.h"
#include "platform/fs.h"

namespace platform {

std::optional<std::string> GetWorkingDir() {
    char buffer[PATH_MAX];
    // A path that does not fit the buffer makes getcwd fail, which gives nothing.
    if (!::getcwd(buffer, sizeof buffer))
        return std::nullopt;
    return std::string(buffer);
}

bool SetWorkingDir(const std::string& path) {
    if (ShouldFail(FileOp::ChangeDir, path))
        return false;
    return ::chdir(path.c_str()) == 0;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating null, so the string is built from the returned length.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string SystemTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && IsDirectory(tmp))
        return tmp;
    return "/tmp";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // Without this case an empty folder would turn "b" into "/b", a path from the root.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string FileTitle(const std::string& name) {
    // "a.b.mid" gives "a.b" and ".mid" gives "".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // A path ending in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
