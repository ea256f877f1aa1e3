// Handheld databases written field by field, for tests and benchmarks: a database of records
// given as (name, MIDI bytes), and the header, record entry and record header as the build
// writes them (the format is described in pdb/pdb_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// A database written field by field: records of (name, MIDI bytes) one after another.
Bytes Database(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& records,
               const char* type = "smfr");

}  // namespace pdb_test
