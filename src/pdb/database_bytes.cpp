#include "pdb/database_bytes.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "pdb/pdb_format.h"

namespace pdb {

namespace {

// How much a read from a file takes at the least.
constexpr std::size_t kReadAhead = std::size_t{64} << 10;

}  // namespace

DatabaseBytes::DatabaseBytes(std::span<const unsigned char> bytes)
    : memory_(bytes), size_(bytes.size()) {}

DatabaseBytes::DatabaseBytes(platform::FileRanges file)
    : file_(std::move(file)), size_(file_->Size()) {}

std::optional<DatabaseBytes> DatabaseBytes::OpenFile(const std::string& path, std::string* error) {
    platform::FileBytes failure;
    std::optional<platform::FileRanges> file = platform::FileRanges::Open(path, &failure);
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!file)
        return fail(platform::WhyNotRead(failure));
    if (file->Size() > kMaxDatabaseFileSize)
        return fail("it is larger than " + DatabaseSizeLimitText());
    return DatabaseBytes(std::move(*file));
}

std::span<const unsigned char> DatabaseBytes::Read(std::uint64_t offset, std::size_t count,
                                                   Ahead ahead) {
    if (offset >= size_)
        return {};
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (!file_)
        return memory_.subspan(static_cast<std::size_t>(offset), wanted);
    // Records are mostly read one after another: a read takes the next ones with it, so that
    // small records cost no read of their own.
    if (offset < bufferOffset_ || offset + wanted > bufferOffset_ + buffer_.size()) {
        const auto taken =
            ahead == Ahead::Yes
                ? static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, size_ - offset))
                : wanted;
        buffer_.resize(std::max(wanted, taken));
        // A read stops short at the end of the file or at an error, which leaves errno set.
        errno = 0;
        const std::size_t got = file_->ReadAt(offset, buffer_.data(), buffer_.size());
        if (got < buffer_.size() && errno != 0 && errno != EINTR && readError_ == 0)
            readError_ = errno;
        buffer_.resize(got);
        bufferOffset_ = offset;
    }
    const std::size_t at = static_cast<std::size_t>(offset - bufferOffset_);
    return std::span<const unsigned char>(buffer_).subspan(
        at, std::min(wanted, buffer_.size() - std::min(at, buffer_.size())));
}

std::optional<PdbFile> ReadPdbIndex(DatabaseBytes& bytes, std::string* error) {
    const std::span<const unsigned char> head = bytes.Read(0, kPdbHeaderSize);
    std::size_t listEnd = head.size();
    if (head.size() == static_cast<std::size_t>(kPdbHeaderSize)) {
        listEnd = kPdbRecordListOffset +
                  std::size_t{DecodePdbHeader(head.data()).numRecords} * kPdbRecordEntrySize;
    }
    const std::span<const unsigned char> index = bytes.Read(0, listEnd);
    return ParsePdbIndex(index.data(), index.size(), bytes.Size(), error);
}

}  // namespace pdb
