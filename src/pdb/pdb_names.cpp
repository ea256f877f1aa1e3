/*
 * Converts names between the program's own text and the handheld's Windows-1252, with the database
 * and record limits counted in bytes after the conversion. A database name that is too long is
 * refused, while a record name is cut to fit.
 */
#include "pdb/pdb_names.h"

#include "pdb/pdb_format.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace pdb {

std::optional<std::string> DatabaseNameBytes(const std::string& name) {
    std::string bytes = platform::ToWindows1252(name);
    if (bytes.size() > static_cast<std::size_t>(kPdbMaxNameLength))
        return std::nullopt;
    return bytes;
}

std::string DatabaseNameTooLongText(const std::string& name) {
    return "The database name '" + name + "' is longer than 31 characters in module 'makepdb'";
}

std::string RecordNameBytes(const std::string& fileName) {
    // Without a "." find returns npos and substr takes the whole name; ".mid" gives an empty one.
    std::string bytes = platform::ToWindows1252(fileName.substr(0, fileName.find('.')));
    if (bytes.size() > static_cast<std::size_t>(kMaxRecordNameLength)) {
        bytes.resize(kMaxRecordNameLength);
    }
    return bytes;
}

std::string SongNameOfRecord(const std::string& recordName) {
    std::string name = platform::FromWindows1252(recordName);
    for (char& c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    // Cutting comes after the replacements, which swap one byte for another and so keep the
    // length.
    name = platform::Utf8Left(name, workspace::kSongNameLimit);
    if (name.starts_with('.'))
        name[0] = '_';
    // Spaces are kept, as adding a song keeps them, unless nothing else is left.
    return platform::Trim(name).empty() ? "Song" : name;
}

}  // namespace pdb
