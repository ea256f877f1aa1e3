#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "hotsync/install_api.h"
#include "instaide_paths.h"
#include "last_failure.h"

namespace instaide {
namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(10);

}  // namespace

FolderLock::FolderLock(const std::string& folder) : code_(kInstallOk) {
    if (!MakeFolders(folder)) {
        const int error = errno;
        code_ =
            FailWithError(kInstallNoQueueFolder, "cannot make the folder " + Quoted(folder), error);
        return;
    }
    const std::string file = folder + "/" + kLockFileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int error = errno;
        code_ = FailWithError(kInstallWriteFailed, "cannot open " + Quoted(file), error);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kFolderLockWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            return;  // no flock here: unlocked, as before
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            code_ = FailWithError(kInstallWriteFailed, "cannot lock " + Quoted(file), error);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            code_ =
                Fail(kInstallListBusy, "another install into " + Quoted(folder) + " is under way");
            return;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);  // the lock goes with the descriptor
}

}  // namespace instaide
