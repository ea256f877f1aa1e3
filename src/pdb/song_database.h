// Reading the songs back out of a song database and its Big Chunks database, a record at a time
// (the formats are described in pdb/pdb_format.h and pdb/big.h). A record that is a whole song
// gives its bytes as stored; a first chunk gives the song put back together from its chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pdb/chunk_list_event.h"
#include "pdb/database_bytes.h"
#include "pdb/pdb_reader.h"

namespace pdb {

struct DatabaseSong {
    std::size_t record = 0;           // its place in the song database, from 0
    std::string recordName;           // as stored, in the handheld's character set
    std::vector<unsigned char> midi;  // the song file; empty when nothing of it came back
    bool split = false;               // it was stored as chunks
    // Empty when the song came back whole; otherwise what is missing or damaged, and what of
    // the song is in `midi`.
    std::string problem;
};

class SongDatabaseReader {
  public:
    // Checks the song database's header and record list, reading no record yet; `bigChunks` is
    // the Big Chunks database, or nothing when there is none (or none yet: see UseBigChunks).
    // Nothing when the song database cannot be read, with the reason in *error.
    static std::optional<SongDatabaseReader> Open(DatabaseBytes songs,
                                                  std::optional<DatabaseBytes> bigChunks,
                                                  std::string* error);
    // The same for databases in memory: `bigChunks` is nullptr when there is none. Both must
    // outlive the reader.
    static std::optional<SongDatabaseReader> Open(const std::vector<unsigned char>& songs,
                                                  const std::vector<unsigned char>* bigChunks,
                                                  std::string* error);
    // Takes the chunks of split songs from `bigChunks`, for a reader opened without them: the
    // song database's name tells where they are. Only the record list and the names of the
    // records are read now.
    void UseBigChunks(DatabaseBytes bigChunks);

    // The database's name as stored (in the handheld's character set).
    const std::string& Name() const { return file_.name; }
    std::size_t SongCount() const { return file_.records.size(); }
    // The song of record `index`, read from the database now. Songs are read in the order of
    // their records: a chunk that went into a song read before is not taken again (a chunk
    // belongs to one song).
    DatabaseSong Song(std::size_t index);
    // The system's reason of the first read of the song database (songs) or of the Big Chunks
    // database (chunks) that failed, 0 while none did: what was read after it is no song.
    int SongsReadError() const { return songs_.ReadError(); }
    int ChunksReadError() const { return bigChunks_ ? bigChunks_->ReadError() : 0; }

  private:
    SongDatabaseReader(DatabaseBytes songs, PdbFile file)
        : songs_(std::move(songs)), file_(std::move(file)) {}
    // The MIDI bytes of the chunk record of that id, in the Big Chunks database; nothing when
    // there is none. They stay valid until the next chunk is asked for.
    std::optional<std::span<const unsigned char>> Chunk(std::uint32_t id);
    // True when the record's chunk list is one of a song that was split: it names further
    // chunks, and the Big Chunks database holds the first of them opening with the same list.
    bool FirstChunkFollows(std::span<const unsigned char> midi, const ChunkList& list);

    DatabaseBytes songs_;
    PdbFile file_;
    std::string bigChunksProblem_;  // why the Big Chunks database cannot be read
    struct Span {
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    std::optional<DatabaseBytes> bigChunks_;
    // Where the MIDI bytes of each chunk record lie, by the chunk id its name gives.
    std::map<std::uint32_t, Span> chunks_;
    // The chunks that went into the songs read so far, with the song they went into.
    std::map<std::uint32_t, std::string> usedBy_;
};

// How a song is named in the lines that tell about it: "'Jazz'" (its control characters shown
// escaped), or "record 3" when its record has no name. Records are numbered from 0, as the
// listing of a database numbers them.
std::string SongLabel(const DatabaseSong& song);

// The Book a song database belongs to, by its database name (UTF-8): "All Songs List" for
// "Midi Song Files", the name itself for any other.
std::string BookOfSongDatabase(const std::string& databaseName);

}  // namespace pdb
