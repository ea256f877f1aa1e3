#include "hotsync/library_names.h"

#include <cstdlib>

#include "platform/paths.h"

// Both come from the build (src/hotsync/CMakeLists.txt).
#ifndef SORVANE_PLUGIN_INSTALL_RELDIR
#define SORVANE_PLUGIN_INSTALL_RELDIR "../lib/sorvane-loader"
#endif
#ifndef SORVANE_PLUGIN_BUILD_DIR
#define SORVANE_PLUGIN_BUILD_DIR ""
#endif

namespace hotsync {

std::vector<std::string> CondMgrCandidates() {
    // A relative path would be looked up from the working directory, the folder the user is
    // browsing; it is refused rather than replaced, so a mistyped setting is not overlooked.
    if (const char* env = std::getenv("SORVANE_CONDMGR"); env && *env) {
        if (env[0] != '/')
            return {};
        return {env};
    }
    std::vector<std::string> candidates;
    std::string exe = platform::ExecutablePath();
    if (std::size_t slash = exe.rfind('/'); slash != std::string::npos) {
        std::string exeDir = exe.substr(0, slash);
        for (const char* dir : {SORVANE_PLUGIN_INSTALL_RELDIR, "../lib", "."}) {
            std::string folder = std::string(dir) == "." ? exeDir : platform::JoinPath(exeDir, dir);
            candidates.push_back(platform::JoinPath(folder, kCondMgrLibrary));
        }
    }
    if (*SORVANE_PLUGIN_BUILD_DIR) {
        candidates.push_back(platform::JoinPath(SORVANE_PLUGIN_BUILD_DIR, kCondMgrLibrary));
    }
    candidates.push_back(kCondMgrLibrary);
    return candidates;
}

std::string FolderFromExecPath(const std::string& text) {
    if (text.find(".exe") == std::string::npos)
        return text;
    std::size_t slash = text.rfind('/');
    // A bare file name says nothing about its folder.
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : text.substr(0, slash);
}

std::string InstAidePath(const std::string& folder) {
    return platform::JoinPath(folder, kInstAideLibrary);
}

}  // namespace hotsync
