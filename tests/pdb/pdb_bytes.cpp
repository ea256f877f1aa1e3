/*
 * Builds the expected database bytes from literal fields, independently of the builder under test.
 * A test joins one header, then one entry per record, then each record's header and data, and has
 * to work out the offsets itself. Numbers are big-endian throughout.
 */
#include "pdb/pdb_bytes.h"

#include "pdb/song_builder.h"

namespace pdb_test {

using midi_test::Ascii;
using midi_test::Be16;
using midi_test::Be32;
using midi_test::Cat;
using midi_test::Hex;

Bytes NameField(const std::string& bytes) {
    Bytes field(bytes.begin(), bytes.end());
    field.resize(32, 0);
    return field;
}

// The fields add up to 78 bytes, with the dates at 36 and 40 and the record count in the last two.
Bytes HeaderBytes(const std::string& nameBytes, std::uint32_t date, std::uint16_t records) {
    return Cat({NameField(nameBytes),
                Hex("0008"),             // attributes: backup
                Hex("0001"),             // version
                Be32(date), Be32(date),  // created, modified
                Be32(0),                 // last backup
                Be32(0),                 // modification number
                Be32(0), Be32(0),        // application info, sort info
                Ascii("smfr"), Ascii("QRZ7"),
                Be32(0),  // unique id seed
                Be32(0),  // next record list
                Be16(records)});
}

Bytes EntryBytes(std::uint32_t offset, std::uint32_t uniqueId, unsigned char attributes) {
    // The id is stored in three bytes, so the top byte of the four is dropped: 1 becomes 00 00 01.
    Bytes id = Be32(uniqueId);
    return Cat({Be32(offset), {attributes}, Bytes(id.begin() + 1, id.end())});
}

Bytes RecordHeaderBytes(const std::string& nameBytes) {
    return Cat({Ascii("PMrc"),
                {static_cast<unsigned char>(nameBytes.size() + 7), 0x00},
                Bytes(nameBytes.begin(), nameBytes.end()),
                {0x00}});
}

std::string Difference(const Bytes& actual, const Bytes& expected) {
    if (actual == expected)
        return "";
    // If one side is a prefix of the other, this stops at the shorter length.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return "first difference at byte " + std::to_string(at) + " of " +
           std::to_string(actual.size()) + " (expected " + std::to_string(expected.size()) +
           " bytes)";
}

std::uint32_t StoredDate(const Bytes& pdb) {
    return pdb.size() >= 40 ? Be32At(pdb, 36) : 0;
}

}  // namespace pdb_test
