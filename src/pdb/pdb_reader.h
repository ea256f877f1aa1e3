// Reading a handheld database back from its bytes (for the inspect command and for checks).
// Every offset is checked against the file's size: a damaged file gives an error, never a
// read outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdb/pdb_format.h"

namespace pdb {

struct PdbRecord {
    PdbRecordEntry entry;
    std::size_t size = 0;  // up to the next record's offset, or to the end of the file
};

struct PdbFile {
    PdbHeader header;
    std::string name;  // the name field up to its NUL, as stored (Windows-1252)
    std::vector<PdbRecord> records;
};

// Parses the header and the record list; a record's bytes are bytes[offset, offset + size).
// Refused: a record that starts inside the header, inside the record list (but for the one
// record of an empty Big Chunks database, which is its own entry), past the end, before the
// record before it, or where it does (records are in order and never overlap).
std::optional<PdbFile> ParsePdb(const unsigned char* bytes, std::size_t size, std::string* error);
// The same from the first `size` bytes of a file of `fileSize` bytes, which must hold the
// header and the record list: what a caller reads to learn the records without their bytes.
std::optional<PdbFile> ParsePdbIndex(const unsigned char* bytes, std::size_t size,
                                     std::uint64_t fileSize, std::string* error);

// True when the first bytes of a file look like a database header of any kind: at least the
// header's 78 bytes, a NUL in the name field, type and creator of printable characters.
bool LooksLikePdbHeader(const unsigned char* bytes, std::size_t size);
// The same, and the whole record list lies within the bytes.
bool LooksLikePdb(const unsigned char* bytes, std::size_t size);

struct MidiRecordView {
    std::string name;  // as stored (Windows-1252)
    std::size_t dataOffset = 0;
};

// Reads the header of a song record: "PMrc", the data offset, the NUL-terminated name.
std::optional<MidiRecordView> ParseMidiRecord(const unsigned char* record, std::size_t size);

}  // namespace pdb
