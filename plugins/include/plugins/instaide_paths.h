// Where libInstAide.so keeps its install queues:
//
//   <data folder>/<user>/install/<file>
//
// The data folder is $SORVANE_HOTSYNC_DIR when set, else $XDG_DATA_HOME/sorvane-hotsync, else
// ~/.local/share/sorvane-hotsync. Every folder under it whose name is a plain name and not
// hidden is a Palm user. A file appears in a queue only when it is complete; a file whose name
// starts with
// ".sorvane-partial-" is a copy under way (or one cut short by a crash) and is never a queued file.
#pragma once

#include <string>
#include <vector>

namespace instaide {

inline constexpr const char* kQueueFolderName = "install";
inline constexpr const char* kPartialPrefix = ".sorvane-partial-";

// $HOME when absolute, else the account's home folder, else "".
std::string HomeFolder();

// True when `path` is a folder (links followed).
bool IsFolder(const std::string& path);

// The data folder, or "" when none can be named (no absolute setting and no home folder).
std::string DataFolder();
// Why there is none, for the user.
inline constexpr const char* kNoDataFolderReason =
    "there is no folder for the install queues: set SORVANE_HOTSYNC_DIR or HOME to an absolute "
    "folder";

// True for a name that can be one folder's name: not empty, not "." or "..", no "/", no control
// characters (text_bytes.h), and no longer than a file name may be. User names come from outside
// the program.
bool IsPlainName(const char* name);

// True for a name that can be a Palm user's queue folder: a plain name that is not hidden. A
// hidden folder is some tool's own (a file manager's, a sync tool's state), never a user.
bool IsUserFolderName(const char* name);

// The account's login name, or "" when it has none that is a plain name.
std::string LoginName();

// <data folder>/<user>/install; `user` must be a plain name.
std::string QueueFolder(const std::string& dataFolder, const std::string& user);

// Makes `path` and every missing folder above it; true when it is a folder afterwards.
bool MakeFolders(const std::string& path);

// True when `path` names an existing regular file (symbolic links followed).
bool IsRegularFile(const char* path);

// The last component of a path.
std::string BaseName(const std::string& path);

// The names of the regular files in `folder` that are not hidden (hidden names are copies under
// way and locks), in byte order; links are not followed.
std::vector<std::string> VisibleFilesIn(const std::string& folder);

}  // namespace instaide
