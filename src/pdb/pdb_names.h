// The names of a Book's handheld databases and of the records inside them, in the handheld's
// character set (the databases' names themselves, and where the files lie, are in
// workspace/book_places.h).
#pragma once

#include <optional>
#include <string>

namespace pdb {

// The bytes of a database's name field: the name in the handheld's character set, or nothing
// when it needs more than kPdbMaxNameLength bytes. A longer name is refused rather than cut:
// cutting could give a Book's two databases the same name on the handheld.
std::optional<std::string> DatabaseNameBytes(const std::string& name);
// The message that refuses such a name.
std::string DatabaseNameTooLongText(const std::string& name);

// The song name of a record of a song database (`recordName` as stored, in the handheld's
// character set): the name in UTF-8, cut to 11 characters as a source file's title is, with
// the characters a file name cannot hold (a "/", control characters, a leading ".") made "_";
// "Song" when nothing but white space is left.
std::string SongNameOfRecord(const std::string& recordName);

// The record name of a file: its name up to the first ".", in the handheld's character set,
// cut to kMaxRecordNameLength bytes.
std::string RecordNameBytes(const std::string& fileName);

}  // namespace pdb
