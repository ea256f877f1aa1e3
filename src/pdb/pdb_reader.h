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
std::optional<PdbFile> ParsePdb(const unsigned char* bytes, std::size_t size, std::string* error);

// True when the bytes look like a database of any kind: long enough for the header and record
// list, a NUL in the name field, and type and creator of printable characters.
bool LooksLikePdb(const unsigned char* bytes, std::size_t size);

struct MidiRecordView {
    std::string name;  // as stored (Windows-1252)
    std::size_t dataOffset = 0;
};

// Reads the header of a song record: "PMrc", the data offset, the NUL-terminated name.
std::optional<MidiRecordView> ParseMidiRecord(const unsigned char* record, std::size_t size);
