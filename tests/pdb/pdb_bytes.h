// Expected database bytes written out field by field, and the dates a test cannot know.
#pragma once

#include <cstdint>
#include <string>

#include "support/midi_builder.h"

namespace pdb_test {

using midi_test::Bytes;

// The 32-byte name field: the bytes, then zeros.
Bytes NameField(const std::string& bytes);
// A header as the builder writes it, with both dates `date` and `records` records.
Bytes HeaderBytes(const std::string& nameBytes, std::uint32_t date, std::uint16_t records);
Bytes EntryBytes(std::uint32_t offset, std::uint32_t uniqueId, unsigned char attributes = 0x40);
// "PMrc", the data offset, 0, the name and its NUL.
Bytes RecordHeaderBytes(const std::string& nameBytes);

// "" when equal, else where the first difference lies (for large files).
std::string Difference(const Bytes& actual, const Bytes& expected);

// The creation date stored in a database file (bytes 36..39).
std::uint32_t StoredDate(const Bytes& pdb);

}  // namespace pdb_test
