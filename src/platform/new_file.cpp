#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/error_text.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace platform {

std::optional<NewFile> NewFile::Create(const std::string& folder, const std::string& partialPrefix,
                                       std::optional<mode_t> mode) {
    const std::string dir = folder.empty() ? "." : folder;
    const std::string slashed = dir.back() == '/' ? dir : dir + "/";
    // The fault seam takes the making of a file for a copy into the folder.
    if (ShouldFail(FileOp::Copy, slashed)) {
        errno = EIO;
        return std::nullopt;
    }
    std::string hiddenStem = slashed + partialPrefix;
    std::string partial;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // No unnamed files here (FAT, some network file systems): a hidden name, with the
        // usual permissions rather than mkostemp's.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return std::nullopt;
        partial = hiddenStem + "XXXXXX";
        fd = ::mkostemp(partial.data(), O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        if (!mode) {
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    NewFile file(fd, std::move(hiddenStem), std::move(partial));
    if (mode && ::fchmod(fd, *mode) != 0)
        return std::nullopt;
    return file;
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(other.fd_),
      hiddenStem_(std::move(other.hiddenStem_)),
      partial_(std::move(other.partial_)),
      good_(other.good_) {
    other.fd_ = -1;
    other.partial_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        hiddenStem_ = std::move(other.hiddenStem_);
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

bool NewFile::CloseDescriptor() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

void NewFile::Close() {
    const int reason = errno;
    CloseDescriptor();
    if (!partial_.empty())
        ::unlink(partial_.c_str());
    partial_.clear();
    errno = reason;
}

bool NewFile::Write(const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (good_ && count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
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

bool NewFile::TakeHiddenName() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string hidden =
            hiddenStem_ + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (TryName(hidden)) {
            partial_ = std::move(hidden);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool NewFile::LinkReplacing(const std::string& to) {
    // An unnamed file cannot be renamed over another: it takes a hidden name of its own beside
    // `to` first. The file is closed before that name is renamed over `to`, so that a write
    // error the close reports keeps it from replacing anything.
    bool replaced = good_ && fd_ >= 0 && (!partial_.empty() || TakeHiddenName()) &&
                    CloseDescriptor() && ::rename(partial_.c_str(), to.c_str()) == 0;
    if (replaced)
        partial_.clear();
    Close();
    return replaced;
}

bool WriteFileNoOverwrite(const std::string& to, const void* bytes, std::size_t count) {
    return WriteFileNoOverwrite(
        to, {std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), count)});
}

bool WriteFileNoOverwrite(const std::string& to,
                          std::initializer_list<std::span<const unsigned char>> parts) {
    // The fault seam takes it for a copy to `to`.
    if (ShouldFail(FileOp::Copy, to))
        return false;
    std::size_t slash = to.rfind('/');
    std::optional<NewFile> file =
        NewFile::Create(slash == std::string::npos ? std::string() : to.substr(0, slash + 1));
    if (!file)
        return false;
    for (std::span<const unsigned char> part : parts) {
        if (!file->Write(part.data(), part.size()))
            return false;
    }
    return file->Link(to);
}

std::optional<std::string> FileToReplace(const std::string& path, std::string* error) {
    // As many links as the system itself follows on the way to a file.
    constexpr int kMostLinks = 40;
    std::string file = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st;
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT && links == 0)
                return file;
            *error = errno == ENOENT ? "It is a symbolic link to '" + ShowControls(file) +
                                           "', which does not exist"
                                     : ErrorText();
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode))
            return file;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            if (n >= 0)
                errno = ENAMETOOLONG;
            *error = ErrorText();
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        // A relative target is relative to the link's own folder.
        const std::size_t slash = file.rfind('/');
        if (target.front() != '/' && slash != std::string::npos)
            target.insert(0, file, 0, slash + 1);
        file = std::move(target);
    }
    errno = ELOOP;
    *error = ErrorText();
    return std::nullopt;
}

}  // namespace platform
