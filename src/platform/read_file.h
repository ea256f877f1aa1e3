// Reading a whole file into memory, bounded: only a regular file is read (a FIFO or a device
// is refused without waiting on it), and never more than a limit the caller chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FileRead {
    Read,
    CannotOpen,  // missing, not permitted, or not a regular file (a folder, a FIFO, a device)
    CannotRead,  // opened, but reading failed
    TooLarge,    // more bytes than the limit
};

struct FileBytes {
    FileRead result = FileRead::CannotOpen;
    std::vector<unsigned char> bytes;  // the whole file when read; otherwise empty
    // The file's size: the bytes read, or for one too large its size when opened (at least
    // one more than the limit when it grew past it).
    std::uint64_t size = 0;
    int error = 0;  // the system's reason (an errno) when it could not be opened or read
    // For a path that is there but is no regular file, what it is instead: "a folder", "a FIFO,
    // not a file" (see OpenRegularFile); otherwise empty.
    std::string notAFile;
};

// Why a file could not be opened or read (CannotOpen, CannotRead), in the words every reader
// uses: "it is a FIFO, not a file", "it is a folder", "it cannot be opened (No such file or
// directory)", "it cannot be read (Input/output error)". Empty for the other results.
std::string WhyNotRead(const FileBytes& file);

// Reads the file at `path` whole, at most `limit` bytes. A file that grows while it is read is
// read to one byte past the limit and no further.
FileBytes ReadFileBytes(const std::string& path, std::size_t limit);

// Reads the first `count` bytes of the file at `path` (all of it when it is shorter), for a
// look at its header; `size` is then the size of the whole file. Never TooLarge.
FileBytes ReadFileHead(const std::string& path, std::size_t count);

// A regular file opened for reads of its parts, for a reader that takes a large file a range at
// a time instead of whole.
class FileRanges {
  public:
    // Opens the regular file at `path` (see OpenRegularFile); nothing when it cannot be, and
    // then *failure says why, as ReadFileBytes would (CannotOpen).
    static std::optional<FileRanges> Open(const std::string& path, FileBytes* failure);
    FileRanges(FileRanges&& other) noexcept;
    FileRanges& operator=(FileRanges&&) = delete;
    FileRanges(const FileRanges&) = delete;
    ~FileRanges();

    std::uint64_t Size() const { return size_; }  // when it was opened
    // Reads up to `count` bytes at `offset` into `into`; how many were read: fewer where the
    // file ends, or where reading fails (errno then says why).
    std::size_t ReadAt(std::uint64_t offset, unsigned char* into, std::size_t count) const;

  private:
    FileRanges(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace platform
