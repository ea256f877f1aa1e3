/*
 * Makes the folder, opens a lock file in it and tries for an exclusive flock, all in the
 * constructor, which leaves the outcome in code_. A caller must check Code() before touching the
 * folder, since construction itself does not report failure.
 */
#include "plugins/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "hotsync/install_api.h"
#include "plugins/instaide_paths.h"
#include "plugins/last_failure.h"

namespace instaide {

FolderLock::FolderLock(const std::string& folder) : code_(kInstallOk) {
    if (!MakeFolders(folder)) {
        const int error = errno;
        code_ =
            FailWithError(kInstallNoQueueFolder, "cannot make the folder " + Quoted(folder), error);
        return;
    }
    const std::string file = folder + "/" + kLockFileName;
    // O_NOFOLLOW makes the open fail when the lock file's name is a link.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int error = errno;
        code_ = FailWithError(kInstallWriteFailed, "cannot open " + Quoted(file), error);
        return;
    }
    int locked;
    while ((locked = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0 || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
        return;  // held, or no flock here: unlocked, as before
    const int error = errno;
    // The descriptor stays open after a failed lock too, and the destructor closes it.
    code_ =
        error == EWOULDBLOCK
            ? Fail(kInstallFolderBusy, "another install into " + Quoted(folder) + " is under way")
            : FailWithError(kInstallWriteFailed, "cannot lock " + Quoted(file), error);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace instaide
