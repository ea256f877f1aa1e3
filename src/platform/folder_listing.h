// A folder's entries and one name looked up in it, letter case ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
// gives an empty list (and false in *ok). Links are followed: a link to a folder lists as a
// folder, a link to a file with the file's size, a broken link as a file of size 0.
std::vector<DirEntry> ListDir(const std::string& folder, const std::string& pattern = "*",
                              bool* ok = nullptr);
// As ListDir, with every size 0: the directory's own entry types say which entries are
// folders, so only links and entries of an unknown type cost a look-up each.
std::vector<DirEntry> ListDirWithoutSizes(const std::string& folder,
                                          const std::string& pattern = "*", bool* ok = nullptr);

// Finds one file or folder by path: the exact name first, then a name in the same folder that
// differs only in letter case. The result names what is on disk.
struct FoundFile {
    std::string path;  // the full path as it exists on disk
    DirEntry entry;
    bool regular = false;  // a regular file, links followed (no folder, FIFO or device)
};
std::optional<FoundFile> FindFile(const std::string& path);

// A hidden name: it starts with ".".
bool IsHiddenName(std::string_view name);

// True at the first sub-folder of `folder` (other than "." and ".."); reads no further. With
// skipHidden, folders whose names start with "." do not count.
bool HasSubdirectory(const std::string& folder, bool skipHidden = false);

}  // namespace platform
