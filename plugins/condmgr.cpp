// libCondMgr.so: tells the loader where libInstAide.so lies, which is beside this library (they
// are built into one folder and installed into one folder).
#include <dlfcn.h>
#include <limits.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "hotsync/install_api.h"

namespace {

// Any file name ending in ".exe" does: the caller keeps only the folder part of the text.
constexpr const char* kExecName = "sorvane-hotsync.exe";

// The absolute folder of this library as loaded, or "".
std::string OwnFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&CmGetHotSyncExecPath), &info) == 0 || !info.dli_fname) {
        return {};
    }
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string path = resolved;
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

extern "C" std::int32_t CmGetHotSyncExecPath(char* buffer, std::int32_t* size) {
    if (!buffer || !size || *size < 0)
        return kInstallBadArgument;
    try {
        std::string folder = OwnFolder();
        if (folder.empty()) {
            if (*size > 0)
                buffer[0] = '\0';
            return kInstallNoData;
        }
        std::string text = folder == "/" ? std::string("/") + kExecName : folder + "/" + kExecName;
        std::int32_t needed = static_cast<std::int32_t>(text.size() + 1);
        if (needed > *size) {
            if (*size > 0)
                buffer[0] = '\0';
            *size = needed;
            return kInstallBufferTooSmall;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        *size = needed;
        return kInstallOk;
    } catch (...) {
        return kInstallInternal;
    }
}
