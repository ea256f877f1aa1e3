// A database's bytes as a reader takes them, one range at a time: from memory, or from its file
// as they are asked for, so that a large database is never held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdb/pdb_reader.h"
#include "platform/read_file.h"

namespace pdb {

class DatabaseBytes {
  public:
    // Bytes in memory, which must outlive this.
    explicit DatabaseBytes(std::span<const unsigned char> bytes);
    // The database file at `path`; nothing, with the reason in *error ("it is larger than 512
    // MB", "it cannot be opened (...)"), when it cannot be opened or is larger than
    // kMaxDatabaseFileSize (which the build never writes).
    static std::optional<DatabaseBytes> OpenFile(const std::string& path, std::string* error);

    // The size of the database (of its file when it was opened).
    std::uint64_t Size() const { return size_; }
    // The bytes [offset, offset + count), or fewer: those before the end of the database, and
    // of a file only those that could be read. They stay valid until the next Read. A read of
    // a file takes the bytes after them with it, unless `ahead` is No: a pass over the records'
    // headers alone would otherwise read every record whole.
    enum class Ahead { Yes, No };
    std::span<const unsigned char> Read(std::uint64_t offset, std::size_t count,
                                        Ahead ahead = Ahead::Yes);
    // The system's reason (an errno) of the first read of the file that failed; 0 while none
    // did (a file cut short is no failure: its reads are only shorter).
    int ReadError() const { return readError_; }

  private:
    explicit DatabaseBytes(platform::FileRanges file);

    std::span<const unsigned char> memory_;
    std::optional<platform::FileRanges> file_;
    std::vector<unsigned char> buffer_;  // what was read last from the file,
    std::uint64_t bufferOffset_ = 0;     // from here
    std::uint64_t size_ = 0;
    int readError_ = 0;
};

// The header and record list of the database in `bytes`, read without its records; nothing,
// with the reason in *error, when they are not whole (ParsePdbIndex).
std::optional<PdbFile> ReadPdbIndex(DatabaseBytes& bytes, std::string* error);

}  // namespace pdb
