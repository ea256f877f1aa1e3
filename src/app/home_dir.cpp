#include "app/home_dir.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"
#include "platform/paths.h"

namespace app {

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

bool UserMayWrite(const std::string& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

bool (*g_folderWritable)(const std::string&) = UserMayWrite;

// Folders of the installed system: an installed program (even one run by root) keeps its
// Books in the user's data folder instead.
constexpr const char* kSystemFolders[] = {"/usr", "/bin", "/sbin", "/lib", "/lib64",
                                          "/opt", "/etc", "/boot", "/snap"};

bool IsSystemFolder(const std::string& folder) {
    if (folder == "/")
        return true;
    for (const char* system : kSystemFolders) {
        const std::string prefix = system;
        if (folder == prefix || folder.rfind(prefix + "/", 0) == 0)
            return true;
    }
    return false;
}

// Makes every missing folder of an absolute path.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (platform::MakeDir(part) == platform::MakeDirResult::Failed)
            return false;
        if (slash == std::string::npos)
            return platform::IsDirectory(path);
    }
}

}  // namespace

std::string DetermineHomeDir() {
    if (const char* forced = std::getenv("SORVANE_HOME"); forced && *forced) {
        return WithoutTrailingSlash(forced);
    }
    std::string exe = platform::ExecutablePath();
    std::size_t slash = exe.rfind('/');
    std::string exeFolder =
        slash == std::string::npos ? std::string() : exe.substr(0, slash ? slash : 1);
    if (!exeFolder.empty() && IsPortableFolder(exeFolder))
        return exeFolder;
    std::string data = UserDataHome();
    std::string home = data.empty() ? std::string() : data + "/sorvane-loader";
    if (!home.empty() && MakeFolders(home))
        return home;
    // With no folder of its own to write, the program stays beside its executable: nothing can be
    // made there, and the start-up says so ("Book Book1 could not be created").
    return exeFolder;
}

bool IsPortableFolder(const std::string& folder) {
    return !IsSystemFolder(folder) && g_folderWritable(folder);
}

void SetFolderWritableCheck(bool (*check)(const std::string& folder)) {
    g_folderWritable = check ? check : UserMayWrite;
}

}  // namespace app
