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

// Every place of a Book comes from its home and its name alone; the root as home is "" or "/".
TEST_P(BookPlacesTest, PlacesOfABookInItsHome) {
    const PlacesRow& row = GetParam();
    const workspace::BookPlaces book = workspace::BookPlaces::Of(row.home, row.book);
    EXPECT_EQ(book.name, row.book);
    EXPECT_EQ(book.folder, row.folder);
    EXPECT_EQ(book.chunkFolder, row.chunkFolder);
    EXPECT_EQ(book.songDatabasePath, row.songDatabasePath);
    EXPECT_EQ(book.bigChunksDatabasePath, row.bigChunksDatabasePath);
}

const PlacesRow kPlacesRows[] = {
    {"/home/me/books", "Jazz", "/home/me/books/Jazz", "/home/me/books/Jazz/bigchunks",
     "/home/me/books/Jazz/Jazz.pdb", "/home/me/books/Jazz/Jazz      data.pdb"},
    {"", "All Songs List", "/All Songs List", "/All Songs List/bigchunks",
     "/All Songs List/Midi Song Files.pdb", "/All Songs List/Midi Song Data.pdb"},
    {"/", "Jazz", "/Jazz", "/Jazz/bigchunks", "/Jazz/Jazz.pdb", "/Jazz/Jazz      data.pdb"},
};

INSTANTIATE_TEST_SUITE_P(Rows, BookPlacesTest, testing::ValuesIn(kPlacesRows));

struct FolderRow {
    const char* folder;
    const char* name;
    const char* bookFolder;
};

class BookOfFolderTest : public testing::TestWithParam<FolderRow> {};

// However the folder is spelled, the Book is its last part and lies in the rest; a Book
// directly under the root has one folder, "/<name>", as it does when its home is given.
TEST_P(BookOfFolderTest, NameAndFolderOfAnyFolderSpelling) {
    const workspace::BookPlaces book = workspace::BookPlaces::OfFolder(GetParam().folder);
    EXPECT_EQ(book.name, GetParam().name) << GetParam().folder;
    EXPECT_EQ(book.folder, GetParam().bookFolder) << GetParam().folder;
}

INSTANTIATE_TEST_SUITE_P(Folders, BookOfFolderTest,
                         testing::Values(FolderRow{"/Jazz", "Jazz", "/Jazz"},
                                         FolderRow{"/a/Jazz/", "Jazz", "/a/Jazz"},
                                         FolderRow{"/a/../Jazz", "Jazz", "/Jazz"},
                                         FolderRow{"/a/b/./Jazz//", "Jazz", "/a/b/Jazz"},
                                         FolderRow{"/", "", "/"}, FolderRow{"/a/..", "", "/"}));

struct NameRow {
    const char* book;
    const char* songDb;
    const char* bigChunksDb;
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.book;
}

class DatabaseNameTest : public testing::TestWithParam<NameRow> {};

TEST_P(DatabaseNameTest, NamesOfABooksDatabases) {
    EXPECT_EQ(workspace::SongDatabaseName(GetParam().book), GetParam().songDb);
    EXPECT_EQ(workspace::BigChunksDatabaseName(GetParam().book), GetParam().bigChunksDb);
    EXPECT_TRUE(workspace::IsBigChunksDatabaseName(GetParam().bigChunksDb));
    EXPECT_FALSE(workspace::IsBigChunksDatabaseName(GetParam().songDb));
}

// Names that end in "data" without being what the naming rule gives any Book.
TEST(BigChunksNameTest, OtherNamesEndingInDataAreNone) {
    for (const char* name : {"Metadata", "Rock data", "Rock      Data", "data"})
        EXPECT_FALSE(workspace::IsBigChunksDatabaseName(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Books, DatabaseNameTest,
    testing::Values(NameRow{"All Songs List", "Midi Song Files", "Midi Song Data"},
                    NameRow{"all songs list", "all songs list", "all songs listdata"},
                    NameRow{"Jazz", "Jazz", "Jazz      data"},
                    NameRow{"Rock", "Rock", "Rock      data"},
                    NameRow{"123456789", "123456789", "123456789 data"},
                    NameRow{"0123456789", "0123456789", "0123456789data"},
                    NameRow{"Longer Name", "Longer Name", "Longer Namedata"},
                    // padded by characters: each is one byte on the handheld
                    NameRow{"Café", "Café", "Café      data"}));

}  // namespace
