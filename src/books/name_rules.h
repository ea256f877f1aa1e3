// The rules for the names of Books and songs, and where their files live.
#pragma once

#include <string>

#include "workspace/book_places.h"
#include "workspace/globals.h"

namespace books {

// The file of a song: <Book's folder>/<song name>.mid.
std::string SongPath(const workspace::BookPlaces& book, const std::string& songName);
// The song name of a source file: its title (the name before the last "."), cut to 11
// characters.
std::string SongNameOf(const std::string& fileName);

// A typed name, already trimmed, that is not empty and holds none of InvalidNameChars and no
// control character.
bool IsAcceptableTypedName(const std::string& trimmed);

// "manual" in any letter case: the name of the manual's folder, which no new Book may take (a
// folder "manual" is never listed as a Book, and another spelling of it is the same folder
// where letter case is ignored).
bool IsManualFolderName(const std::string& name);

}  // namespace books
