// Which files of a Book folder are its songs: the one rule behind the song list, the Book's
// size and the databases Install builds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_listing.h"

namespace workspace {

// A hidden name: it starts with ".". Such a file is never a song (its record name
// on the handheld would be empty; a copy on its way into a Book has such a name) and such a
// folder never a Book.
bool IsHiddenName(std::string_view name);

// The "*.mid" entries of a Book folder (or of its Big Chunks folder) that are songs, in the
// order the listing returns them: hidden ones are left out. Folders whose names match are
// listed; callers that need files only drop them. A folder that cannot be read gives none (and
// false in *ok).
std::vector<platform::DirEntry> ListSongEntries(const std::string& folder, bool* ok = nullptr);

}  // namespace workspace
