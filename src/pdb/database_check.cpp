#include "pdb/database_check.h"

#include <cstring>
#include <optional>
#include <span>

#include "midi/smf_format.h"
#include "pdb/chunk_list_event.h"
#include "pdb/extract.h"
#include "pdb/pdb_format.h"
#include "pdb/reassemble.h"
#include "platform/text.h"
#include "workspace/book_places.h"

namespace pdb {

namespace {

// The MIDI bytes of record `index`, or nothing when it is no song record.
std::optional<std::span<const unsigned char>> MidiOf(const PdbFile& file,
                                                     const std::vector<unsigned char>& bytes,
                                                     std::size_t index) {
    const PdbRecord& r = file.records[index];
    const unsigned char* data = bytes.data() + r.entry.offset;
    std::optional<MidiRecordView> view = ParseMidiRecord(data, r.size);
    if (!view)
        return std::nullopt;
    return std::span<const unsigned char>(data + view->dataOffset, r.size - view->dataOffset);
}

// True for a Big Chunks database: its records hold chunks and no song, or it is the one-record
// database of a Book without split songs: a record that is no song record, and is its own
// entry as the build writes it, or lies in a database of a Big Chunks name.
bool HoldsChunks(const PdbFile& file, const std::vector<unsigned char>& bytes) {
    if (file.records.size() == 1 && !MidiOf(file, bytes, 0) &&
        (file.records[0].entry.offset == kPdbRecordListOffset ||
         workspace::IsBigChunksDatabaseName(platform::FromWindows1252(file.name)))) {
        return true;
    }
    bool chunks = false;
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        std::optional<std::span<const unsigned char>> midi = MidiOf(file, bytes, i);
        if (!midi)
            continue;
        if (midi::StartsWithHeaderChunk(*midi))
            return false;
        chunks = chunks || FindChunkList(midi->data(), midi->size()).has_value();
    }
    return chunks;
}

}  // namespace

std::string DatabaseDamage::First() const {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].empty())
            return "record " + std::to_string(i) + ": " + records[i];
    }
    return general.empty() ? std::string() : general.front();
}

DatabaseDamage CheckDatabase(const std::string& path, const PdbFile& file,
                             const std::vector<unsigned char>& bytes) {
    DatabaseDamage damage;
    damage.records.resize(file.records.size());
    if (std::memcmp(file.header.type, kPdbType, sizeof kPdbType) != 0)
        return damage;
    if (HoldsChunks(file, bytes)) {
        for (std::size_t i = 0; i < file.records.size(); ++i) {
            if (std::optional<std::span<const unsigned char>> midi = MidiOf(file, bytes, i))
                damage.records[i] = FurtherChunkProblem(*midi);
        }
        return damage;
    }
    // The bytes read already: what is judged is what was read (and printed), and a database of
    // up to kMaxDatabaseFileSize is not read twice.
    SongDatabaseFiles files;
    if (!files.Open(bytes, path, "")) {
        damage.general.push_back(files.Error());
        return damage;
    }
    damage.general = files.Problems();
    SongDatabaseReader& reader = files.Reader();
    for (std::size_t i = 0; i < reader.SongCount() && i < damage.records.size(); ++i)
        damage.records[i] = reader.Song(i).problem;
    return damage;
}

}  // namespace pdb
