#include "pdb/database_builder.h"

#include <algorithm>
#include <optional>

#include "midi/smf_reader.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "platform/fs.h"
#include "support/temp_home.h"

namespace pdb_test {

using midi_test::Append;
using midi_test::Cat;

Bytes Database(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& records,
               const char* type) {
    Bytes header = HeaderBytes(name, 0, static_cast<std::uint16_t>(records.size()));
    std::copy(type, type + 4, header.begin() + kPdbTypeOffset);
    Bytes list;
    Bytes data;
    std::uint32_t offset = kPdbHeaderSize + kPdbRecordEntrySize * records.size();
    for (std::size_t j = 0; j < records.size(); ++j) {
        Append(list, EntryBytes(offset + static_cast<std::uint32_t>(data.size()),
                                static_cast<std::uint32_t>(j)));
        Append(data, Cat({RecordHeaderBytes(records[j].first), records[j].second}));
    }
    return Cat({header, list, data});
}

std::vector<std::pair<std::string, Bytes>> Records(const Bytes& pdb) {
    std::vector<std::pair<std::string, Bytes>> records;
    std::optional<PdbFile> file = ParsePdb(pdb.data(), pdb.size(), nullptr);
    for (const PdbRecord& r : file.value().records) {
        MidiRecordView view = ParseMidiRecord(&pdb[r.entry.offset], r.size).value();
        records.emplace_back(view.name, Bytes(pdb.begin() + r.entry.offset + view.dataOffset,
                                              pdb.begin() + r.entry.offset + r.size));
    }
    return records;
}

Bytes WithoutDates(Bytes pdb) {
    if (pdb.size() >= kPdbHeaderSize)
        std::fill(pdb.begin() + kPdbCreationDateOffset,
                  pdb.begin() + kPdbModificationDateOffset + 4, 0);
    return pdb;
}

std::vector<std::string> TimedEvents(const Bytes& midi) {
    SmfFile smf = ReadSmf(midi, VarLenLimit::None);
    if (!smf.Whole())
        return {"damaged: " + smf.FirstProblem()};
    std::vector<std::string> events;
    for (const SmfTrack& t : smf.tracks) {
        for (const SmfEvent& e : t.events)
            events.push_back(std::to_string(e.time) + " " + midi_test::ToHex(e.Message()));
    }
    return events;
}

ExtractOutcome ExtractDatabases(const std::string& book, const Bytes& songs,
                                const std::optional<Bytes>& chunks, const std::string& from,
                                const std::string& to) {
    test::MakeDirs(from);
    for (const std::string& name : test::ListNames(from)) platform::DeleteFile(from + "/" + name);
    midi_test::WriteFileBytes(from + "/" + SongDatabaseName(book) + ".pdb", songs);
    if (chunks)
        midi_test::WriteFileBytes(from + "/" + BigChunksDatabaseName(book) + ".pdb", *chunks);
    test::MakeDirs(to);
    return ExtractSongDatabase(from + "/" + SongDatabaseName(book) + ".pdb", "", to);
}

std::size_t BytesIn(const std::string& folder) {
    std::size_t bytes = 0;
    for (const std::string& name : test::ListNames(folder))
        bytes += midi_test::ReadFileBytes(folder + "/" + name).value_or(Bytes{}).size();
    return bytes;
}

}  // namespace pdb_test
