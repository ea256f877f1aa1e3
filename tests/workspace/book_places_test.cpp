#include "workspace/book_places.h"

#include <gtest/gtest.h>

namespace {

struct PlacesRow {
    const char* home;
    const char* book;
    const char* folder;
    const char* chunkFolder;
    const char* songDatabasePath;
    const char* bigChunksDatabasePath;
};

void PrintTo(const PlacesRow& row, std::ostream* os) {
    *os << "'" << row.home << "' + '" << row.book << "'";
}

class BookPlacesTest : public testing::TestWithParam<PlacesRow> {};

// Every place of a Book comes from its home and its name alone; the root as home is "".
TEST_P(BookPlacesTest, PlacesOfABookInItsHome) {
    const PlacesRow& row = GetParam();
    const workspace::BookPlaces book = workspace::BookPlaces::Of(row.home, row.book);
    EXPECT_EQ(book.name, row.book);
    EXPECT_EQ(book.folder, row.folder);
    EXPECT_EQ(book.chunkFolder, row.chunkFolder);
    EXPECT_EQ(book.songDatabasePath, row.songDatabasePath);
    EXPECT_EQ(book.bigChunksDatabasePath, row.bigChunksDatabasePath);
    EXPECT_EQ(book.songDatabaseFile, book.songDatabaseName + ".pdb");
    EXPECT_EQ(book.bigChunksDatabaseFile, book.bigChunksDatabaseName + ".pdb");
}

const PlacesRow kPlacesRows[] = {
    {"/home/me/books", "Jazz", "/home/me/books/Jazz", "/home/me/books/Jazz/bigchunks",
     "/home/me/books/Jazz/Jazz.pdb", "/home/me/books/Jazz/Jazz      data.pdb"},
    {"", "All Songs List", "/All Songs List", "/All Songs List/bigchunks",
     "/All Songs List/Midi Song Files.pdb", "/All Songs List/Midi Song Data.pdb"},
};

INSTANTIATE_TEST_SUITE_P(Rows, BookPlacesTest, testing::ValuesIn(kPlacesRows));

}  // namespace
