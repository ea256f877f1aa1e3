// The handheld database container and the song records inside it.
//
// Every multi-byte number is big-endian. A database file is a header, the record list, and the
// records one after another with no gap.
//
// PdbHeader, 78 bytes at offset 0:
//   off  width  field                     value written
//     0   32    database name             Windows-1252, NUL-terminated, rest zero
//    32    2    attributes                0x0008 (backup)
//    34    2    version                   1
//    36    4    creation date             seconds since 1904-01-01 00:00
//    40    4    modification date         same as the creation date
//    44    4    last backup date          0
//    48    4    modification number       0
//    52    4    application info offset   0 (none)
//    56    4    sort info offset          0 (none)
//    60    4    type                      "smfr"
//    64    4    creator                   "QRZ7"
//    68    4    unique id seed            0
//    72    4    next record list          0
//    76    2    number of records         n
//
// PdbRecordEntry, 8 bytes each, n of them from offset 78:
//   off  width  field
//     0    4    offset of the record's data from the start of the file
//     4    1    record attributes         0x40 (dirty, category 0)
//     5    3    unique id                 the record's index
// Record 0 starts at 78 + 8n; a record's length is up to the next record's offset, the last
// one's up to the end of the file. One exception: the one record of the Big Chunks database
// of a Book without split songs is its own entry, starting at 78, and holds 10 bytes, the
// entry and 2 zero bytes after it (see WriteEmptyBigChunksPdb in makepdb.h).
//
// MidiRecord, the content of every record:
//   off  width  field
//     0    4    signature                 "PMrc"
//     4    1    data offset               name length + 7
//     5    1    reserved                  0
//     6  len+1  record name               Windows-1252, NUL-terminated
//   len+7 rest  the MIDI bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pdb {

inline constexpr int kPdbHeaderSize = 78;
inline constexpr int kPdbNameFieldSize = 32;
// The name field keeps one byte for its NUL.
inline constexpr int kPdbMaxNameLength = kPdbNameFieldSize - 1;
inline constexpr int kPdbRecordEntrySize = 8;
inline constexpr int kPdbRecordListOffset = kPdbHeaderSize;
// Offsets of the header fields that are reached by name as well as through the header: the
// encoder and decoder use them, the reader checks the type and creator, tests patch fields.
inline constexpr int kPdbAttributesOffset = 32;
inline constexpr int kPdbCreationDateOffset = 36;
inline constexpr int kPdbModificationDateOffset = 40;
inline constexpr int kPdbTypeOffset = 60;
inline constexpr int kPdbCreatorOffset = 64;
inline constexpr int kPdbNextRecordListOffset = 72;
inline constexpr int kPdbRecordCountOffset = 76;

inline constexpr std::uint16_t kPdbAttrBackup = 0x0008;
inline constexpr std::uint16_t kPdbVersion = 1;
inline constexpr char kPdbType[4] = {'s', 'm', 'f', 'r'};
inline constexpr char kPdbCreator[4] = {'Q', 'R', 'Z', '7'};
inline constexpr std::uint8_t kRecordAttrDirty = 0x40;

// The handheld counts time from 1904-01-01; Unix from 1970-01-01, 2082844800 seconds later.
inline constexpr std::int64_t kPalmEpochOffset = 2082844800;

inline constexpr char kMidiRecordSignature[4] = {'P', 'M', 'r', 'c'};
// Signature, data offset and reserved byte; the name and its NUL follow.
inline constexpr int kMidiRecordFixedSize = 6;
// The data offset is one byte, so a name is at most 255 - 7 bytes; the program keeps record
// names to the 15 bytes the handheld's name slots hold.
inline constexpr int kMaxRecordNameLength = 15;

// The largest database file the program builds or reads, far more than a handheld holds: the
// build refuses a Book that needs a larger one, and a larger file is refused unread.
inline constexpr std::size_t kMaxDatabaseFileSize = std::size_t{512} << 20;
// The limit as messages give it: "512 MB".
std::string DatabaseSizeLimitText();

struct PdbHeader {
    char name[kPdbNameFieldSize] = {};
    std::uint16_t attributes = kPdbAttrBackup;
    std::uint16_t version = kPdbVersion;
    std::uint32_t creationDate = 0;
    std::uint32_t modificationDate = 0;
    std::uint32_t lastBackupDate = 0;
    std::uint32_t modificationNumber = 0;
    std::uint32_t appInfoOffset = 0;
    std::uint32_t sortInfoOffset = 0;
    char type[4] = {kPdbType[0], kPdbType[1], kPdbType[2], kPdbType[3]};
    char creator[4] = {kPdbCreator[0], kPdbCreator[1], kPdbCreator[2], kPdbCreator[3]};
    std::uint32_t uniqueIdSeed = 0;
    std::uint32_t nextRecordList = 0;
    std::uint16_t numRecords = 0;
};

struct PdbRecordEntry {
    std::uint32_t offset = 0;
    std::uint8_t attributes = kRecordAttrDirty;
    std::uint32_t uniqueId = 0;  // 24 bits on disk
};

using PdbHeaderBytes = std::array<unsigned char, kPdbHeaderSize>;
using PdbRecordEntryBytes = std::array<unsigned char, kPdbRecordEntrySize>;

// The structures as they lie in the file.
PdbHeaderBytes EncodePdbHeader(const PdbHeader& header);
PdbRecordEntryBytes EncodePdbRecordEntry(const PdbRecordEntry& entry);
PdbHeader DecodePdbHeader(const unsigned char* bytes);            // kPdbHeaderSize bytes
PdbRecordEntry DecodePdbRecordEntry(const unsigned char* bytes);  // kPdbRecordEntrySize bytes

// A header of the program's databases: `nameBytes` (already in the handheld's character set
// and at most kPdbMaxNameLength bytes), both dates `palmTime`, `records` records.
PdbHeader MakeSongPdbHeader(std::string_view nameBytes, std::uint32_t palmTime,
                            std::uint16_t records);

// Seconds since the handheld's epoch (kept in 32 bits as the format does).
std::uint32_t ToPalmTime(std::time_t unixTime);
std::time_t FromPalmTime(std::uint32_t palmTime);
std::uint32_t PalmTimeNow();

}  // namespace pdb
