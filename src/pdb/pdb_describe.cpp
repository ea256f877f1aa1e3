/*
 * Turns a parsed database into plain text, header fields first and then the records in file order.
 * The parsed structure gives only offsets and sizes, so the record contents are read from the raw
 * bytes, which must be the buffer that was parsed. Each record is tried as a song record, and its
 * MIDI data is then searched for a chunk list.
 */
#include "pdb/pdb_describe.h"

#include <cstdio>
#include <ctime>

#include "pdb/chunk_list_event.h"
#include "pdb/pdb_reader.h"
#include "platform/text.h"

namespace pdb {

namespace {

// Zero is shown as "never" rather than as a date at the start of the Palm epoch. A time the C
// library can't break down is shown as its raw number, so the line is never blank.
std::string Date(std::uint32_t palmTime) {
    if (palmTime == 0)
        return "never";
    std::time_t t = FromPalmTime(palmTime);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm))
        return std::to_string(palmTime);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The hex value comes first so that bits without a name in the table still show: 0x0009 gives
// "0x0009 (resource, backup)", while 0x0400 gives only "0x0400".
std::string Attributes(std::uint16_t attributes) {
    static const struct {
        std::uint16_t bit;
        const char* name;
    } kBits[] = {{0x0001, "resource"},
                 {0x0002, "read-only"},
                 {0x0004, "app info dirty"},
                 {0x0008, "backup"},
                 {0x0010, "ok to install newer"},
                 {0x0020, "reset after install"},
                 {0x0040, "copy prevention"},
                 {0x0080, "stream"},
                 {0x0100, "hidden"},
                 {0x0200, "launchable data"},
                 {0x8000, "open"}};
    std::string names;
    for (const auto& b : kBits) {
        if (attributes & b.bit)
            names += (names.empty() ? "" : ", ") + std::string(b.name);
    }
    return Hex(attributes, 4) + (names.empty() ? "" : " (" + names + ")");
}

// The length is passed in because fields such as the four-byte type need not end in a zero byte.
// Text is converted from Windows-1252 before its control characters are escaped.
std::string Quoted(const char* text, std::size_t n) {
    return "\"" + platform::ShowControls(platform::FromWindows1252(std::string(text, n))) + "\"";
}

std::string MakerId(const std::array<unsigned char, 3>& id) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", id[0], id[1], id[2]);
    return text;
}

}  // namespace

std::string DescribePdb(const PdbFile& file, const unsigned char* bytes,
                        const std::vector<std::string>* recordProblems) {
    const PdbHeader& h = file.header;
    std::string out;
    auto line = [&out](const char* label, const std::string& value) {
        out += label;
        out += value;
        out += '\n';
    };
    line("name:              ", Quoted(file.name.data(), file.name.size()));
    line("attributes:        ", Attributes(h.attributes));
    line("version:           ", std::to_string(h.version));
    line("created:           ", Date(h.creationDate));
    line("modified:          ", Date(h.modificationDate));
    line("last backup:       ", Date(h.lastBackupDate));
    line("modification no.:  ", std::to_string(h.modificationNumber));
    line("app info offset:   ", std::to_string(h.appInfoOffset));
    line("sort info offset:  ", std::to_string(h.sortInfoOffset));
    line("type:              ", Quoted(h.type, 4));
    line("creator:           ", Quoted(h.creator, 4));
    line("unique id seed:    ", std::to_string(h.uniqueIdSeed));
    line("next record list:  ", std::to_string(h.nextRecordList));
    line("records:           ", std::to_string(file.records.size()));
    // Accepts a missing list, a list shorter than the records and empty entries, and adds no line
    // for any of them.
    auto problem = [&](std::size_t i) {
        if (recordProblems && i < recordProblems->size() && !(*recordProblems)[i].empty())
            out += "  problem: " + (*recordProblems)[i] + "\n";
    };
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const PdbRecord& r = file.records[i];
        out += "record " + std::to_string(i) + ": offset " + std::to_string(r.entry.offset) +
               ", attributes " + Hex(r.entry.attributes, 2) + ", unique id " +
               std::to_string(r.entry.uniqueId);
        // Record offsets count from the start of the file, not from the end of the record list.
        const unsigned char* data = bytes + r.entry.offset;
        std::optional<MidiRecordView> song = ParseMidiRecord(data, r.size);
        if (!song) {
            out += ", size " + std::to_string(r.size) + " (not a song record)\n";
            // Needed here as well, since the continue skips the call at the end of the loop.
            problem(i);
            continue;
        }
        out += ", name " + Quoted(song->name.data(), song->name.size()) + ", size " +
               std::to_string(r.size) + " (MIDI " + std::to_string(r.size - song->dataOffset) +
               " bytes)\n";
        // The search covers only the MIDI data, so both the pointer and the size are moved past
        // the record's own header and name.
        std::optional<ChunkList> list =
            FindChunkList(data + song->dataOffset, r.size - song->dataOffset);
        if (list) {
            out += "  chunk list: song id " + std::to_string(list->songId) + ", further chunks";
            for (std::uint32_t id : list->furtherChunkIds) out += " " + std::to_string(id);
            // The maker id is mentioned only when it differs from the player's own.
            if (list->makerId != PlayerMakerId)
                out += ", maker id " + MakerId(list->makerId);
            out += '\n';
        }
        problem(i);
    }
    return out;
}

}  // namespace pdb
