// The names of a Book's handheld databases and of the records inside them, in the handheld's
// character set (the databases' names themselves, and where the files lie, are in
// workspace/book_places.h).
#pragma once

#include <optional>
#include <string>

// True when `name` is the Big Chunks database name of some Book ("Jazz      data", "Midi Song
// Data").
bool IsBigChunksDatabaseName(const std::string& name);

// The bytes of a database's name field: the name in the handheld's character set, or nothing
// when it needs more than kPdbMaxNameLength bytes. A longer name is refused rather than cut:
// cutting could give a Book's two databases the same name on the handheld.
std::optional<std::string> DatabaseNameBytes(const std::string& name);
// The message that refuses such a name.
std::string DatabaseNameTooLongText(const std::string& name);

// The record name of a file: its name up to the first ".", in the handheld's character set,
// cut to kMaxRecordNameLength bytes.
std::string RecordNameBytes(const std::string& fileName);
