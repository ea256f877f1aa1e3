// The binding of the HotSync install libraries: finds the folder of libInstAide.so, loads it and
// binds its four functions. The wrappers return the function's own result, or the code of the
// function when it is not bound.
#pragma once

#include <cstdint>
#include <string>

#include "hotsync/install_api.h"
#include "platform/dynamic_library.h"

// The registry key and value that name the folder of the install libraries.
inline constexpr const char* g_szInstallKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
inline constexpr const char* g_szInstallPathValue = "Path";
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

    int GetUserCount();
    int GetUser(std::int32_t index, char* buffer, std::int32_t* size);
    int RemoveInstallFile(const char* user, const char* path);
    int InstallFile(const char* user, const char* path);

    const std::string& Folder() const { return m_strFolder; }

  private:
    std::string m_strFolder;
    platform::DynamicLibrary m_hInstAide;
    PltGetUserFn m_pfnGetUser = nullptr;
    PltGetUserCountFn m_pfnGetUserCount = nullptr;
    PltInstallFileFn m_pfnInstallFile = nullptr;
    PltRemoveInstallFileFn m_pfnRemoveInstallFile = nullptr;
};
