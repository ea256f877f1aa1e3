#include "platform/temp_name.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/fs.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr const char* kTempPrefix = "sorvanetmp";
constexpr std::size_t kMaxTempPath = 260;
constexpr int kMaxTries = 32767;

// Each process numbers its names in a range of its own, process id × 100000 onwards, so that
// two of our programs running at once (the window, the tool, tests side by side) never pick the
// same name between the look and the creation; a taken name is skipped in any case.
unsigned long long NextNumber() {
    static const unsigned long long base = static_cast<unsigned long long>(::getpid()) * 100000ull;
    static unsigned counter = 0;
    counter = (counter + 1) % 100000u;
    return base + counter;
}

// Anything at the path, a dangling symbolic link included, makes the name taken: a link left
// in a shared temporary folder must never redirect our work file.
bool NameTaken(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string TempDir() {
    if (const char* tmp = std::getenv("TMP"); tmp && *tmp) {
        std::string plain = tmp;
        if (IsDirectory(plain))
            return plain;
        std::string unquoted;
        for (char c : plain) {
            if (c != '"')
                unquoted += c;
        }
        if (!unquoted.empty() && IsDirectory(unquoted))
            return unquoted;
    }
    std::string system = SystemTempDir();
    if (IsDirectory(system))
        return system;
    if (::access("/", W_OK | X_OK) == 0)
        return "/";
    return ".";
}

// Removes the work files that processes of ours left in `dir` when they were killed: a name
// of our form whose number belongs to a process that no longer exists. Only plain files of
// this user are removed (never a link, never a folder); a process that lives on, or a number
// of another form, keeps its file.
void RemoveStaleTempFiles(const std::string& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    const std::size_t prefixLength = std::strlen(kTempPrefix);
    while (dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kTempPrefix, prefixLength) != 0)
            continue;
        char* end = nullptr;
        errno = 0;
        unsigned long long number = std::strtoull(name + prefixLength, &end, 10);
        if (errno != 0 || end == name + prefixLength || *end != '\0')
            continue;
        const auto pid = static_cast<pid_t>(number / 100000ull);
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = dir + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(path.c_str());
    }
    ::closedir(folder);
}

}  // namespace

std::optional<std::string> MakeTempName() {
    std::string dir = TempDir();
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    // Once a run for each folder, before the first work file there.
    static std::set<std::string> cleared;
    if (cleared.insert(dir).second)
        RemoveStaleTempFiles(dir);
    for (int i = 0; i < kMaxTries; ++i) {
        std::string name = dir + kTempPrefix + std::to_string(NextNumber());
        if (name.size() > kMaxTempPath)
            return std::nullopt;
        if (!NameTaken(name))
            return name;
    }
    return std::nullopt;
}

}  // namespace platform
