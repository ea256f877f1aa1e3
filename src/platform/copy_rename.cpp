#include "platform/copy_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/paths.h"

namespace platform {
namespace {

// RenameNoReplace without the fault seam.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file gets the second name, which link refuses when it is taken, and loses the first; a
    // folder has no second name: a look, then a rename.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0)
            return false;
        ::unlink(from.c_str());
        return true;
    }
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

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
    if (::stat(to.c_str(), &b) == 0) {
        if (!(::stat(from.c_str(), &a) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev))
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    return RenameWithoutReplacing(from, to);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (ShouldFail(FileOp::Move, from) || ShouldFail(FileOp::Move, to)) {
        errno = EIO;
        return false;
    }
    return RenameWithoutReplacing(from, to);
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

}  // namespace platform
