/*
 * Builds database bytes in memory, field by field. Database writes the header, one entry per
 * record, then the records, and takes each entry's offset from the data gathered so far. The
 * smaller builders also work alone.
 */
#include "support/pdb_builder.h"

#include <algorithm>

#include "pdb/pdb_format.h"

namespace pdb_test {

using midi_test::Append;
using midi_test::Ascii;
using midi_test::Be16;
using midi_test::Be32;
using midi_test::Cat;
using midi_test::Hex;

Bytes NameField(const std::string& bytes) {
    Bytes field(bytes.begin(), bytes.end());
    // Cuts a longer name as well as padding a short one, so a name that fills the field has no
    // terminating zero.
    field.resize(pdb::kPdbNameFieldSize, 0);
    return field;
}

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
    Bytes id = Be32(uniqueId);
    // Leaves out the top byte of the big-endian id: 0x00000102 becomes 00 01 02.
    return Cat({Be32(offset), {attributes}, Bytes(id.begin() + 1, id.end())});
}

Bytes RecordHeaderBytes(const std::string& nameBytes) {
    // The MIDI bytes start after 4 + 2 + name + 1 bytes, so "Song" gives 11. Names up to 248 bytes
    // fit this one-byte offset.
    return Cat({Ascii("PMrc"),
                {static_cast<unsigned char>(nameBytes.size() + 7), 0x00},
                Bytes(nameBytes.begin(), nameBytes.end()),
                {0x00}});
}

Bytes Database(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& records,
               const char* type) {
    Bytes header = HeaderBytes(name, 0, static_cast<std::uint16_t>(records.size()));
    std::copy(type, type + 4, header.begin() + pdb::kPdbTypeOffset);
    Bytes list;
    Bytes data;
    std::uint32_t offset = pdb::kPdbHeaderSize + pdb::kPdbRecordEntrySize * records.size();
    for (std::size_t j = 0; j < records.size(); ++j) {
        // The size is read before this record is appended: a first record of 20 bytes puts the
        // second 20 bytes after it.
        Append(list, EntryBytes(offset + static_cast<std::uint32_t>(data.size()),
                                static_cast<std::uint32_t>(j)));
        Append(data, Cat({RecordHeaderBytes(records[j].first), records[j].second}));
    }
    return Cat({header, list, data});
}

}  // namespace pdb_test
