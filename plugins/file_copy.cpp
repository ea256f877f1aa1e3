/*
 * Puts files into folders by staging and renaming, and removes or sets aside the ones already
 * there. StagedFile fills and flushes a partial file through Copy or Write, then Place renames it
 * inside the same folder, where one rename can replace the old file. FilesAside takes its hidden
 * names from the same generator and ends in PutBack or Remove. Neither Place nor FilesAside
 * flushes the folder, so a caller using them directly needs SyncFolder afterwards for the new
 * names to outlast a crash. Failing calls have their errno saved first, since the close and unlink
 * of the cleanup may overwrite it.
 */
#include "plugins/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "hotsync/install_api.h"
#include "plugins/instaide_paths.h"
#include "plugins/last_failure.h"

namespace instaide {
namespace {

// A write may take fewer bytes than asked, so the loop goes on from where it stopped: if 4096 of
// 65536 bytes are taken, 61440 remain, starting at data + 4096.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // A write of 0 bytes sets no errno, yet the callers report one, so a value is supplied
            // here.
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies what is left of `from` to `to`; the errno of a failed read in *readError, so that the
// caller can tell the source's fault from the copy's.
bool CopyBytes(int from, int to, int* readError) {
    // *readError is set only when a read fails; a failed write leaves it alone with the reason in
    // errno. The caller must therefore set it to 0 beforehand.
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *readError = errno;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

// A hidden partial name in `folder` that this process has not used before.
std::string NewPartialPath(const std::string& folder) {
    // Two threads may stage copies at once: each takes a number of its own.
    static std::atomic<unsigned> counter = 0;
    // The first name in process 4711 ends in "4711-0", the next in "4711-1". The count restarts
    // with each process, so a reused process id can meet a leftover name, which OpenPartial steps
    // over.
    return folder + "/" + kPartialPrefix + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

// Creates a new file under a hidden partial name in `folder`; its descriptor (the name in
// *path), or -1 with errno set.
int OpenPartial(const std::string& folder, mode_t mode, std::string* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = NewPartialPath(folder);
        // O_EXCL makes the open fail on a name already taken, even by a link, so no existing file
        // is overwritten. Only that case is worth another name; other errors return at once.
        int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Flushes and closes the partial file; false with the failure recorded.
bool FinishPartial(int fd, const std::string& partial) {
    // The bytes must reach the disk before Place renames the file, or a crash could leave the
    // final name on incomplete data. The descriptor is closed on each path, so callers only have
    // to discard the partial file.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        FailWithError(kInstallWriteFailed, "cannot write " + Quoted(partial), error);
        return false;
    }
    // Some file systems report a failed write only at close, so this result counts too.
    if (::close(fd) != 0) {
        const int error = errno;
        FailWithError(kInstallWriteFailed, "cannot write " + Quoted(partial), error);
        return false;
    }
    return true;
}

}  // namespace

StagedFile::~StagedFile() {
    Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(std::move(other.folder_)), partial_(std::move(other.partial_)) {
    // A moved-from string may keep its text. Without the clear, the other object's destructor
    // could unlink the file that this one now owns.
    other.partial_.clear();
}

// Does nothing when no file is staged, so Copy and Write can call it first to drop an earlier
// unplaced file.
void StagedFile::Discard() {
    if (!partial_.empty())
        ::unlink(partial_.c_str());
    partial_.clear();
}

std::int32_t StagedFile::Copy(const std::string& source, const std::string& folder) {
    Discard();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. Here the open returns and the
    // check below turns the FIFO away.
    int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        return FailWithError(kInstallBadFile, "cannot read " + Quoted(source), error);
    }
    struct stat st;
    // The check uses the open descriptor rather than the path, so it judges the very file that is
    // then read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Fail(kInstallBadFile, Quoted(source) + " is not a regular file");
    }
    std::string partial;
    int out = OpenPartial(folder, 0666, &partial);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return FailWithError(kInstallWriteFailed, "cannot write into " + Quoted(folder), error);
    }
    // The object takes ownership only once the file was created, so Discard never unlinks a name
    // that OpenPartial failed to create.
    folder_ = folder;
    partial_ = partial;
    int readError = 0;
    if (!CopyBytes(in, out, &readError)) {
        // A nonzero readError blames the source, giving kInstallBadFile. A full disk leaves it 0
        // and puts ENOSPC in errno, giving kInstallWriteFailed.
        const int error = readError != 0 ? readError : errno;
        ::close(in);
        ::close(out);
        Discard();
        return readError != 0
                   ? FailWithError(kInstallBadFile, "cannot read " + Quoted(source), error)
                   : FailWithError(kInstallWriteFailed, "cannot write " + Quoted(partial), error);
    }
    ::close(in);
    // FinishPartial has already recorded the failure and closed the descriptor.
    if (!FinishPartial(out, partial)) {
        Discard();
        return kInstallWriteFailed;
    }
    return kInstallOk;
}

std::int32_t StagedFile::Write(const std::string& bytes, const std::string& folder, mode_t mode) {
    Discard();
    std::string partial;
    int out = OpenPartial(folder, mode, &partial);
    if (out < 0) {
        const int error = errno;
        return FailWithError(kInstallWriteFailed, "cannot write into " + Quoted(folder), error);
    }
    folder_ = folder;
    partial_ = partial;
    // The mode exactly, whatever the umask.
    if (::fchmod(out, mode) != 0 || !WriteAll(out, bytes.data(), bytes.size())) {
        const int error = errno;
        FailWithError(kInstallWriteFailed, "cannot write " + Quoted(partial), error);
        ::close(out);
        Discard();
        return kInstallWriteFailed;
    }
    if (!FinishPartial(out, partial)) {
        Discard();
        return kInstallWriteFailed;
    }
    return kInstallOk;
}

std::int32_t StagedFile::Place(const std::string& name) {
    const std::string target = folder_ + "/" + name;
    // With nothing staged no rename is tried, and the failure is recorded with error 0 instead of
    // a stale errno.
    if (partial_.empty() || ::rename(partial_.c_str(), target.c_str()) != 0) {
        const int error = partial_.empty() ? 0 : errno;
        FailWithError(kInstallWriteFailed, "cannot write " + Quoted(target), error);
        Discard();
        return kInstallWriteFailed;
    }
    partial_.clear();
    return kInstallOk;
}

std::int32_t FilesAside::Move(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    struct stat st;
    // lstat looks at a link itself, so a link is moved aside as a link, even when its target is
    // gone.
    if (::lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return kInstallOk;
        return FailWithError(kInstallWriteFailed, "cannot read " + Quoted(path), error);
    }
    if (S_ISDIR(st.st_mode))
        return Fail(kInstallWriteFailed, Quoted(path) + " is a folder");
    // A partial name that no file has: a file left under one was removed by the caller, or is
    // another process's (another process id).
    std::string aside = NewPartialPath(folder_);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        return FailWithError(kInstallWriteFailed, "cannot remove " + Quoted(path), error);
    }
    // Noted only after the rename succeeded, so PutBack and Remove touch nothing that was not
    // moved.
    moved_.emplace_back(name, std::move(aside));
    return kInstallOk;
}

