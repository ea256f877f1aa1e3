#include "platform/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace platform {
namespace {

constexpr const char* kRegistryFolder = "sorvane-loader";
constexpr const char* kRegistryFileName = "registry.ini";
// A profile value never holds a line break, so this default can only mean "absent".
constexpr const char* kAbsent = "\n";

std::string& OverridePath() {
    static std::string path;
    return path;
}

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// XDG directories are honoured only when absolute; a relative one would follow the working
// directory, which changes with every folder the user browses.
std::string ConfigHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return JoinPath(HomeDir(), ".config");
}

}  // namespace

std::string UserRegistryFile() {
    if (!OverridePath().empty())
        return OverridePath();
    // A relative file would follow the working directory, the folder the user is browsing, and
    // could name a library folder of its choosing: refused, there is no registry file then.
    if (const char* env = std::getenv("SORVANE_REGISTRY_FILE"); env && *env)
        return env[0] == '/' ? std::string(env) : std::string();
    return JoinPath(JoinPath(ConfigHome(), kRegistryFolder), kRegistryFileName);
}

void SetUserRegistryFile(std::string path) {
    OverridePath() = std::move(path);
}

std::optional<std::string> ReadUserRegistryString(const std::string& keyPath,
                                                  const std::string& valueName,
                                                  std::size_t capacity) {
    const std::string file = UserRegistryFile();
    if (file.empty())
        return std::nullopt;
    std::string value =
        ReadProfileString(file, keyPath, valueName, kAbsent, static_cast<std::size_t>(-1));
    if (value == kAbsent)
        return std::nullopt;
    if (value.size() + 1 > capacity)
        return std::nullopt;
    return value;
}

bool WriteUserRegistryString(const std::string& keyPath, const std::string& valueName,
                             const std::string& value) {
    std::string file = UserRegistryFile();
    if (file.empty())
        return false;
    // Make each missing folder on the way to the file.
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        if (MakeDir(file.substr(0, slash)) == MakeDirResult::Failed &&
            !IsDirectory(file.substr(0, slash))) {
            return false;
        }
    }
    return WriteProfileString(file, keyPath, valueName, value);
}

}  // namespace platform
