// The song database builder: packs a Book's songs, or the chunk files of its large songs, into
// one handheld database file in the Book's folder (format in pdb/pdb_format.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workspace/book_places.h"

namespace pdb {

inline constexpr int kSongDatabase = 1;
inline constexpr int kBigChunksDatabase = -1;
// A database holds at most this many records; files past it are not taken.
inline constexpr std::size_t kMaxDatabaseRecords = 10000;
// Song ids count from here, the first song getting one more; chunk ids start here.
inline constexpr std::uint32_t kFirstSongIdBase = 1000;
inline constexpr std::uint32_t kFirstChunkId = 1000;

// Where one build reads and writes.
struct PdbPlaces {
    std::string songFolder;    // the songs of a song database
    std::string chunkFolder;   // where a song database's split songs go, and where the records
                               // of a Big Chunks database come from
    std::string databasePath;  // the file written
    // Where the first chunk of a split song waits while its record is written (a hidden file of
    // its own); empty: the temporary folder.
    std::string workFolder;
};
// The Book's own: its folder, its "bigchunks" folder, and the database's file in its folder.
PdbPlaces BookPdbPlaces(int pdbType, const workspace::BookPlaces& book);

// Builds the song database (pdbType 1) from the Book's "*.mid" files in the order of
// `songListOrder` (the song list's titles; see OrderSongFiles), splitting large songs into the
// Book's "bigchunks" folder, or the Big Chunks database (pdbType -1) from that folder, whose
// files go in order of their names (`songListOrder` is not used). Returns 0, or -1 after a
// message box has said what failed; a failed build leaves no database file behind. The working
// directory is neither read nor changed, and no temporary file remains.
int MakePdb(int pdbType, const workspace::BookPlaces& book,
            const std::vector<std::string>& songListOrder);
// The same with the folders and the file of `places`; messages name the database by its own
// file name whatever the path written.
int MakePdbAt(int pdbType, const workspace::BookPlaces& book,
              const std::vector<std::string>& songListOrder, const PdbPlaces& places);

// The size in bytes of the Big Chunks database that MakePdbAt (pdbType -1) builds from the
// chunk files now in `chunkFolder`, known before it is written. Nothing when a chunk file cannot
// be looked at: `*unreadable` then names it, and errno says why.
std::optional<std::uint64_t> BigChunksDatabaseSize(const std::string& chunkFolder,
                                                   std::string* unreadable);

// Writes the 88-byte Big Chunks database of a Book without chunk files: a header naming
// `databaseName` with one record, whose entry points at itself, and two zero bytes after the
// entry, so that the one record holds 10 bytes. Readers that take the two bytes after a record
// list as its padding (palm-sync's) read the file whole; the handheld gets the same one record,
// with the same attributes and unique id. False when the file cannot be written (nothing is
// left behind) or the name does not fit the name field.
bool WriteEmptyBigChunksPdb(const std::string& path, const std::string& databaseName);

}  // namespace pdb
