// Queueing a file for a Palm user: the bytes go to a hidden temporary name inside the user's
// queue folder, are flushed to the disk, and only then take the file's own name, so whatever
// reads the queue never sees a file half-written. A file queued again replaces the one before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "hotsync/install_api.h"
#include "instaide_paths.h"

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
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

// Creates a new temporary file in `folder` with the usual permissions (0666 less the umask), so
// the queued file ends up with the same permissions as any file the user makes.
int OpenPartial(const std::string& folder, std::string* path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = folder + "/" + instaide::kPartialPrefix + std::to_string(::getpid()) + "-" +
                std::to_string(counter++);
        int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes the rename itself last across a crash; a file system that cannot sync a folder still
// has the file, so a failure here is not one of the install.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Checks the arguments shared by both calls and gives the queue folder. Only a file to be
// queued must exist: one that is taken out again may be gone from its folder already (a build
// that failed), and its queued copy must still be removable.
std::int32_t CheckArguments(const char* user, const char* path, bool mustExist,
                            std::string* queue) {
    if (!user || !path)
        return kInstallBadArgument;
    if (!instaide::IsUserFolderName(user))
        return kInstallBadUser;
    if (mustExist && !instaide::IsRegularFile(path))
        return kInstallBadFile;
    const std::string base = instaide::BaseName(path);
    if (!instaide::IsPlainName(base.c_str()))
        return kInstallBadFile;
    // A name of that form would pass for a copy under way.
    if (base.rfind(instaide::kPartialPrefix, 0) == 0)
        return kInstallBadFile;
    std::string data = instaide::DataFolder();
    if (data.empty())
        return kInstallNoData;
    *queue = instaide::QueueFolder(data, user);
    return kInstallOk;
}

std::int32_t Install(const char* user, const char* path) {
    std::string queue;
    if (std::int32_t code = CheckArguments(user, path, true, &queue); code != kInstallOk)
        return code;
    if (!instaide::MakeFolders(queue))
        return kInstallNoQueueFolder;
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return kInstallBadFile;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kInstallBadFile;
    }
    std::string partial;
    int out = OpenPartial(queue, &partial);
    if (out < 0) {
        ::close(in);
        return kInstallWriteFailed;
    }
    bool good = CopyBytes(in, out);
    ::close(in);
    good = good && ::fsync(out) == 0;
    good = ::close(out) == 0 && good;
    std::string target = queue + "/" + instaide::BaseName(path);
    if (!good || ::rename(partial.c_str(), target.c_str()) != 0) {
        ::unlink(partial.c_str());
        return kInstallWriteFailed;
    }
    SyncFolder(queue);
    return kInstallOk;
}

std::int32_t Remove(const char* user, const char* path) {
    std::string queue;
    if (std::int32_t code = CheckArguments(user, path, false, &queue); code != kInstallOk)
        return code;
    std::string target = queue + "/" + instaide::BaseName(path);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        // Nothing of that name is queued: the file is out of the queue, as asked.
        return errno == ENOENT || errno == ENOTDIR ? kInstallOk : kInstallNoQueueFolder;
    }
    if (S_ISDIR(st.st_mode) || ::unlink(target.c_str()) != 0)
        return kInstallWriteFailed;
    SyncFolder(queue);
    return kInstallOk;
}

}  // namespace

extern "C" std::int32_t PltInstallFile(const char* user, const char* path) {
    try {
        return Install(user, path);
    } catch (...) {
        return kInstallInternal;
    }
}

extern "C" std::int32_t PltRemoveInstallFile(const char* user, const char* path) {
    try {
        return Remove(user, path);
    } catch (...) {
        return kInstallInternal;
    }
}
