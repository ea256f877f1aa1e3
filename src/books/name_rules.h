// The rules for the names of Books and songs, and where their files live.
#pragma once

#include <cstddef>
#include <string>

#include "workspace/globals.h"

// A Book name the user types has at most this many characters; so does its edit.
inline constexpr std::size_t kBookNameLimit = 10;
// A song name has at most this many characters; so do the edits that take one.
inline constexpr std::size_t kSongNameLimit = 11;

// The file of a song: <home>/<Book>/<song name>.mid.
std::string SongPath(const std::string& book, const std::string& songName);
// The song name of a source file: its title (the name before the last "."), cut to 11
// characters.
std::string SongNameOf(const std::string& fileName);

// The song name of a record of a song database (`recordName` as stored, in the handheld's
// character set): the name in UTF-8, cut to 11 characters as a source file's title is, with
// the characters a file name cannot hold (a "/", control characters, a leading ".") made "_";
// "Song" when nothing but white space is left.
std::string SongNameOfRecord(const std::string& recordName);

// A typed name, already trimmed, that is not empty and holds none of InvalidNameChars and no
// control character.
bool IsAcceptableTypedName(const std::string& trimmed);

// "manual" in any letter case: the name of the manual's folder, which no new Book may take (a
// folder "manual" is never listed as a Book, and another spelling of it is the same folder
// where letter case is ignored).
bool IsManualFolderName(const std::string& name);
