// Building a Book's databases as the install does: old chunk files cleared, the song
// database, then the Big Chunks database or the one-record one, with the install's messages.
#include "pdb/build_book.h"

#include "pdb/makepdb.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "platform/fault.h"
#include "platform/fs.h"

namespace pdb_test {
namespace {

using midi_test::Ascii;
using midi_test::ToHex;

class BuildBookTest : public PdbFixture {
  protected:
    std::vector<std::string> RecordNames(const std::string& path) {
        Bytes pdb = Read(path);
        std::vector<std::string> names;
        std::optional<PdbFile> file = ParsePdb(pdb.data(), pdb.size(), nullptr);
        if (!file)
            return {"(not a database)"};
        for (const PdbRecord& r : file->records) {
            names.push_back(
                ParseMidiRecord(&pdb[r.entry.offset], r.size).value_or(MidiRecordView{}).name);
        }
        return names;
    }
};

TEST_F(BuildBookTest, SmallSongsGiveTheOneRecordBigChunksDatabase) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(1000));
    AddSong("Rock", "B.mid", SongOfSize(60000));
    EXPECT_EQ(BuildBookDatabases("Rock", {"A", "B"}), BuildResult::Built) << host_.Describe();
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    EXPECT_EQ(RecordNames(home_ / "Rock/Rock.pdb"), (std::vector<std::string>{"A", "B"}));
    Bytes empty = Read(home_ / "Rock/Rock      data.pdb");
    ASSERT_EQ(empty.size(), 86u);
    EXPECT_EQ(std::string(empty.begin(), empty.begin() + 15), std::string("Rock      data\0", 15));
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks"), std::vector<std::string>{});
}

TEST_F(BuildBookTest, ALargeSongGivesOneRecordPerFurtherChunk) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(150000));
    EXPECT_EQ(BuildBookDatabases("Rock", {"Long"}), BuildResult::Built) << host_.Describe();
    EXPECT_EQ(RecordNames(home_ / "Rock/Rock      data.pdb"),
              (std::vector<std::string>{"1000", "1001"}));
}

TEST_F(BuildBookTest, ASecondBuildClearsTheFirstOnesChunks) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(200000));
    ASSERT_EQ(BuildBookDatabases("Rock", {"Long"}), BuildResult::Built) << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks").size(), 3u);
    ASSERT_TRUE(platform::DeleteFile(home_ / "Rock/Long.mid"));
    AddSong("Rock", "Short.mid", SongOfSize(100));
    AddSong("Rock", "bigchunks/notes.txt", Ascii("kept"));
    ASSERT_EQ(BuildBookDatabases("Rock", {"Short"}), BuildResult::Built) << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(Read(home_ / "Rock/Rock      data.pdb").size(), 86u);
}

TEST_F(BuildBookTest, AllSongsListHasFixedDatabaseNames) {
    MakeBook("All Songs List");
    AddSong("All Songs List", "A.mid", SongOfSize(100));
    ASSERT_EQ(BuildBookDatabases("All Songs List", {"A"}), BuildResult::Built) << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "All Songs List"),
              (std::vector<std::string>{"A.mid", "Midi Song Data.pdb", "Midi Song Files.pdb"}));
    Bytes songs = Read(home_ / "All Songs List/Midi Song Files.pdb");
    Bytes chunks = Read(home_ / "All Songs List/Midi Song Data.pdb");
    ASSERT_EQ(chunks.size(), 86u);
    EXPECT_EQ(ToHex(Bytes(songs.begin(), songs.begin() + 32)), ToHex(NameField("Midi Song Files")));
    EXPECT_EQ(ToHex(Bytes(chunks.begin(), chunks.begin() + 32)),
              ToHex(NameField("Midi Song Data")));
}

TEST_F(BuildBookTest, SongDatabaseFailureStopsTheBuild) {
    MakeBook("Rock");
    EXPECT_EQ(BuildBookDatabases("Rock", {}), BuildResult::Failed);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::string>{
                  "[Error] No *.mid files found",
                  "[ERROR] Failed to create Midi Song Files database during Install."}));
    EXPECT_EQ(test::ListNames(home_ / "Rock"), std::vector<std::string>{});
}

TEST_F(BuildBookTest, BigChunksFailureLetsTheBuildGoOn) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(150000));
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == home_ / "Rock/Rock      data.pdb";
    });
    EXPECT_EQ(BuildBookDatabases("Rock", {"Long"}), BuildResult::BigChunksFailed);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::string>{
                  "[ERROR] Unable to open output file 'Rock      data.pdb' in module 'makepdb'",
                  "[ERROR] Failed to create Big Chunks database"}));
    EXPECT_TRUE(test::FileExists(home_ / "Rock/Rock.pdb"));
}

TEST_F(BuildBookTest, OneRecordDatabaseThatCannotBeWritten) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(100));
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == home_ / "Rock/Rock      data.pdb";
    });
    EXPECT_EQ(BuildBookDatabases("Rock", {"A"}), BuildResult::Failed);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{"[ERROR] Unable to open output file 'Rock      "
                                                    "data.pdb' in module 'makepdb'"}));
}

TEST_F(BuildBookTest, ABookWhoseBigChunksNameWouldNotFitIsRefusedFirst) {
    const std::string book = "A Book Folder Made Elsewhere";  // 28 + "data" is 32 bytes
    MakeBook(book);
    AddSong(book, "A.mid", SongOfSize(100));
    EXPECT_EQ(BuildBookDatabases(book, {"A"}), BuildResult::Failed);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{"[ERROR] The database name '" + book +
                                                    "data' is longer than 31 characters in "
                                                    "module 'makepdb'"}));
    EXPECT_EQ(test::ListNames(home_ / book), std::vector<std::string>{"A.mid"});
}

TEST(InstallSongCountTest, FourHundredSongsAtMost) {
    test::ScriptedHost host;
    EXPECT_TRUE(CheckInstallSongCount(1));
    EXPECT_TRUE(CheckInstallSongCount(400));
    EXPECT_TRUE(host.Boxes().empty());
    EXPECT_FALSE(CheckInstallSongCount(401));
    EXPECT_FALSE(CheckInstallSongCount(0));
    ASSERT_EQ(host.Boxes().size(), 2u);
    EXPECT_EQ(host.Boxes()[0].text,
              "Cannot install more than 400 files to the Sorvane.  Delete excess from the list.");
    EXPECT_EQ(host.Boxes()[1].text,
              "Cannot install an empty book.  You can delete the book on the Palm without "
              "deleting the Playlist (starting with Sorvane Player version 2.0)");
    EXPECT_EQ(host.Boxes()[1].caption, "Error");
}

}  // namespace
}  // namespace pdb_test
