/*
 * Converts database headers and record entries between structs and their big-endian bytes, and
 * Palm times to and from Unix times. Encoding places header fields by offset while decoding reads
 * them in sequence, so a layout change must be made in both.
 */
#include "pdb/pdb_format.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_cursor.h"
#include "platform/byte_order.h"

namespace pdb {

PdbHeaderBytes EncodePdbHeader(const PdbHeader& header) {
    PdbHeaderBytes out{};
    unsigned char* p = out.data();
    std::memcpy(p, header.name, kPdbNameFieldSize);
    PutBigEndian(header.attributes, p + kPdbAttributesOffset, 2);
    PutBigEndian(header.version, p + 34, 2);
    PutBigEndian(header.creationDate, p + kPdbCreationDateOffset, 4);
    PutBigEndian(header.modificationDate, p + kPdbModificationDateOffset, 4);
    PutBigEndian(header.lastBackupDate, p + 44, 4);
    PutBigEndian(header.modificationNumber, p + 48, 4);
    PutBigEndian(header.appInfoOffset, p + 52, 4);
    PutBigEndian(header.sortInfoOffset, p + 56, 4);
    std::memcpy(p + kPdbTypeOffset, header.type, 4);
    std::memcpy(p + kPdbCreatorOffset, header.creator, 4);
    PutBigEndian(header.uniqueIdSeed, p + 68, 4);
    PutBigEndian(header.nextRecordList, p + kPdbNextRecordListOffset, 4);
    PutBigEndian(header.numRecords, p + kPdbRecordCountOffset, 2);
    return out;
}

// Eight bytes: offset in four, attributes in one, unique id in three. An id of 0x515200 is stored
// as 51 52 00, and an id needing more than 24 bits does not fit.
PdbRecordEntryBytes EncodePdbRecordEntry(const PdbRecordEntry& entry) {
    PdbRecordEntryBytes out{};
    PutBigEndian(entry.offset, out.data(), 4);
    out[4] = entry.attributes;
    PutBigEndian(entry.uniqueId, out.data() + 5, 3);
    return out;
}

PdbHeader DecodePdbHeader(const unsigned char* p) {
    // The fields in their order in the file; the cursor holds them all, so no read fails.
    platform::ByteCursor in(p, kPdbHeaderSize);
    // Each call moves the cursor on, so the order of the reads below is the layout. The widths add
    // up to 78 bytes, from the 32-byte name to the two-byte record count.
    auto field = [&in](int width) { return *in.BigEndian(width); };
    PdbHeader h;
    std::memcpy(h.name, in.Bytes(kPdbNameFieldSize)->data(), kPdbNameFieldSize);
    h.attributes = static_cast<std::uint16_t>(field(2));
    h.version = static_cast<std::uint16_t>(field(2));
    h.creationDate = field(4);
    h.modificationDate = field(4);
    h.lastBackupDate = field(4);
    h.modificationNumber = field(4);
    h.appInfoOffset = field(4);
    h.sortInfoOffset = field(4);
    std::memcpy(h.type, in.Bytes(4)->data(), 4);
    std::memcpy(h.creator, in.Bytes(4)->data(), 4);
    h.uniqueIdSeed = field(4);
    h.nextRecordList = field(4);
    h.numRecords = static_cast<std::uint16_t>(field(2));
    return h;
}

PdbRecordEntry DecodePdbRecordEntry(const unsigned char* p) {
    platform::ByteCursor in(p, kPdbRecordEntrySize);
    PdbRecordEntry e;
    e.offset = *in.BigEndian(4);
    e.attributes = *in.Byte();
    e.uniqueId = *in.BigEndian(3);
    return e;
}

// A name over the limit is cut without notice, so callers check its length first, as MakePdbAt
// does through DatabaseNameBytes. Fields not set here keep the defaults of PdbHeader.
PdbHeader MakeSongPdbHeader(std::string_view nameBytes, std::uint32_t palmTime,
                            std::uint16_t records) {
    PdbHeader h;
    std::size_t n = std::min<std::size_t>(nameBytes.size(), kPdbMaxNameLength);
    std::memcpy(h.name, nameBytes.data(), n);
    h.creationDate = palmTime;
    h.modificationDate = palmTime;
    h.numRecords = records;
    return h;
}

std::uint32_t ToPalmTime(std::time_t unixTime) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(unixTime) + kPalmEpochOffset);
}

// The subtraction is done in signed 64 bits so that a Palm time before 1970 becomes a negative
// Unix time instead of wrapping to a huge one.
std::time_t FromPalmTime(std::uint32_t palmTime) {
    return static_cast<std::time_t>(static_cast<std::int64_t>(palmTime) - kPalmEpochOffset);
}

std::uint32_t PalmTimeNow() {
    return ToPalmTime(std::time(nullptr));
}

// The shift rounds down to whole units of 1048576 bytes, so a limit of 2621440 would read "2 MB".
std::string DatabaseSizeLimitText() {
    return std::to_string(kMaxDatabaseFileSize >> 20) + " MB";
}

}  // namespace pdb
