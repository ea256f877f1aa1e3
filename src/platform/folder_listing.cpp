/*
 * Lists folders with readdir and looks names up with stat. Both listing functions share one
 * reading loop and differ only in whether a file's size is fetched. FindFile tries the path as
 * given and turns to NamesIgnoringCase only when that stat fails, so an exact match costs no
 * folder read. The listings and HasSubdirectory ask the fault seam before they open the folder.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/fault.h"
#include "platform/folder_names.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/wildcard.h"

namespace platform {

namespace {

// Whether the entry of `folder` is a folder: its type says so, or, for a link or an entry of
// an unknown type, a look-up of what it names does.
bool IsFolderEntry(const std::string& folder, const dirent& d) {
    if (d.d_type == DT_UNKNOWN || d.d_type == DT_LNK)
        return IsDirectory(JoinPath(folder, d.d_name));
    return d.d_type == DT_DIR;
}

// Reads the folder once; `sized` asks for the size of every file, which takes a stat of each.
std::vector<DirEntry> ReadFolder(const std::string& folder, const std::string& pattern, bool sized,
                                 bool* ok) {
    std::vector<DirEntry> entries;
    // Cleared first, so that each early return reports failure; only a folder that was opened and
    // read through sets it to true.
    if (ok)
        *ok = false;
    if (ShouldFail(FileOp::List, folder))
        return entries;
    // An empty folder name stands for the working directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        if (!MatchWildcard(pattern, name))
            continue;
        DirEntry entry;
        entry.isDirectory = IsFolderEntry(folder, *d);
        entry.name = std::move(name);
        // A file whose size cannot be had stays in the list with size 0.
        if (sized && !entry.isDirectory)
            entry.size = FileSize(JoinPath(folder, entry.name)).value_or(0);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (ok)
        *ok = true;
    return entries;
}

}  // namespace

std::vector<DirEntry> ListDir(const std::string& folder, const std::string& pattern, bool* ok) {
    return ReadFolder(folder, pattern, true, ok);
}

std::vector<DirEntry> ListDirWithoutSizes(const std::string& folder, const std::string& pattern,
                                          bool* ok) {
    return ReadFolder(folder, pattern, false, ok);
}

std::optional<FoundFile> FindFile(const std::string& path) {
    struct stat st;
    // Reads `st` by reference, so it may be called only right after a stat that succeeded.
    auto found = [&](const std::string& p, std::string name) {
        FoundFile f;
        f.path = p;
        f.entry.name = std::move(name);
        f.entry.isDirectory = S_ISDIR(st.st_mode);
        f.entry.size = f.entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
        f.regular = S_ISREG(st.st_mode);
        return f;
    };
    std::string name = BaseName(path);
    if (name.empty())
        return std::nullopt;
    if (::stat(path.c_str(), &st) == 0)
        return found(path, name);
    std::string folder = ".";
    if (std::size_t slash = path.rfind('/'); slash != std::string::npos) {
        // The slash is kept only for the root: "/a" gives "/", "/x/a" gives "/x", and a bare "a"
        // leaves ".".
        folder.assign(path, 0, slash == 0 ? 1 : slash);
    }
    std::optional<std::vector<std::string>> names = NamesIgnoringCase(folder, name);
    if (!names)
        return std::nullopt;
    // A name that matches may still fail stat, as a broken link does, so the next spelling is
    // tried; the first that resolves wins.
    for (const std::string& n : *names) {
        std::string real = JoinPath(folder, n);
        if (::stat(real.c_str(), &st) == 0)
            return found(real, n);
    }
    return std::nullopt;
}

bool IsHiddenName(std::string_view name) {
    return name.starts_with('.');
}

bool HasSubdirectory(const std::string& folder, bool skipHidden) {
    if (ShouldFail(FileOp::List, folder))
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        if (skipHidden && IsHiddenName(d->d_name))
            continue;
        // The assignment is meant: `found` keeps the answer of the last entry checked, true only
        // when the loop broke off.
        if ((found = IsFolderEntry(folder, *d)))
            break;
    }
    ::closedir(dir);
    return found;
}

}  // namespace platform
