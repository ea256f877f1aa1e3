// The binding of the HotSync install libraries: finds the folder of libInstAide.so, loads it and
// binds its four functions. The wrappers return the function's own result, or the code of the
// function when it is not bound.
//
// Our own libInstAide.so has three functions more (install_api.h), bound when present: one that
// queues a set of files together, one that makes a Palm user, and one that says why a call
// failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "platform/dynamic_library.h"

// The registry key and value that name the folder of the install libraries.
inline constexpr const char* g_szInstallKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
inline constexpr const char* g_szInstallPathValue = "Path";

namespace hotsync {

// Room for the folder's text, with its terminator.
inline constexpr std::size_t kInstallPathCapacity = 260;

// Results of Bind (there is no -6).
enum : int {
    kBindOk = 0,
    kBindNoFolder = -1,
    kBindNoLibrary = -2,
    kBindNoGetUser = -3,
    kBindNoGetUserCount = -4,
    kBindNoInstallFile = -5,
    kBindNoRemoveInstallFile = -7,
};

}  // namespace hotsync

class CInstallLibs {
  public:
    // Binds at once; a failure leaves the wrappers returning their codes.
    CInstallLibs();
    virtual ~CInstallLibs();
    CInstallLibs(const CInstallLibs&) = delete;
    CInstallLibs& operator=(const CInstallLibs&) = delete;

    // Sets the folder from the registry value, else from libCondMgr.so; empty when neither
    // names an absolute folder.
    void FindFolder();
    // 0 when all four functions are bound, else the code of the first step that failed.
    int Bind();
    // What the last Bind gave (the one of the constructor, unless Bind was called again):
    // asking it does not bind again, so a refusal is said once.
    int BindResult() const { return m_nBindResult; }

    int GetUserCount();
    int GetUser(std::int32_t index, char* buffer, std::int32_t* size);
    int RemoveInstallFile(const char* user, const char* path);
    int InstallFile(const char* user, const char* path);

    // Whether the library queues a set of files together; InstallFiles then queues them all or
    // none (with the copies queued before left as they were). Called only when it can.
    bool CanInstallFiles() const { return m_pfnInstallFiles != nullptr; }
    bool CanInstallFile() const { return m_pfnInstallFile != nullptr; }
    int InstallFiles(const char* user, const std::vector<std::string>& paths);
    // Whether the library makes Palm users; AddUser then makes one named `name` (a handheld's
    // HotSync name). The library's code.
    bool CanAddUser() const { return m_pfnAddUser != nullptr; }
    int AddUser(const char* name);
    // Why the library's last call failed, in its own words (the file and the system's reason);
    // "" when it cannot say.
    std::string LastErrorText();

    const std::string& Folder() const { return m_strFolder; }

  private:
    int BindFunctions();

    std::string m_strFolder;
    platform::DynamicLibrary m_hInstAide;
    PltGetUserFn m_pfnGetUser = nullptr;
    PltGetUserCountFn m_pfnGetUserCount = nullptr;
    PltInstallFileFn m_pfnInstallFile = nullptr;
    PltRemoveInstallFileFn m_pfnRemoveInstallFile = nullptr;
    PltInstallFilesFn m_pfnInstallFiles = nullptr;
    PltAddUserFn m_pfnAddUser = nullptr;
    PltLastErrorTextFn m_pfnLastErrorText = nullptr;
    int m_nBindResult = hotsync::kBindNoFolder;
};
