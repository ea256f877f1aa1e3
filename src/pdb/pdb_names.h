// Names and places of a Book's two handheld databases and of the records inside them.
#pragma once

#include <optional>
#include <string>

namespace pdb {

// The Book "All Songs List" (compared exactly) has fixed database names; any other Book's song
// database carries the Book's name, and its Big Chunks database that name padded with spaces
// to 10 characters followed by "data".
std::string SongDatabaseName(const std::string& book);
std::string BigChunksDatabaseName(const std::string& book);
// True when `name` is the Big Chunks database name of some Book ("Jazz      data", "Midi Song
// Data").
bool IsBigChunksDatabaseName(const std::string& name);

// The Book's "bigchunks" folder and the two database files in the Book's folder (database
// name + ".pdb"); BookFolder is in app/globals.h.
std::string ChunkFolder(const std::string& book);
std::string SongDatabasePath(const std::string& book);
std::string BigChunksDatabasePath(const std::string& book);

// The bytes of a database's name field: the name in the handheld's character set, or nothing
// when it needs more than kPdbMaxNameLength bytes. A longer name is refused rather than cut:
// cutting could give a Book's two databases the same name on the handheld.
std::optional<std::string> DatabaseNameBytes(const std::string& name);
// The message that refuses such a name.
std::string DatabaseNameTooLongText(const std::string& name);

// The record name of a file: its name up to the first ".", in the handheld's character set,
// cut to kMaxRecordNameLength bytes.
std::string RecordNameBytes(const std::string& fileName);

}  // namespace pdb
