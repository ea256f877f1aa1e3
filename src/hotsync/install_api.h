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
// Ours also offer three more, which the loader uses when a library has them:
//
//                   PltInstallFiles(user, paths, count)   queues a set of files (a Book's two
//                                                         databases) together: all of them, or
//                                                         none, and then the copies queued
//                                                         before are as they were
//                   PltAddUser(name)                      makes a Palm user of that name (the
//                                                         handheld's HotSync name), with a queue
//                                                         of its own; nothing when it is there
//                   PltLastErrorText(buffer, size)        why the last call on this thread
//                                                         failed, with the file and the
//                                                         system's reason; "" when it did not
//
// Buffers: *size holds the buffer's capacity in bytes on the way in. On success the buffer holds
// a NUL-terminated text and *size its length with the terminator. When the text does not fit,
// the buffer holds "" and *size the capacity it would need. Results: 0 for success, a negative
// code (below) for failure; PltGetUserCount returns the count, or a negative code.
#pragma once

#include <cstddef>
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
using PltInstallFilesFn = std::int32_t (*)(const char* user, const char* const* paths,
                                           std::int32_t count);
using PltAddUserFn = std::int32_t (*)(const char* name);
using PltLastErrorTextFn = std::int32_t (*)(char* buffer, std::int32_t* size);

SORVANE_INSTALL_EXPORT std::int32_t CmGetHotSyncExecPath(char* buffer, std::int32_t* size);
SORVANE_INSTALL_EXPORT std::int32_t PltGetUserCount();
SORVANE_INSTALL_EXPORT std::int32_t PltGetUser(std::int32_t index, char* buffer,
                                               std::int32_t* size);
SORVANE_INSTALL_EXPORT std::int32_t PltInstallFile(const char* user, const char* path);
SORVANE_INSTALL_EXPORT std::int32_t PltRemoveInstallFile(const char* user, const char* path);
SORVANE_INSTALL_EXPORT std::int32_t PltInstallFiles(const char* user, const char* const* paths,
                                                    std::int32_t count);
SORVANE_INSTALL_EXPORT std::int32_t PltAddUser(const char* name);
SORVANE_INSTALL_EXPORT std::int32_t PltLastErrorText(char* buffer, std::int32_t* size);

}  // extern "C"

// The loader reads a Palm user's name into a buffer of this many bytes, its terminator included
// (PltGetUser's buffer, and the "Palm User" saved), so a user's name must fit it whole.
inline constexpr std::int32_t kUserNameCapacity = 180;
inline constexpr std::size_t kMaxUserNameBytes = kUserNameCapacity - 1;

// The names the loader looks up.
inline constexpr const char* kCmGetHotSyncExecPath = "CmGetHotSyncExecPath";
inline constexpr const char* kPltGetUserCount = "PltGetUserCount";
inline constexpr const char* kPltGetUser = "PltGetUser";
inline constexpr const char* kPltInstallFile = "PltInstallFile";
inline constexpr const char* kPltRemoveInstallFile = "PltRemoveInstallFile";
inline constexpr const char* kPltInstallFiles = "PltInstallFiles";
inline constexpr const char* kPltAddUser = "PltAddUser";
inline constexpr const char* kPltLastErrorText = "PltLastErrorText";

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
    kInstallListBusy = -9,       // the sync tool holds its install list: J-Pilot is syncing
    kInstallListUnusable = -10,  // the install list is no regular file, or a link to nothing
    kInstallFolderBusy = -11,    // another install into the same queue is under way
};
