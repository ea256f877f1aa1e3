// Our own lock over one queue (the copies folder of a J-Pilot home, a queue user's folder), so
// that two installs into it (two windows, the window and the tool, two threads of one program)
// go one after the other: each writes its copies, changes the list and cleans up as if alone,
// and what one of them finds half-made is a leftover of an install that was cut short, never
// the work of another one under way.
//
// The lock is an flock on the file ".sorvane-lock" in the folder: flock excludes every other
// open file, in this process too, and it goes with the process however that ends. Where the
// file system has no flock the folder goes unlocked, as it did before. (The program's own
// platform::FolderLock is not used for the reason file_copy.h gives: the install libraries
// depend on nothing but the C and C++ libraries.) It is tried without waiting: a library call
// must not hang its caller, which waits for the other install, with a way to cancel, by calling
// again (kInstallFolderBusy).
#pragma once

#include <cstdint>
#include <string>

namespace instaide {

inline constexpr const char* kLockFileName = ".sorvane-lock";

class FolderLock {
  public:
    // Makes `folder` (and the folders above it) when missing, then locks it unless another
    // install holds it.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // kInstallOk while held; kInstallNoQueueFolder (the folder cannot be made),
    // kInstallWriteFailed (no lock file) or kInstallFolderBusy (another install holds it), with
    // the failure recorded.
    std::int32_t Code() const { return code_; }

  private:
    int fd_ = -1;
    std::int32_t code_;
};

}  // namespace instaide
