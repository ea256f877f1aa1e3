// Files and folders, the way the program needs them: one entry at a time (its kind and size,
// making and removing it, opening it). Beside it: folder listings and look-ups of one name
// ignoring case (folder_listing.h), copies and moves that never overwrite (copy_rename.h),
// wildcard patterns (wildcard.h), and the special folders and path strings (paths.h). Every
// operation reports failure as a value and never throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

struct stat;

namespace platform {

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);

enum class MakeDirResult { Made, AlreadyExists, Failed };
MakeDirResult MakeDir(const std::string& path);
bool RemoveDir(const std::string& path);  // an empty folder only
// Removes a file; a symbolic link is removed itself, whatever it points to. A folder is not
// removed.
bool DeleteFile(const std::string& path);
// Removes a file, a link or a folder with everything in it. A link is removed itself and is
// never followed, so nothing outside `path` is touched. True when nothing is left (also when
// there was nothing).
bool RemoveTree(const std::string& path);
// True when `path` is a symbolic link (whatever it points to, if anything).
bool IsSymbolicLink(const std::string& path);
// True when `path` is a folder whose entries can be reached (the working directory could be
// made this folder).
bool CanEnterDir(const std::string& path);
// Makes a new folder named `prefix` followed by six random characters; its path, or nothing.
std::optional<std::string> MakeUniqueDir(const std::string& prefix);
// Opens a file as a stdio stream (`mode` as for fopen); nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

// True when `path` names a regular file, links followed: a FIFO, a device or a folder is not.
// Looking never opens the file, so it never waits.
bool IsRegularFile(const std::string& path);
// Opens a regular file for reading: its descriptor, its status in `*status`; -1 for anything
// else. The open itself never waits (a FIFO put in the file's place after a look is refused,
// not waited on), and reading a regular file never does either, so the descriptor is left as
// it was opened. On failure errno says why (EISDIR for a folder, EINVAL for any other kind of
// file that opens, ENXIO for a socket), and for a path that is there but is no regular file,
// `*notAFile` (when given) says what it is instead: "a folder", "a FIFO, not a file", "a
// socket, not a file", "a device, not a file".
int OpenRegularFile(const std::string& path, struct stat* status, std::string* notAFile = nullptr);

// Gives the owner write permission (a file without it is read-only). A symbolic link has
// none of its own: its target is left as it is.
bool ClearReadOnly(const std::string& path);

}  // namespace platform
