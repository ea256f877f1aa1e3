// The functions of the two HotSync install libraries, as the loader calls them and as our own
// libraries (plugins/) define them. Both sides include this header, so a change of shape shows
// up as a compile error rather than as a call through the wrong type.
//
//   libCondMgr.so   CmGetHotSyncExecPath(buffer, size)   the path of a file inside the folder
//                                                         that holds libInstAide.so
//   libInstAide.so  PltGetUserCount()                     number of Palm users
//                   PltGetUser(index, buffer, size)       name of user `index` (0-based)
//                   PltInstallFile(user, path)            copies the file into the user's queue
//                   PltRemoveInstallFile(user, path)      takes it out of the queue again
//
// Buffers: *size holds the buffer's capacity in bytes on the way in. On success the buffer holds
// a NUL-terminated text and *size its length with the terminator. When the text does not fit,
// the buffer holds "" and *size the capacity it would need. Results: 0 for success, a negative
// code (below) for failure; PltGetUserCount returns the count, or a negative code.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define SORVANE_INSTALL_EXPORT __attribute__((visibility("default")))
#else
#define SORVANE_INSTALL_EXPORT
#endif

extern "C" {

using CmGetHotSyncExecPathFn = std::int32_t (*)(char* buffer, std::int32_t* size);
using PltGetUserCountFn = std::int32_t (*)();
using PltGetUserFn = std::int32_t (*)(std::int32_t index, char* buffer, std::int32_t* size);
using PltInstallFileFn = std::int32_t (*)(const char* user, const char* path);
using PltRemoveInstallFileFn = std::int32_t (*)(const char* user, const char* path);

SORVANE_INSTALL_EXPORT std::int32_t CmGetHotSyncExecPath(char* buffer, std::int32_t* size);
SORVANE_INSTALL_EXPORT std::int32_t PltGetUserCount();
SORVANE_INSTALL_EXPORT std::int32_t PltGetUser(std::int32_t index, char* buffer,
                                               std::int32_t* size);
SORVANE_INSTALL_EXPORT std::int32_t PltInstallFile(const char* user, const char* path);
SORVANE_INSTALL_EXPORT std::int32_t PltRemoveInstallFile(const char* user, const char* path);

}  // extern "C"

// The names the loader looks up.
inline constexpr const char* kCmGetHotSyncExecPath = "CmGetHotSyncExecPath";
inline constexpr const char* kPltGetUserCount = "PltGetUserCount";
inline constexpr const char* kPltGetUser = "PltGetUser";
inline constexpr const char* kPltInstallFile = "PltInstallFile";
inline constexpr const char* kPltRemoveInstallFile = "PltRemoveInstallFile";

// Failure codes of our own install libraries.
enum InstallLibError : std::int32_t {
    kInstallOk = 0,
    kInstallBadArgument = -1,    // a null pointer, a negative size, an index out of range
    kInstallBadUser = -2,        // not a plain name that can be a folder name
    kInstallBadFile = -3,        // the path does not name an existing regular file
    kInstallNoQueueFolder = -4,  // the user's queue folder could not be made or read
    kInstallWriteFailed = -5,    // the copy or the removal failed; the queue is as before
    kInstallBufferTooSmall = -6,
    kInstallNoData = -7,  // nothing to report (no data folder, no user name)
    kInstallInternal = -8,
};
