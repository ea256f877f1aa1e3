#include "pdb/database_bytes.h"

#include <algorithm>
#include <utility>

#include "pdb/pdb_format.h"

DatabaseBytes::DatabaseBytes(std::span<const unsigned char> bytes)
    : memory_(bytes), size_(bytes.size()) {}

DatabaseBytes::DatabaseBytes(platform::FileRanges file)
    : file_(std::move(file)), size_(file_->Size()) {}

std::optional<DatabaseBytes> DatabaseBytes::OpenFile(const std::string& path, std::string* error) {
    platform::FileBytes failure;
    std::optional<platform::FileRanges> file = platform::FileRanges::Open(path, &failure);
    if (!file) {
        *error = platform::WhyNotRead(failure);
        return std::nullopt;
    }
    if (file->Size() > kMaxDatabaseFileSize) {
        *error = "it is larger than " + DatabaseSizeLimitText();
        return std::nullopt;
    }
    return DatabaseBytes(std::move(*file));
}

std::span<const unsigned char> DatabaseBytes::Read(std::uint64_t offset, std::size_t count) {
    if (offset >= size_)
        return {};
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (!file_)
        return memory_.subspan(static_cast<std::size_t>(offset), wanted);
    buffer_.resize(wanted);
    buffer_.resize(file_->ReadAt(offset, buffer_.data(), wanted));
    return buffer_;
}
