// Building a Book's two databases, as the install does before it asks for a Palm user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdb/pdb_format.h"
#include "workspace/book_places.h"

namespace pdb {

// The song limit of a Book on the handheld.
inline constexpr std::size_t kMaxInstallSongs = 400;

// Refuses a Book with more than kMaxInstallSongs songs or with none (with the install's
// messages); true when the Book may be built.
bool CheckInstallSongCount(std::size_t songs);

enum class BuildResult {
    Built,            // both databases and the chunk files are in place
    BigChunksFailed,  // the Big Chunks database could not be built; nothing was replaced,
                      // the install goes on and its queueing then fails
    Failed,           // stopped after a message; nothing was replaced, nothing may be queued
};

// Builds the song database with the songs in `songOrder` (the song list's titles), then the
// Big Chunks database from the chunk files of its split songs, or the one-record one when no
// song was split, and checks that the song database exists. A Big Chunks database larger than
// the program reads back (CheckDatabaseSize) fails the build before it is written. Every
// failure is reported in a message box.
//
// The new set is written under new names in a hidden folder of the build's own in the Book's
// folder and takes the old set's place only when all of it is complete: first the chunk folder
// (whose files other than chunk files are kept), then the Big Chunks database, then the song
// database, each by one rename. A failure leaves the old set as it was; so does a kill, but for
// the instant between the two databases' renames, after which the next build (which always
// comes before anything is queued) puts things right. Each build first removes what killed
// builds left.
BuildResult BuildBookDatabases(const workspace::BookPlaces& book,
                               const std::vector<std::string>& songOrder);

// True when a database of `size` bytes is no larger than the program reads back
// (kMaxDatabaseFileSize); otherwise says so, naming its file `fileName`.
bool CheckDatabaseSize(std::uint64_t size, const std::string& fileName);

// Removes what staged sets (builds, extracts) that were killed before their end left in the
// folder `bookFolder` (their hidden folders; a running one's is left alone), after putting back
// what an unfinished one had replaced. A kill after a build's set was complete left the old chunk
// folder there: the user's files in it go back into the chunk folder first.
void RemoveStaleBuilds(const std::string& bookFolder);

}  // namespace pdb