// Goes backwards so that the oldest file wins when one name was moved twice: with "a" moved to p1
// and a later "a" to p2, p2 returns first and p1 then replaces it.
void FilesAside::PutBack() {
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it)
        ::rename(it->second.c_str(), (folder_ + "/" + it->first).c_str());
    moved_.clear();
}

void FilesAside::Remove() {
    for (const auto& [name, aside] : moved_) ::unlink(aside.c_str());
    // Emptying the list makes the removal final: the destructor's PutBack then finds nothing to
    // restore.
    moved_.clear();
}

std::int32_t CopyIntoFolder(const std::string& source, const std::string& folder,
                            const std::string& name) {
    StagedFile copy;
    if (std::int32_t code = copy.Copy(source, folder); code != kInstallOk)
        return code;
    if (std::int32_t code = copy.Place(name); code != kInstallOk)
        return code;
    SyncFolder(folder);
    return kInstallOk;
}

std::int32_t RemoveFromFolder(const std::string& folder, const std::string& name) {
    const std::string target = folder + "/" + name;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        // Nothing of that name: it is out, as asked.
        const int error = errno;
        // ENOENT also covers a missing folder, and ENOTDIR a path that runs through something
        // other than a folder.
        if (error == ENOENT || error == ENOTDIR)
            return kInstallOk;
        return FailWithError(kInstallNoQueueFolder, "cannot read " + Quoted(folder), error);
    }
    if (S_ISDIR(st.st_mode))
        return Fail(kInstallWriteFailed, Quoted(target) + " is a folder");
    if (::unlink(target.c_str()) != 0) {
        const int error = errno;
        return FailWithError(kInstallWriteFailed, "cannot remove " + Quoted(target), error);
    }
    SyncFolder(folder);
    return kInstallOk;
}

void RemoveLeftoverPartials(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* d = ::readdir(dir)) {
            if (std::string(d->d_name).rfind(kPartialPrefix, 0) == 0)
                names.push_back(d->d_name);
        }
        ::closedir(dir);
    }
    // Names are gathered first and removed after the listing is closed, so the removals cannot
    // disturb it. Links and folders that carry the prefix stay.
    for (const std::string& name : names) {
        struct stat st;
        std::string path = folder;
        path.append("/").append(name);
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
}

// *file is meant for use only after kInstallOk; some failures leave it unset, others set it.
std::int32_t FileToReplace(const std::string& path, std::string* file) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return FailWithError(kInstallWriteFailed, "cannot read " + Quoted(path), error);
        *file = path;  // made new
        return kInstallOk;
    }
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            const int error = errno;
            char target[PATH_MAX];
            // readlink adds no closing zero, so the text is built from the length n. It may also
            // change errno, which is why realpath's error was saved above.
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            const std::string named = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
            if (error == ENOENT) {
                return Fail(kInstallListUnusable, Quoted(path) + " is a link to " + Quoted(named) +
                                                      ", which does not exist");
            }
            return FailWithError(kInstallWriteFailed, "cannot follow the link " + Quoted(path),
                                 error);
        }
        *file = resolved;
        // Until here st describes the link; it must describe the target for the regular-file test
        // below.
        if (::stat(resolved, &st) != 0) {
            const int error = errno;
            return FailWithError(kInstallWriteFailed, "cannot read " + Quoted(*file), error);
        }
    } else {
        *file = path;
    }
    if (!S_ISREG(st.st_mode))
        return Fail(kInstallListUnusable, Quoted(*file) + " is not a regular file");
    return kInstallOk;
}

bool ReadAllBytes(int fd, std::string* bytes) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and gives true. On an error, what was read before it stays
        // in *bytes.
        if (n <= 0)
            return n == 0;
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string bytes;
    // The order matters: nothing is read until the descriptor is known to be a regular file.
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAllBytes(fd, &bytes);
    ::close(fd);
    if (!read)
        return std::nullopt;
    return bytes;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b" gives "/a" and "b" gives ".". For "/b" the slash is at 0, where substr would give an
    // empty string, hence the "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace instaide
