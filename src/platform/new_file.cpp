#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/fault.h"

namespace platform {

std::optional<NewFile> NewFile::Create(const std::string& folder) {
    const std::string dir = folder.empty() ? "." : folder;
    // The fault seam takes the making of a file for a copy into the folder.
    if (ShouldFail(FileOp::Copy, dir.back() == '/' ? dir : dir + "/")) {
        errno = EIO;
        return std::nullopt;
    }
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        return NewFile(fd, std::string());
    // No unnamed files here (FAT, some network file systems): a name that no listing of
    // songs or databases matches, with the usual permissions rather than mkstemp's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return std::nullopt;
    std::string partial = dir + "/.sorvane-partial-XXXXXX";
    fd = ::mkostemp(partial.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return NewFile(fd, std::move(partial));
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(other.fd_), partial_(std::move(other.partial_)), good_(other.good_) {
    other.fd_ = -1;
    other.partial_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        partial_ = std::move(other.partial_);
        good_ = other.good_;
        other.fd_ = -1;
        other.partial_.clear();
    }
    return *this;
}

NewFile::~NewFile() {
    Close();
}

void NewFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!partial_.empty())
        ::unlink(partial_.c_str());
    partial_.clear();
}

bool NewFile::Write(const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (good_ && count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            good_ = false;
            break;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return good_;
}

bool NewFile::TryName(const std::string& to) {
    if (!good_ || fd_ < 0)
        return false;
    if (partial_.empty()) {
        // By the descriptor's entry in /proc; without /proc, by the descriptor itself (which
        // needs a privilege an ordinary user may lack).
        std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        return errno != EEXIST && ::linkat(fd_, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0;
    }
    // link() refuses a `to` that exists; a file system without hard links gets a rename that
    // does not replace.
    if (::link(partial_.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (::renameat2(AT_FDCWD, partial_.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return false;
    partial_.clear();
    return true;
}

bool NewFile::Link(const std::string& to) {
    bool linked = TryName(to);
    Close();
    return linked;
}

bool NewFile::LinkReplacing(const std::string& to) {
    bool replaced = false;
    if (!partial_.empty()) {
        replaced = good_ && ::rename(partial_.c_str(), to.c_str()) == 0;
        if (replaced)
            partial_.clear();
    } else {
        // An unnamed file cannot be renamed over another: it takes a hidden name of its own
        // beside `to` first, and that name is renamed over `to` in one step.
        std::size_t slash = to.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
        for (unsigned attempt = 0; attempt < 100 && !replaced; ++attempt) {
            std::string hidden = folder + ".sorvane-partial-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(attempt);
            if (TryName(hidden)) {
                replaced = ::rename(hidden.c_str(), to.c_str()) == 0;
                if (!replaced)
                    ::unlink(hidden.c_str());
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    Close();
    return replaced;
}

bool WriteFileNoOverwrite(const std::string& to, const void* bytes, std::size_t count) {
    // The fault seam takes it for a copy to `to`.
    if (ShouldFail(FileOp::Copy, to))
        return false;
    std::size_t slash = to.rfind('/');
    std::optional<NewFile> file =
        NewFile::Create(slash == std::string::npos ? std::string() : to.substr(0, slash + 1));
    return file && file->Write(bytes, count) && file->Link(to);
}

}  // namespace platform
