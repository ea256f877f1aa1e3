/*
 * Puts files into a folder and takes them out, using descriptors and a partial file.
 * CopyIntoFolder and ReplaceFile both get the partial file from OpenPartial, fill it, and hand its
 * descriptor to PlacePartial, which closes it and either renames or deletes the file.
 * RemoveFromFolder needs no partial file. Both renames and removals end in SyncFolder, since
 * flushing a file does not by itself flush the folder entry that names it.
 */
#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hotsync/install_api.h"
#include "instaide_paths.h"

namespace instaide {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, so the loop moves on by what was taken. A
        // result of 0 counts as failure, or the loop could spin without progress.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyBytes(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

// Gives the partial file `out` (named `partial`) the name <folder>/<name> once its bytes are
// written (`good`) and on the disk; the partial file is gone when anything fails.
bool PlacePartial(int out, bool good, const std::string& partial, const std::string& folder,
                  const std::string& name) {
    // The flush must come before the rename: otherwise a crash could leave the final name on a
    // file whose bytes never reached the disk.
    good = good && ::fsync(out) == 0;
    // close stands first in the condition so that the descriptor is released even when an earlier
    // step failed; a late write error it reports also counts.
    good = ::close(out) == 0 && good;
    if (!good || ::rename(partial.c_str(), (folder + "/" + name).c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace

int OpenPartial(const std::string& folder, mode_t mode, std::string* path) {
    // The process number keeps names of running processes apart and the counter those within one.
    // O_EXCL refuses a name left by an earlier process with the same number, and the next count is
    // tried.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = folder + "/" + kPartialPrefix + std::to_string(::getpid()) + "-" +
                std::to_string(counter++);
        int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool ReadAllBytes(int fd, std::string* bytes) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAllBytes(int fd, const std::string& bytes) {
    return WriteAll(fd, bytes.data(), bytes.size());
}

bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& bytes,
                 mode_t mode) {
    std::string partial;
    int out = OpenPartial(folder, mode, &partial);
    if (out < 0)
        return false;
    // open reduces the mode by the umask, so fchmod sets it exactly, before any byte is written.
    return PlacePartial(out, ::fchmod(out, mode) == 0 && WriteAllBytes(out, bytes), partial, folder,
                        name);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::int32_t CopyIntoFolder(const std::string& source, const std::string& folder,
                            const std::string& name) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return kInstallBadFile;
    struct stat st;
    // The check is made on the open descriptor, so it holds for the very file that is read even if
    // the path changes meanwhile.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kInstallBadFile;
    }
    // The usual permissions (0666 less the umask): the copy is like any file the user makes.
    std::string partial;
    int out = OpenPartial(folder, 0666, &partial);
    if (out < 0) {
        ::close(in);
        return kInstallWriteFailed;
    }
    bool good = CopyBytes(in, out);
    ::close(in);
    return PlacePartial(out, good, partial, folder, name) ? kInstallOk : kInstallWriteFailed;
}

std::int32_t RemoveFromFolder(const std::string& folder, const std::string& name) {
    const std::string target = folder + "/" + name;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        // Nothing of that name: it is out, as asked.
        return errno == ENOENT || errno == ENOTDIR ? kInstallOk : kInstallNoQueueFolder;
    }
    if (S_ISDIR(st.st_mode) || ::unlink(target.c_str()) != 0)
        return kInstallWriteFailed;
    SyncFolder(folder);
    return kInstallOk;
}

}  // namespace instaide
