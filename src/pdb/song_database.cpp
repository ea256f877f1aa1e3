#include "pdb/song_database.h"

#include <algorithm>
#include <cstring>

#include "midi/smf_format.h"
#include "midi/smf_reader.h"
#include "pdb/chunk_list_event.h"
#include "pdb/reassemble.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace pdb {

namespace {

// A chunk record's name is its chunk id in decimal; the chunk-list event keeps ids modulo
// kChunkIdModulus.
std::optional<std::uint32_t> ChunkIdOfName(const std::string& name) {
    // Nine digits at most keep the number within 32 bits: 999999999 still fits, so the sum in the
    // loop cannot wrap.
    if (name.empty() || name.size() > 9)
        return std::nullopt;
    std::uint32_t id = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return id % kChunkIdModulus;
}

// A song record's header ends before its data offset, which is one byte: this many bytes of a
// record hold it whole.
constexpr std::size_t kRecordHeaderReadSize = 256;

// The header and the record list of a database, read from its first bytes.
std::string Plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<SongDatabaseReader> SongDatabaseReader::Open(DatabaseBytes songs,
                                                           std::optional<DatabaseBytes> bigChunks,
                                                           std::string* error) {
    const std::span<const unsigned char> head = songs.Read(0, kPdbHeaderSize);
    if (songs.Size() >= static_cast<std::size_t>(kPdbHeaderSize) &&
        !LooksLikePdbHeader(head.data(), head.size())) {
        if (error)
            *error = "it is not a Palm database";
        return std::nullopt;
    }
    std::optional<PdbFile> file = ReadPdbIndex(songs, error);
    if (!file)
        return std::nullopt;
    if (std::memcmp(file->header.type, kPdbType, 4) != 0) {
        if (error)
            *error = "it is a database of type \"" + std::string(file->header.type, 4) +
                     "\", not a song database (\"smfr\")";
        return std::nullopt;
    }
    SongDatabaseReader reader(std::move(songs), std::move(*file));
    if (bigChunks)
        reader.UseBigChunks(std::move(*bigChunks));
    return reader;
}

std::optional<SongDatabaseReader> SongDatabaseReader::Open(
    const std::vector<unsigned char>& songs, const std::vector<unsigned char>* bigChunks,
    std::string* error) {
    std::optional<DatabaseBytes> chunks;
    if (bigChunks)
        chunks.emplace(*bigChunks);
    return Open(DatabaseBytes(songs), std::move(chunks), error);
}

void SongDatabaseReader::UseBigChunks(DatabaseBytes bigChunks) {
    std::optional<PdbFile> file = ReadPdbIndex(bigChunks, &bigChunksProblem_);
    if (!file)
        return;
    bigChunks_.emplace(std::move(bigChunks));
    for (const PdbRecord& r : file->records) {
        // The one record of a Book without split songs is no song record: it is skipped here.
        // Of each record only its header is read now, which ends before its data offset.
        const std::span<const unsigned char> head = bigChunks_->Read(
            r.entry.offset, std::min(r.size, kRecordHeaderReadSize), DatabaseBytes::Ahead::No);
        std::optional<MidiRecordView> view = ParseMidiRecord(head.data(), head.size());
        if (!view)
            continue;
        if (std::optional<std::uint32_t> id = ChunkIdOfName(view->name)) {
            // The first record of an id is the chunk; a second one of the same name is not
            // asked for.
            chunks_.emplace(*id,
                            Span{r.entry.offset + view->dataOffset, r.size - view->dataOffset});
        }
    }
}

std::optional<std::span<const unsigned char>> SongDatabaseReader::Chunk(std::uint32_t id) {
    auto it = chunks_.find(id);
    if (it == chunks_.end())
        return std::nullopt;
    return bigChunks_->Read(it->second.offset, it->second.size);
}

bool SongDatabaseReader::FirstChunkFollows(std::span<const unsigned char> midi,
                                           const ChunkList& list) {
    if (list.furtherChunkIds.empty())
        return false;
    const std::optional<std::span<const unsigned char>> chunk = Chunk(list.furtherChunkIds.front());
    // The further chunk opens with delta 0 and the same event, byte for byte.
    const auto event = midi.begin() + static_cast<long>(list.eventOffset);
    return chunk && chunk->size() > list.eventSize && chunk->front() == 0x00 &&
           std::equal(event, event + static_cast<long>(list.eventSize), chunk->begin() + 1);
}

DatabaseSong SongDatabaseReader::Song(std::size_t index) {
    DatabaseSong song;
    song.record = index;
    const PdbRecord& r = file_.records.at(index);
    const std::span<const unsigned char> record = songs_.Read(r.entry.offset, r.size);
    const unsigned char* data = record.data();
    std::optional<MidiRecordView> view = ParseMidiRecord(data, record.size());
    if (!view) {
        song.problem = "it is not a song record; nothing of it came back";
        return song;
    }
    song.recordName = view->name;
    const std::span<const unsigned char> midi(data + view->dataOffset,
                                              record.size() - view->dataOffset);
    if (midi.empty()) {
        song.problem = "it holds no MIDI bytes; nothing of it came back";
        return song;
    }
    std::optional<ChunkList> list = FindChunkList(midi.data(), midi.size());
    if (list && !midi::StartsWithHeaderChunk(midi)) {
        song.problem =
            "it is a further chunk of a split song, not a song (is this a Big Chunks database?); "
            "nothing of it came back";
        return song;
    }
    // A record whose chunk list names further chunks is a first chunk when the first of them
    // follows it, or when it is no whole song by itself (a first chunk's track length counts
    // all the chunks). A song that only opens with an event of that shape is a song like any
    // other. Songs are read as the program writes them: a merge may have made a delta time of
    // five bytes.
    std::optional<midi::SmfFile> smf;
    bool split = false;
    if (list && !list->furtherChunkIds.empty()) {
        split = FirstChunkFollows(midi, *list);
        if (!split) {
            smf = midi::ReadSmf(midi, midi::VarLenLimit::None, midi::SmfEvents::Checked);
            split = !smf->Whole();
        }
    }
    if (!split) {
        if (!smf)
            smf = midi::ReadSmf(midi, midi::VarLenLimit::None, midi::SmfEvents::Checked);
        if (!smf->Whole())
            song.problem = "it is damaged (" + smf->FirstProblem() + "); it is kept as stored";
        song.midi.assign(midi.begin(), midi.end());
        return song;
    }
    song.split = true;
    // Names alike are common here (copies of one record): the record number tells them apart.
    const std::string owner = song.recordName.empty()
                                  ? SongLabel(song)
                                  : SongLabel(song) + " (record " + std::to_string(index) + ")";
    ReassembledSong joined = ReassembleSong(midi, [&](std::uint32_t id) {
        FoundChunk found;
        if (auto used = usedBy_.find(id); used != usedBy_.end()) {
            found.usedBy = used->second;
        } else {
            found.bytes = Chunk(id);
        }
        return found;
    });
    for (std::uint32_t id : joined.furtherChunksUsed) usedBy_.emplace(id, owner);
    if (!joined.problem.empty()) {
        song.problem = joined.problem;
        if (joined.problem.ends_with(" is missing")) {
            if (!bigChunksProblem_.empty()) {
                song.problem += " (the Big Chunks database is damaged: " + bigChunksProblem_ + ")";
            } else if (!bigChunks_) {
                song.problem += " (there is no Big Chunks database)";
            } else {
                song.problem += " from the Big Chunks database";
            }
        }
        song.problem += joined.wholeChunks == 0
                            ? "; nothing of it came back"
                            : "; only its first " + Plural(joined.wholeChunks, "chunk") + " of " +
                                  std::to_string(joined.chunks) + " came back";
    }
    song.midi = std::move(joined.midi);
    return song;
}

std::string SongLabel(const DatabaseSong& song) {
    if (song.recordName.empty())
        return "record " + std::to_string(song.record);
    return "'" + platform::ShowControls(platform::FromWindows1252(song.recordName)) + "'";
}

std::string BookOfSongDatabase(const std::string& databaseName) {
    return databaseName == g_strSongFilesDb ? g_strAllSongsList : databaseName;
}

}  // namespace pdb
