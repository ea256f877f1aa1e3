/*
 * Reads regular files whole, by their head, or a range at a time. Each entry point first goes
 * through OpenRegularFile, which yields the descriptor, the file's stat data and, for something
 * else at the path, what it is. The whole-file and head readers close the descriptor before
 * returning and report through FileBytes; FileRanges keeps it open for its own lifetime.
 * WhyNotRead turns a failed FileBytes into words, so its errno has to be captured before later
 * calls change it.
 */
#include "platform/read_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/error_text.h"
#include "platform/fs.h"

namespace platform {
namespace {

// The result starts fresh, so bytes read before a failure are dropped and the size stays 0.
FileBytes Failed(FileRead result, int error, std::string notAFile = {}) {
    FileBytes file;
    file.result = result;
    file.error = error;
    file.notAFile = std::move(notAFile);
    return file;
}

// Reads from `fd` into bytes [*got, capacity) of `into` until they are full or the file ends;
// false on a read error (errno says why).
bool ReadInto(int fd, unsigned char* into, std::size_t capacity, std::size_t* got) {
    // *got carries over between calls, so a caller can enlarge the buffer and go on where the last
    // call stopped. Short reads and EINTR only lead to another turn.
    while (*got < capacity) {
        const ssize_t n = ::read(fd, into + *got, capacity - *got);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor closed when it goes, its reason for failing left in errno.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        // close may set errno itself, which would hide the reason a caller is about to look at.
        const int error = errno;
        ::close(fd_);
        errno = error;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

  private:
    const int fd_;
};

}  // namespace

FileBytes ReadFileBytes(const std::string& path, std::size_t limit) {
    struct stat st;
    std::string notAFile;
    const int fd = OpenRegularFile(path, &st, &notAFile);
    if (fd < 0)
        return Failed(FileRead::CannotOpen, errno, std::move(notAFile));
    const Descriptor closed(fd);
    const auto statSize = static_cast<std::uint64_t>(st.st_size);
    FileBytes file;
    // Refused on the size alone, before any memory is taken for the bytes.
    if (statSize > limit) {
        file.result = FileRead::TooLarge;
        file.size = statSize;
        return file;
    }
    // The size is where reading is expected to end; a byte of room past it lets the read that
    // finds the end also find that the file grew meanwhile, which is read on to one byte past
    // the limit.
    std::vector<unsigned char>& bytes = file.bytes;
    std::size_t got = 0;
    std::size_t capacity = static_cast<std::size_t>(statSize) + 1;
    for (;;) {
        bytes.resize(capacity);
        if (!ReadInto(fd, bytes.data(), capacity, &got))
            return Failed(FileRead::CannotRead, errno);
        // Room left over means the end was found; a full buffer larger than the limit means the
        // file is too large. Otherwise it grew, and the buffer grows too: with limit 10000 and
        // size 100, the capacity goes 101, 4197, 8293, 10001.
        if (got < capacity || capacity > limit)
            break;
        capacity = std::min(limit + 1, capacity + std::max<std::size_t>(capacity / 2, 4096));
    }
    bytes.resize(got);
    if (got > limit) {
        file.result = FileRead::TooLarge;
        file.size = std::max<std::uint64_t>(statSize, got);
        bytes.clear();
    } else {
        file.result = FileRead::Read;
        file.size = got;
    }
    return file;
}

FileBytes ReadFileHead(const std::string& path, std::size_t count) {
    struct stat st;
    std::string notAFile;
    const int fd = OpenRegularFile(path, &st, &notAFile);
    if (fd < 0)
        return Failed(FileRead::CannotOpen, errno, std::move(notAFile));
    const Descriptor closed(fd);
    FileBytes file;
    std::size_t got = 0;
    file.bytes.resize(count);
    if (!ReadInto(fd, file.bytes.data(), count, &got))
        return Failed(FileRead::CannotRead, errno);
    file.bytes.resize(got);
    file.result = FileRead::Read;
    // The size at opening, not the count read: a 5000-byte file with count 16 gives 16 bytes and
    // size 5000.
    file.size = static_cast<std::uint64_t>(st.st_size);
    return file;
}

std::optional<FileRanges> FileRanges::Open(const std::string& path, FileBytes* failure) {
    struct stat st;
    std::string notAFile;
    const int fd = OpenRegularFile(path, &st, &notAFile);
    if (fd < 0) {
        *failure = Failed(FileRead::CannotOpen, errno, std::move(notAFile));
        return std::nullopt;
    }
    // The descriptor now belongs to the returned object, whose destructor closes it.
    return FileRanges(fd, static_cast<std::uint64_t>(st.st_size));
}

// The source is left with -1, so only one of the two objects closes the descriptor.
FileRanges::FileRanges(FileRanges&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

FileRanges::~FileRanges() {
    if (fd_ >= 0)
        ::close(fd_);
}

// pread takes its own offset and leaves the descriptor's position alone, so calls may come in any
// order.
std::size_t FileRanges::ReadAt(std::uint64_t offset, unsigned char* into, std::size_t count) const {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::string WhyNotRead(const FileBytes& file) {
    switch (file.result) {
        case FileRead::CannotOpen:
            // What the path is instead goes before the errno text, which would say less.
            if (!file.notAFile.empty())
                return "it is " + file.notAFile;
            return "it cannot be opened (" + ErrorText(file.error) + ")";
        case FileRead::CannotRead:
            return "it cannot be read (" + ErrorText(file.error) + ")";
        case FileRead::Read:
        case FileRead::TooLarge:
            break;
    }
    return {};
}

}  // namespace platform
