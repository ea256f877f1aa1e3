/*
 * Works out where the library's data lives, which names may become folders in it, and what those
 * folders hold. DataFolder falls back on HomeFolder, and LoginName accepts only what
 * IsUserFolderName, built on IsPlainName, lets through. Nothing is cached, so a changed variable
 * shows at the next call. Failure comes back as an empty value or false, with no reason recorded.
 */
#include "plugins/instaide_paths.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/text_bytes.h"

namespace instaide {
namespace {

constexpr const char* kDataFolderName = "sorvane-hotsync";

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    // The call returns 0 with `found` null when the user has no entry, so both are tested. The
    // entry's strings lie in `buffer` and must be copied out before it goes.
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// Settings are taken only when absolute: a relative folder would move with the working
// directory of whichever program loaded us.
std::string DataFolder() {
    // Once set, this variable decides alone: "data" gives "", while a relative XDG_DATA_HOME is
    // passed over for the home folder.
    if (const char* dir = std::getenv("SORVANE_HOTSYNC_DIR"); dir && *dir) {
        return dir[0] == '/' ? std::string(dir) : std::string();
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/" + kDataFolderName;
    }
    std::string home = HomeFolder();
    if (home.empty())
        return {};
    return home + "/.local/share/" + kDataFolderName;
}

bool IsPlainName(const char* name) {
    if (!name || !*name)
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    const std::string text = name;
    // The limit counts bytes, not characters: with a NAME_MAX of 255, 128 two-byte letters are too
    // long.
    return text.find('/') == std::string::npos && !HasControlCharacter(text) &&
           text.size() <= NAME_MAX;
}

bool IsUserFolderName(const char* name) {
    // The leading dot is refused so that no user's folder can be the `.j-pilot` one beside it.
    return IsPlainName(name) && name[0] != '.';
}

std::string LoginName() {
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        IsUserFolderName(found->pw_name)) {
        return found->pw_name;
    }
    for (const char* var : {"LOGNAME", "USER"}) {
        if (const char* name = std::getenv(var); IsUserFolderName(name))
            return name;
    }
    return {};
}

std::string QueueFolder(const std::string& dataFolder, const std::string& user) {
    return dataFolder + "/" + user + "/" + kQueueFolderName;
}

bool MakeFolders(const std::string& path) {
    // Starting at 1 skips the root's slash: "/a/b" makes "/a", then, with no slash left, the whole
    // path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        // EEXIST also comes for a plain file, hence the IsFolder check at the end.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    if (IsFolder(path))
        return true;
    errno = ENOTDIR;
    return false;
}

bool IsRegularFile(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> VisibleFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* d = ::readdir(dir)) {
            struct stat st;
            // lstat leaves out symbolic links, even those to regular files, which IsRegularFile
            // would accept.
            if (d->d_name[0] != '.' && ::lstat((folder + "/" + d->d_name).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode)) {
                names.push_back(d->d_name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace instaide
