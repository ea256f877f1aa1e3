// One writer at a time for the files of a folder that are read, changed and written back (the
// settings, the sync tools' configuration): an exclusive advisory lock held for the object's
// life, so that two programs writing at once take turns and each rewrite starts from the
// other's result. The lock is on the folder, which stays while its files are replaced by every
// write: a lock on a file would be on the one a waiting writer opened, gone by the time it
// holds it.
#pragma once

#include <string>

namespace platform {

class FolderLock {
  public:
    // Waits for the lock on `folder`. A file system without locks still lets the write go
    // ahead, as it did before locks.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False, errno saying why, when the folder cannot be opened or locked.
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace platform
