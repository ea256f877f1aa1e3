// The way back from the handheld: the songs of a song database (and of its Big Chunks
// database) become ".mid" files in a folder, named by the Book's rules. Nothing in the folder
// is ever replaced: each song is written whole out of sight and takes its name only when
// complete, one after the other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pdb/song_database.h"

namespace pdb {

struct ExtractOutcome {
    // False when the song database could not be read at all, or the Big Chunks database named
    // (bigChunksUnreadable); `error` says why ("it is not a Palm database").
    bool opened = false;
    bool bigChunksUnreadable = false;
    std::string error;
    std::string bigChunksPath;         // the Big Chunks database read, or empty when there was none
    std::vector<std::string> written;  // the song names written, in the database's order
    // One line for every song that did not come back whole or could not be written:
    // "'Jazz': chunk 1001 (2 of 3) is missing from the Big Chunks database; ...".
    std::vector<std::string> problems;
    bool cancelled = false;  // the user stopped it between two songs

    bool Whole() const { return opened && problems.empty() && !cancelled; }
};

// Writes the songs of the song database at `songDatabasePath` into `folder` (which must
// exist). The Big Chunks database is `bigChunksPath`, or, when that is empty, the file beside
// the song database that the Book's naming rule gives (see FindBigChunksBeside). A song's
// file is its record name made a song name (SongNameOfRecord), another free name when that
// clashes, ignoring case, with a song in the folder or one written before it (FreeSongNames).
// A split song whose chunk is missing, damaged or used already (each chunk goes into one song
// once, so the songs written hold no more bytes than the records read) is written with the
// whole chunks before it; one whose first chunk is damaged is not written. A progress window
// covers the songs; Cancel stops between two songs and keeps those written.
ExtractOutcome ExtractSongDatabase(const std::string& songDatabasePath,
                                   const std::string& bigChunksPath, const std::string& folder);

// A song database and its Big Chunks database opened from their files, as extract reads them:
// their records are read as the songs are asked for.
class SongDatabaseFiles {
  public:
    // Opens the song database at `songDatabasePath` and its Big Chunks database: the one at
    // `bigChunksPath`, or, when that is empty, the one beside (FindBigChunksBeside), if any.
    // False when the song database cannot be read, or the Big Chunks database named
    // (BigChunksUnreadable); Error() says why. One found beside that cannot be read is left
    // out, and Problems() says so.
    bool Read(const std::string& songDatabasePath, const std::string& bigChunksPath);
    // The same for a song database read already: `songs` are its bytes (which must outlive
    // this), as read from `songDatabasePath`, beside which its Big Chunks database is looked for.
    bool Open(const std::vector<unsigned char>& songs, const std::string& songDatabasePath,
              const std::string& bigChunksPath);

    SongDatabaseReader& Reader() { return *reader_; }  // after a Read that succeeded
    const std::string& BigChunksPath() const { return bigChunksPath_; }  // empty: none read
    const std::vector<std::string>& Problems() const { return problems_; }
    bool BigChunksUnreadable() const { return bigChunksUnreadable_; }
    const std::string& Error() const { return error_; }

  private:
    bool OpenBytes(DatabaseBytes songs, const std::string& songDatabasePath,
                   const std::string& bigChunksPath);

    std::optional<SongDatabaseReader> reader_;
    std::string bigChunksPath_;
    std::vector<std::string> problems_;
    bool bigChunksUnreadable_ = false;
    std::string error_;
};

// The Big Chunks database of the song database at `songDatabasePath` whose stored name is
// `databaseName` (UTF-8): the file in the same folder named, ignoring letter case, by the
// Big Chunks name of its Book (BigChunksDatabaseName of BookOfSongDatabase), the Book being
// named by the stored name or, failing that, by the file's own title; failing both, a
// database in that folder whose stored name is that Big Chunks name. Nothing when none is.
std::optional<std::string> FindBigChunksBeside(const std::string& songDatabasePath,
                                               const std::string& databaseName);

}  // namespace pdb
