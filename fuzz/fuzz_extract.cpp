// Any bytes as a song database and its Big Chunks database, read back as the extractor reads
// them: the first four bytes (big-endian, modulo what follows) say where the song database
// ends and the Big Chunks database begins. Nothing may be read outside the bytes; a song said
// to be whole is non-empty, a split song put back together is a whole format 0 file of one
// track, all the songs together hold no more bytes than the two databases (each chunk goes
// into one song once), and every song name is one the Book can hold. Each chunk record is also
// checked by itself, as inspect checks a Big Chunks database.
#include <cstdint>
#include <vector>

#include "midi/smf_reader.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/reassemble.h"
#include "pdb/song_database.h"
#include "platform/byte_cursor.h"
#include "platform/text.h"
#include "workspace/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::size_t rest = size - 4;
    std::uint32_t split = *platform::ByteCursor(data, size).BigEndian(4);
    std::size_t cut = rest == 0 ? 0 : split % (rest + 1);
    const std::vector<unsigned char> songs(data + 4, data + 4 + cut);
    const std::vector<unsigned char> chunks(data + 4 + cut, data + size);

    std::string error;
    std::optional<pdb::SongDatabaseReader> reader =
        pdb::SongDatabaseReader::Open(songs, chunks.empty() ? nullptr : &chunks, &error);
    if (!reader) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    std::size_t written = 0;
    for (std::size_t i = 0; i < reader->SongCount(); ++i) {
        pdb::DatabaseSong song = reader->Song(i);
        if (song.problem.empty() && song.midi.empty())
            __builtin_trap();
        written += song.midi.size();
        if (written > songs.size() + chunks.size())
            __builtin_trap();
        if (song.split && !song.midi.empty()) {
            midi::SmfFile smf = midi::ReadSmf(song.midi, midi::VarLenLimit::None);
            if (!smf.Whole() || smf.format != 0 || smf.trackCount != 1)
                __builtin_trap();
        }
        std::string name = pdb::SongNameOfRecord(song.recordName);
        if (name.empty() || platform::Utf8Length(name) > workspace::kSongNameLimit ||
            name.find('/') != std::string::npos || name.starts_with('.'))
            __builtin_trap();
    }
    if (std::optional<pdb::PdbFile> file = pdb::ParsePdb(chunks.data(), chunks.size(), nullptr)) {
        for (const pdb::PdbRecord& r : file->records) {
            const unsigned char* record = chunks.data() + r.entry.offset;
            if (std::optional<pdb::MidiRecordView> view = pdb::ParseMidiRecord(record, r.size)) {
                pdb::FurtherChunkProblem(
                    std::vector<unsigned char>(record + view->dataOffset, record + r.size));
            }
        }
    }
    return 0;
}
