#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fault.h"
#include "platform/paths.h"

namespace platform {
namespace {

// A link whose target is gone counts as missing, here and in the checks that call this.
bool StatPath(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0;
}

}  // namespace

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
    // The umask trims these permissions: 0777 under a umask of 022 makes a 0755 folder.
    if (::mkdir(path.c_str(), 0777) == 0)
        return MakeDirResult::Made;
    // EEXIST also comes back when a plain file has the name, so AlreadyExists does not prove that
    // a folder is there.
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
    // An entry that the folder says is no folder is unlinked at once (a link as itself); any
    // other is looked at first.
    std::vector<std::string> names;
    std::vector<bool> plain;
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            names.emplace_back(d->d_name);
            plain.push_back(d->d_type != DT_DIR && d->d_type != DT_UNKNOWN);
        }
    }
    ::closedir(dir);
    bool good = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string entry = JoinPath(path, names[i]);
        if (!plain[i]) {
            good = RemoveTree(entry) && good;
        } else if (ShouldFail(FileOp::Delete, entry) ||
                   (::unlink(entry.c_str()) != 0 && errno != ENOENT)) {
            good = false;
        }
    }
    return ::rmdir(path.c_str()) == 0 && good;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool CanEnterDir(const std::string& path) {
    if (ShouldFail(FileOp::ChangeDir, path))
        return false;
    // On a folder, X_OK asks for search permission; being able to list its names is not required.
    return IsDirectory(path) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> MakeUniqueDir(const std::string& prefix) {
    if (ShouldFail(FileOp::MakeDir, prefix))
        return std::nullopt;
    std::string path = prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in place, so `path` then holds the real name.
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

int OpenRegularFile(const std::string& path, struct stat* status, std::string* notAFile) {
    if (ShouldFail(FileOp::Open, path))
        return -1;
    // What a path that is no regular file is: the refusal's reason, to show.
    auto refused = [&](mode_t mode, int error) {
        if (notAFile)
            *notAFile = S_ISDIR(mode)                    ? "a folder"
                        : S_ISFIFO(mode)                 ? "a FIFO, not a file"
                        : S_ISSOCK(mode)                 ? "a socket, not a file"
                        : S_ISCHR(mode) || S_ISBLK(mode) ? "a device, not a file"
                                                         : "not a regular file";
        errno = error;
        return -1;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket, or a device without its driver, cannot be opened at all: what it is tells
        // more than the system's "No such device or address".
        const int error = errno;
        if (error == ENXIO && ::stat(path.c_str(), status) == 0 && !S_ISREG(status->st_mode))
            return refused(status->st_mode, error);
        errno = error;
        return -1;
    }
    if (::fstat(fd, status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (S_ISREG(status->st_mode))
        return fd;
    ::close(fd);
    return refused(status->st_mode, S_ISDIR(status->st_mode) ? EISDIR : EINVAL);
}

bool ClearReadOnly(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    // chmod would follow the link and make its target writable.
    if (S_ISLNK(st.st_mode))
        return true;
    // Only the owner's write bit is added: 0444 becomes 0644.
    return ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

}  // namespace platform
