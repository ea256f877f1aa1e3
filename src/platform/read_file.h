// Reading a whole file into memory, bounded: only a regular file is read (a FIFO or a device
// is refused without waiting on it), and never more than a limit the caller chooses.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace platform
