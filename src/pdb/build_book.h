// Building a Book's two databases, as the install does before it asks for a Palm user.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The song limit of a Book on the handheld.
inline constexpr std::size_t kMaxInstallSongs = 400;

// Refuses a Book with more than kMaxInstallSongs songs or with none (with the install's
// messages); true when the Book may be built.
bool CheckInstallSongCount(std::size_t songs);

enum class BuildResult {
    Built,            // both databases are written
    BigChunksFailed,  // the song database is written, its Big Chunks database is not;
                      // the install goes on and its queueing then fails
    Failed,           // stopped after a message; nothing may be queued
};

// Clears the Book's chunk files and its Big Chunks database, builds the song database with the
// songs in `songOrder` (the song list's titles), then the Big Chunks database from the chunk
// files, or the one-record one when no song was split, and checks that the song database
// exists. Every failure is reported in a message box.
BuildResult BuildBookDatabases(const std::string& book, const std::vector<std::string>& songOrder);
