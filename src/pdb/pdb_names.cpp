#include "pdb/pdb_names.h"

#include <cstring>

#include "app/globals.h"
#include "pdb/pdb_format.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace pdb {

namespace {
constexpr std::size_t kBigChunksPadWidth = 10;
constexpr const char* kBigChunksSuffix = "data";
}  // namespace

std::string SongDatabaseName(const std::string& book) {
    return book == g_strAllSongsList ? g_strSongFilesDb : book;
}

std::string BigChunksDatabaseName(const std::string& book) {
    if (book == g_strAllSongsList)
        return g_strSongDataDb;
    std::string name = book;
    // Characters, not bytes: each becomes one byte on the handheld.
    std::size_t length = platform::Utf8Length(book);
    if (length < kBigChunksPadWidth)
        name.append(kBigChunksPadWidth - length, ' ');
    return name + kBigChunksSuffix;
}

bool IsBigChunksDatabaseName(const std::string& name) {
    if (name == g_strSongDataDb)
        return true;
    // The Book's name is what comes before "data", padding and all.
    return name.ends_with(kBigChunksSuffix) &&
           BigChunksDatabaseName(name.substr(0, name.size() - std::strlen(kBigChunksSuffix))) ==
               name;
}

std::string ChunkFolder(const std::string& book) {
    return BookFolder(book) + g_strBigChunksDir;
}

std::string SongDatabasePath(const std::string& book) {
    return platform::JoinPath(BookFolder(book), SongDatabaseName(book) + ".pdb");
}

std::string BigChunksDatabasePath(const std::string& book) {
    return platform::JoinPath(BookFolder(book), BigChunksDatabaseName(book) + ".pdb");
}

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
    std::string bytes = platform::ToWindows1252(fileName.substr(0, fileName.find('.')));
    if (bytes.size() > static_cast<std::size_t>(kMaxRecordNameLength)) {
        bytes.resize(kMaxRecordNameLength);
    }
    return bytes;
}

}  // namespace pdb
