#include "workspace/book_places.h"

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
    if (length < kBigChunksPadWidth)
        name.append(kBigChunksPadWidth - length, ' ');
    return name + kBigChunksSuffix;
}

BookPlaces BookPlaces::Of(const std::string& home, const std::string& name) {
    BookPlaces book;
    book.name = name;
    book.folder = home + "/" + name;
    book.chunkFolder = book.folder + g_strBigChunksDir;
    book.songDatabaseName = SongDatabaseName(name);
    book.songDatabaseFile = book.songDatabaseName + kDatabaseExtension;
    book.songDatabasePath = platform::JoinPath(book.folder, book.songDatabaseFile);
    book.bigChunksDatabaseName = BigChunksDatabaseName(name);
    book.bigChunksDatabaseFile = book.bigChunksDatabaseName + kDatabaseExtension;
    book.bigChunksDatabasePath = platform::JoinPath(book.folder, book.bigChunksDatabaseFile);
    return book;
}

}  // namespace workspace
