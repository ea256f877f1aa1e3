/*
 * Derives a Book's folder, database names and file paths by joining strings. BookPlaces::OfFolder
 * normalises a folder path, splits it into home and name, and hands both to BookPlaces::Of, which
 * fills the fields in order because each file name builds on a database name and each path on a
 * file name.
 */
#include "workspace/book_places.h"

#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace workspace {

namespace {
constexpr std::size_t kBigChunksPadWidth = 10;
constexpr const char* kBigChunksSuffix = "data";
constexpr const char* kDatabaseExtension = ".pdb";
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
    // "Jazz" has 4 characters and gains 6 spaces; "ünï" has 3 characters in 5 bytes and gains 7.
    // Names of 10 or more characters are neither padded nor cut.
    if (length < kBigChunksPadWidth)
        name.append(kBigChunksPadWidth - length, ' ');
    return name + kBigChunksSuffix;
}

// Strips the suffix, rebuilds the name and compares, so "Jazzdata" fails because "Jazz" rebuilds
// with six spaces. The suffix test must come first, or the length subtraction could wrap around.
bool IsBigChunksDatabaseName(const std::string& name) {
    if (name == g_strSongDataDb)
        return true;
    // The Book's name is what comes before "data", padding and all.
    return name.ends_with(kBigChunksSuffix) &&
           BigChunksDatabaseName(name.substr(0, name.size() - std::strlen(kBigChunksSuffix))) ==
               name;
}

std::string DatabaseFile(const std::string& databaseName) {
    return databaseName + kDatabaseExtension;
}

BookPlaces BookPlaces::Of(const std::string& home, const std::string& name) {
    BookPlaces book;
    book.name = name;
    // The root's Books sit at "/<name>", whether the root is given as "/" or as "".
    book.folder = (home == "/" ? std::string() : home) + "/" + name;
    book.chunkFolder = book.folder + g_strBigChunksDir;
    book.songDatabaseName = SongDatabaseName(name);
    book.songDatabaseFile = DatabaseFile(book.songDatabaseName);
    book.songDatabasePath = platform::JoinPath(book.folder, book.songDatabaseFile);
    book.bigChunksDatabaseName = BigChunksDatabaseName(name);
    book.bigChunksDatabaseFile = DatabaseFile(book.bigChunksDatabaseName);
    book.bigChunksDatabasePath = platform::JoinPath(book.folder, book.bigChunksDatabaseFile);
    return book;
}

BookPlaces BookPlaces::OfFolder(const std::string& folder) {
    // Normalising turns "/a/b/../Jazz/" into "/a/Jazz/" by text alone, without following links. It
    // keeps the trailing slash, which would otherwise leave an empty name after the split.
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    const std::size_t slash = normal.rfind('/');
    if (slash == std::string::npos || normal == "/")
        return Of(normal, std::string());
    // For "/Jazz" the home part is "", which Of accepts as the root.
    return Of(normal.substr(0, slash), normal.substr(slash + 1));
}

}  // namespace workspace
