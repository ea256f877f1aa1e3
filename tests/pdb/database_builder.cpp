/*
 * Helpers that let tests compare song databases by content. Database bytes are split into named
 * record payloads or stripped of their dates, and MIDI bytes become lists of timed events.
 * Databases held in memory can also be written to a folder under a book's file names and run
 * through extraction, and a folder's file sizes summed.
 */
#include "pdb/database_builder.h"

#include <algorithm>
#include <optional>

#include "midi/smf_reader.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "platform/fs.h"
#include "support/temp_home.h"
#include "workspace/book_places.h"

namespace pdb_test {

std::vector<std::pair<std::string, Bytes>> Records(const Bytes& pdb) {
    std::vector<std::pair<std::string, Bytes>> records;
    std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
    // Bytes that don't parse as a database make value() throw, so callers never get a partial
    // list.
    for (const pdb::PdbRecord& r : file.value().records) {
        pdb::MidiRecordView view = pdb::ParseMidiRecord(&pdb[r.entry.offset], r.size).value();
        records.emplace_back(view.name, Bytes(pdb.begin() + r.entry.offset + view.dataOffset,
                                              pdb.begin() + r.entry.offset + r.size));
    }
    return records;
}

Bytes WithoutDates(Bytes pdb) {
    // Shorter input has no full header and comes back unchanged.
    if (pdb.size() >= pdb::kPdbHeaderSize)
        std::fill(pdb.begin() + pdb::kPdbCreationDateOffset,
                  pdb.begin() + pdb::kPdbModificationDateOffset + 4, 0);
    return pdb;
}

std::vector<std::string> TimedEvents(const Bytes& midi) {
    midi::SmfFile smf = midi::ReadSmf(midi, midi::VarLenLimit::None);
    // Damage yields one descriptive entry, so a comparison with real events fails and shows the
    // reason.
    if (!smf.Whole())
        return {"damaged: " + smf.FirstProblem()};
    std::vector<std::string> events;
    for (const midi::SmfTrack& t : smf.tracks) {
        for (const midi::SmfEvent& e : t.events)
            events.push_back(std::to_string(e.time) + " " + midi_test::ToHex(e.Message()));
    }
    return events;
}

pdb::ExtractOutcome ExtractDatabases(const std::string& book, const Bytes& songs,
                                     const std::optional<Bytes>& chunks, const std::string& from,
                                     const std::string& to) {
    test::MakeDirs(from);
    // Without this, a chunk database from an earlier call would remain when chunks is empty.
    for (const std::string& name : test::ListNames(from)) platform::DeleteFile(from + "/" + name);
    midi_test::WriteFileBytes(from + "/" + workspace::SongDatabaseName(book) + ".pdb", songs);
    if (chunks)
        midi_test::WriteFileBytes(from + "/" + workspace::BigChunksDatabaseName(book) + ".pdb",
                                  *chunks);
    test::MakeDirs(to);
    return pdb::ExtractSongDatabase(from + "/" + workspace::SongDatabaseName(book) + ".pdb", "", to);
}

std::size_t BytesIn(const std::string& folder) {
    std::size_t bytes = 0;
    // An unreadable file counts as zero bytes.
    for (const std::string& name : test::ListNames(folder))
        bytes += midi_test::ReadFileBytes(folder + "/" + name).value_or(Bytes{}).size();
    return bytes;
}

}  // namespace pdb_test
