#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fault.h"
#include "platform/folder_names.h"
#include "platform/new_file.h"
#include "platform/text.h"

namespace platform {
namespace {

bool StatPath(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0;
}

// Wildcard match on UTF-8 text, letters compared by the shared case rule. "*" matches any run
// of bytes, "?" one character.
bool MatchFrom(std::string_view pattern, std::string_view name) {
    while (!pattern.empty()) {
        if (pattern[0] == '*') {
            pattern.remove_prefix(1);
            if (pattern.empty())
                return true;
            for (std::size_t i = 0; i <= name.size(); ++i) {
                if (MatchFrom(pattern, name.substr(i)))
                    return true;
            }
            return false;
        }
        if (name.empty())
            return false;
        // One character of each side (a UTF-8 sequence).
        auto charLen = [](std::string_view s) {
            unsigned char c = static_cast<unsigned char>(s[0]);
            std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return n <= s.size() ? n : s.size();
        };
        std::size_t np = charLen(pattern);
        std::size_t nn = charLen(name);
        if (!(pattern[0] == '?' && np == 1) &&
            !EqualsIgnoreCase(pattern.substr(0, np), name.substr(0, nn))) {
            return false;
        }
        pattern.remove_prefix(np);
        name.remove_prefix(nn);
    }
    return name.empty();
}

// Renames without ever replacing `to`. File systems that cannot promise that in one step
// (RENAME_NOREPLACE unsupported) get a check and then a rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (Exists(to))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    return MatchFrom(pattern, name);
}

std::vector<DirEntry> ListDir(const std::string& folder, const std::string& pattern, bool* ok) {
    std::vector<DirEntry> entries;
    if (ok)
        *ok = false;
    if (ShouldFail(FileOp::List, folder))
        return entries;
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
        entry.name = std::move(name);
        struct stat st;
        if (StatPath(JoinPath(folder, entry.name), &st)) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (ok)
        *ok = true;
    return entries;
}

std::optional<FoundFile> FindFile(const std::string& path) {
    struct stat st;
    auto found = [&](const std::string& p, std::string name) {
        FoundFile f;
        f.path = p;
        f.entry.name = std::move(name);
        f.entry.isDirectory = S_ISDIR(st.st_mode);
        f.entry.size = f.entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
        return f;
    };
    std::string name = BaseName(path);
    if (name.empty())
        return std::nullopt;
    if (StatPath(path, &st))
        return found(path, name);
    std::string folder = ".";
    if (std::size_t slash = path.rfind('/'); slash != std::string::npos) {
        folder.assign(path, 0, slash == 0 ? 1 : slash);
    }
    std::optional<std::vector<std::string>> names = NamesIgnoringCase(folder, name);
    if (!names)
        return std::nullopt;
    for (const std::string& n : *names) {
        std::string real = JoinPath(folder, n);
        if (StatPath(real, &st))
            return found(real, n);
    }
    return std::nullopt;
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
        if (skipHidden && d->d_name[0] == '.')
            continue;
        if (d->d_type == DT_DIR) {
            found = true;
        } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            found = IsDirectory(JoinPath(folder, d->d_name));
        }
        if (found)
            break;
    }
    ::closedir(dir);
    return found;
}

bool Exists(const std::string& path) {
    struct stat st;
    return StatPath(path, &st);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st;
    if (!StatPath(path, &st) || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

MakeDirResult MakeDir(const std::string& path) {
    if (ShouldFail(FileOp::MakeDir, path))
        return MakeDirResult::Failed;
    if (::mkdir(path.c_str(), 0777) == 0)
        return MakeDirResult::Made;
    return errno == EEXIST ? MakeDirResult::AlreadyExists : MakeDirResult::Failed;
}

bool RemoveDir(const std::string& path) {
    if (ShouldFail(FileOp::RemoveDir, path))
        return false;
    return ::rmdir(path.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
    if (ShouldFail(FileOp::Delete, path))
        return false;
    // lstat: a link to a folder is a link, removed like a file.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool RemoveTree(const std::string& path) {
    if (ShouldFail(FileOp::Delete, path))
        return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    // O_NOFOLLOW: should a link have taken the folder's place since the lstat, it is not read.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    bool good = true;
    for (const std::string& name : names) good = RemoveTree(JoinPath(path, name)) && good;
    return ::rmdir(path.c_str()) == 0 && good;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool CanEnterDir(const std::string& path) {
    if (ShouldFail(FileOp::ChangeDir, path))
        return false;
    return IsDirectory(path) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> MakeUniqueDir(const std::string& prefix) {
    if (ShouldFail(FileOp::MakeDir, prefix))
        return std::nullopt;
    std::string path = prefix + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return std::nullopt;
    // mkdtemp makes it private; the folder gets the usual permissions like any other.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.c_str(), 0777 & ~mask);
    return path;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    if (ShouldFail(FileOp::Open, path))
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return StatPath(path, &st) && S_ISREG(st.st_mode);
}

std::FILE* OpenRegularFile(const std::string& path) {
    if (ShouldFail(FileOp::Open, path))
        return nullptr;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::FILE* stream = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        stream = ::fdopen(fd, "rb");
    }
    if (!stream)
        ::close(fd);
    return stream;
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Copy, from) || ShouldFail(FileOp::Copy, to))
        return false;
    if (Exists(to))
        return false;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    // The copy is made as a new file beside `to`, named only when whole.
    std::optional<NewFile> copy = NewFile::Create(to.substr(0, to.size() - BaseName(to).size()));
    bool good = copy.has_value();
    char buffer[65536];
    std::size_t n;
    while (good && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        good = copy->Write(buffer, n);
    good = good && !std::ferror(in);
    std::fclose(in);
    return good && copy->Link(to);
}

bool PlaceFileNoOverwrite(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Copy, from) || ShouldFail(FileOp::Copy, to))
        return false;
    // The rename refuses a `to` that exists, in the same step; the copy looks for itself.
    // Only a plain file of one name is renamed: anything else (a link, a file that another
    // name shares) is copied, so that the other names and the link's target keep their file.
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            return false;
    }
    // Another file system, or one that cannot rename without replacing.
    return CopyFileNoOverwrite(from, to);
}

bool MoveFileNoOverwrite(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Move, from) || ShouldFail(FileOp::Move, to))
        return false;
    if (!Exists(from))
        return false;
    // Renaming a file to another spelling of its own name is allowed; anything else that
    // exists at `to` stops the move.
    struct stat a, b;
    if (StatPath(to, &b)) {
        if (!(StatPath(from, &a) && a.st_ino == b.st_ino && a.st_dev == b.st_dev))
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    return RenameNoReplace(from, to);
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Move, from) || ShouldFail(FileOp::Move, to))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ExchangeNames(const std::string& a, const std::string& b) {
    if (ShouldFail(FileOp::Move, a) || ShouldFail(FileOp::Move, b))
        return false;
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    // chmod would follow the link and make its target writable.
    if (S_ISLNK(st.st_mode))
        return true;
    return ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

std::optional<std::string> GetWorkingDir() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return std::nullopt;
    return std::string(buffer);
}

bool SetWorkingDir(const std::string& path) {
    if (ShouldFail(FileOp::ChangeDir, path))
        return false;
    return ::chdir(path.c_str()) == 0;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string SystemTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && IsDirectory(tmp))
        return tmp;
    return "/tmp";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string FileTitle(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
