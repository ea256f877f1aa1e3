// Which files go into a database, and in which order.
#pragma once

#include <string>
#include <vector>

#include "platform/folder_listing.h"

namespace pdb {

// The song files of `folder` (ListSongEntries without the folders whose names match).
std::vector<platform::DirEntry> ListMidFiles(const std::string& folder, bool* ok = nullptr);

// The song database's files in the order the user sees them. Each title of `listTitles` (the
// song list's lines) takes the file "<title>.mid" (found exactly, else ignoring letter case)
// when the folder has one not yet taken; a title without a file is left out. Files that no
// line names follow, in byte order of their names. So the database holds every song of the
// folder once, whatever happened to the folder since the list was filled.
std::vector<std::string> OrderSongFiles(const std::vector<platform::DirEntry>& files,
                                        const std::vector<std::string>& listTitles);

// The Big Chunks database's files, ordered by name ignoring letter case (then by bytes), so
// the database comes out the same on every file system.
std::vector<std::string> OrderChunkFiles(const std::vector<platform::DirEntry>& files);

// The song list of a Book folder as the main window shows it: the titles (names without their
// extension) of its song entries (ListSongEntries) in ascending byte order.
std::vector<std::string> SongTitlesInListOrder(const std::string& bookFolder);

}  // namespace pdb
