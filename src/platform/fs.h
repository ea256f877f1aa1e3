// Files and folders, the way the program needs them: wildcard listings that ignore letter case,
// look-ups of one name ignoring case, and copies and moves that never overwrite. Every operation
// reports failure as a value and never throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;  // the name on disk, without the folder
    bool isDirectory = false;
    std::uint64_t size = 0;  // in bytes; 0 for a folder
};

// The entries of `folder` whose names match the wildcard `pattern` ("*" and "?"), letter case
// ignored. "*.*" matches every name, a name without a dot too. "." and ".." are never
// listed. Entries come in the order the directory returns them. A folder that cannot be read
// gives an empty list (and false in *ok).
std::vector<DirEntry> ListDir(const std::string& folder, const std::string& pattern = "*",
                              bool* ok = nullptr);

// True when `name` matches `pattern`, letter case ignored.
bool MatchWildcard(const std::string& pattern, const std::string& name);

// Finds one file or folder by path: the exact name first, then a name in the same folder that
// differs only in letter case. The result names what is on disk.
struct FoundFile {
    std::string path;  // the full path as it exists on disk
    DirEntry entry;
};
std::optional<FoundFile> FindFile(const std::string& path);

// True at the first sub-folder of `folder` (other than "." and ".."); reads no further. With
// skipHidden, folders whose names start with "." do not count.
bool HasSubdirectory(const std::string& folder, bool skipHidden = false);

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
// Opens a regular file for binary reading; nullptr for anything else. The open itself never
// waits (a FIFO put in the file's place after a look is refused, not waited on).
std::FILE* OpenRegularFile(const std::string& path);

// Copies `from` to `to` unless something named `to` exists. The bytes go to a hidden
// temporary name beside `to` first and take the name `to` only when complete, so `to` is never
// seen half-written.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);
// Gives `to` the bytes of `from`, a finished file the caller no longer needs (a temporary
// file), unless something named `to` exists: by a rename when both are on one file system,
// else by CopyFileNoOverwrite. `from` may be gone afterwards; `to` is never seen half-written.
// The fault seam takes it for a copy.
bool PlaceFileNoOverwrite(const std::string& from, const std::string& to);
// Renames `from` to `to`; fails when `to` exists.
bool MoveFileNoOverwrite(const std::string& from, const std::string& to);
// Gives `from` the name `to` in one step, replacing what `to` was (a file; a folder only when
// `from` is one and `to` is empty). Both lie on one file system.
bool RenameOver(const std::string& from, const std::string& to);
// Swaps the names of two entries of one file system in one step. False when the file system
// cannot, or either is missing; nothing has changed then.
bool ExchangeNames(const std::string& a, const std::string& b);
// Gives the owner write permission (a file without it is read-only). A symbolic link has
// none of its own: its target is left as it is.
bool ClearReadOnly(const std::string& path);

std::optional<std::string> GetWorkingDir();
bool SetWorkingDir(const std::string& path);

// The full path of the running executable.
std::string ExecutablePath();
// The usual temporary folder: TMPDIR when set and present, else "/tmp".
std::string SystemTempDir();

// Joins two path parts with one "/" between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// The part of a file name before its last ".", or the whole name when it has none.
std::string FileTitle(const std::string& name);
// The last component of a path.
std::string BaseName(const std::string& path);

}  // namespace platform
