/*
 * Reads a database's header and record list into a PdbFile, and finds the name and data inside a
 * single song record. ParsePdb passes a whole file on to ParsePdbIndex, which needs only the front
 * of it and takes the last record's end from `fileSize`. The first bad offset ends the parse with
 * a message in `error`, which may be null.
 */
#include "pdb/pdb_reader.h"

#include <cstring>

namespace pdb {

namespace {

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// Bytes from 0x80 up fail either way: as negative values where char is signed, as values above
// 0x7E where it is not.
bool Printable(const char* p, int n) {
    for (int i = 0; i < n; ++i) {
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    }
    return true;
}

}  // namespace

std::optional<PdbFile> ParsePdb(const unsigned char* bytes, std::size_t size, std::string* error) {
    return ParsePdbIndex(bytes, size, size, error);
}

std::optional<PdbFile> ParsePdbIndex(const unsigned char* bytes, std::size_t size,
                                     std::uint64_t fileSize, std::string* error) {
    if (fileSize < static_cast<std::size_t>(kPdbHeaderSize) ||
        size < static_cast<std::size_t>(kPdbHeaderSize)) {
        Fail(error, "shorter than a database header (" + std::to_string(fileSize) + " of " +
                        std::to_string(kPdbHeaderSize) + " bytes)");
        return std::nullopt;
    }
    PdbFile file;
    file.header = DecodePdbHeader(bytes);
    const char* nameEnd =
        static_cast<const char*>(std::memchr(file.header.name, '\0', kPdbNameFieldSize));
    if (!nameEnd) {
        Fail(error, "the database name has no NUL");
        return std::nullopt;
    }
    file.name.assign(file.header.name, static_cast<std::size_t>(nameEnd - file.header.name));
    std::size_t count = file.header.numRecords;
    // Two records give 78 + 2 * 8 = 94. The count has 16 bits, so this cannot overflow.
    std::size_t listEnd = kPdbRecordListOffset + count * kPdbRecordEntrySize;
    if (listEnd > fileSize || listEnd > size) {
        Fail(error, "the record list of " + std::to_string(count) + " entries ends at " +
                        std::to_string(listEnd) + ", past the end of the file (" +
                        std::to_string(fileSize) + " bytes)");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PdbRecord record;
        record.entry = DecodePdbRecordEntry(bytes + kPdbRecordListOffset + i * kPdbRecordEntrySize);
        const std::uint32_t offset = record.entry.offset;
        const std::string where =
            "record " + std::to_string(i) + " starts at " + std::to_string(offset);
        // Tested against `fileSize`, not `size`: a record may lie beyond the bytes given. An
        // offset equal to `fileSize` passes and makes an empty last record.
        if (offset > fileSize) {
            Fail(error, where + ", past the end of the file");
            return std::nullopt;
        }
        if (offset < static_cast<std::uint32_t>(kPdbHeaderSize)) {
            Fail(error, where + ", inside the database header (" + std::to_string(kPdbHeaderSize) +
                            " bytes)");
            return std::nullopt;
        }
        // The one record of an empty Big Chunks database is its own entry of the list; any
        // other record overlaps the list when it starts inside it.
        const bool ownEntry = count == 1 && offset == kPdbRecordListOffset;
        // With one record the list ends at 86: offset 78 passes, 80 is refused.
        if (offset < listEnd && !ownEntry) {
            Fail(error, where + ", inside the record list (which ends at " +
                            std::to_string(listEnd) + ")");
            return std::nullopt;
        }
        // Offsets must rise strictly, or the subtraction that gives the sizes below could wrap.
        if (i > 0 && offset < file.records.back().entry.offset) {
            Fail(error,
                 "record " + std::to_string(i) + " starts before record " + std::to_string(i - 1));
            return std::nullopt;
        }
        if (i > 0 && offset == file.records.back().entry.offset) {
            Fail(error, "record " + std::to_string(i) + " starts where record " +
                            std::to_string(i - 1) + " does: the two overlap");
            return std::nullopt;
        }
        file.records.push_back(record);
    }
    // Sizes take a second pass because a record ends where the next one starts: offsets 94 and 200
    // in a file of 250 bytes give 106 and 50.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t end = i + 1 < count ? file.records[i + 1].entry.offset : fileSize;
        file.records[i].size = static_cast<std::size_t>(end - file.records[i].entry.offset);
    }
    return file;
}

bool LooksLikePdbHeader(const unsigned char* bytes, std::size_t size) {
    if (size < static_cast<std::size_t>(kPdbHeaderSize))
        return false;
    if (!std::memchr(bytes, '\0', kPdbNameFieldSize))
        return false;
    const char* p = reinterpret_cast<const char*>(bytes);
    return Printable(p + kPdbTypeOffset, 4) && Printable(p + kPdbCreatorOffset, 4);
}

bool LooksLikePdb(const unsigned char* bytes, std::size_t size) {
    return LooksLikePdbHeader(bytes, size) && ParsePdb(bytes, size, nullptr).has_value();
}

std::optional<MidiRecordView> ParseMidiRecord(const unsigned char* record, std::size_t size) {
    // The shortest record has the six fixed bytes and the NUL of an empty name.
    if (size < static_cast<std::size_t>(kMidiRecordFixedSize) + 1)
        return std::nullopt;
    if (std::memcmp(record, kMidiRecordSignature, 4) != 0)
        return std::nullopt;
    MidiRecordView view;
    view.dataOffset = record[4];
    // A data offset equal to `size` passes and leaves no MIDI bytes. One below 7 has no room for
    // the NUL, and below 6 the length passed to memchr would wrap.
    if (view.dataOffset > size || view.dataOffset < kMidiRecordFixedSize + 1u)
        return std::nullopt;
    const unsigned char* name = record + kMidiRecordFixedSize;
    // The search stops at the data offset, so a name cannot run on into the MIDI bytes: for "Jazz"
    // the offset is 11 and five bytes are searched.
    const void* nul = std::memchr(name, '\0', view.dataOffset - kMidiRecordFixedSize);
    if (!nul)
        return std::nullopt;
    view.name.assign(reinterpret_cast<const char*>(name),
                     static_cast<const unsigned char*>(nul) - name);
    return view;
}

}  // namespace pdb
