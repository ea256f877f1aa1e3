// sorvane-tool extract, called in-process: what it prints, its exit status, and what lands in
// the folder.
#include <gtest/gtest.h>

#include "pdb/build_book.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_names.h"
#include "pdb/song_builder.h"
#include "platform/copy_rename.h"
#include "platform/fs.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace pdb_test {
namespace {

// Puts the subcommand's name ahead of the operands and runs the command in this process, so a test
// lists only paths and gets back status, out and err.
test::ToolOutput Extract(std::vector<std::string> args) {
    args.insert(args.begin(), "extract");
    return test::CallTool(RunExtractCommand, std::move(args));
}

// Every test starts from a built Book with both kinds of song: Blue (500 bytes) fits in one
// record, while Long (130000 bytes) is split in three, its first chunk in the song database and
// the other two in the Big Chunks database.
class ExtractCommandTest : public PdbFixture {
  protected:
    void SetUp() override {
        PdbFixture::SetUp();
        MakeBook("Jazz");
        AddSong("Jazz", "Blue.mid", SongOfSize(500));
        AddSong("Jazz", "Long.mid", SongOfSize(130000));
        ASSERT_EQ(pdb::BuildBookDatabases(Places("Jazz"), {"Blue", "Long"}), pdb::BuildResult::Built)
            << host_.Describe();
    }
};

TEST_F(ExtractCommandTest, WritesTheSongsAndFindsTheBigChunksDatabaseBeside) {
    const std::string out = home_ / "out";
    // With two operands no Big Chunks database is named, so the command has to look for one
    // itself.
    test::ToolOutput run = Extract({Places("Jazz").songDatabasePath, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "read Big Chunks database " + Places("Jazz").bigChunksDatabasePath +
                           "\nwrote " + out + "/Blue.mid\nwrote " + out +
                           "/Long.mid\n2 songs written into " + out + "\n");
    // SongOfSize gives the same bytes for the same size, so this proves the three chunks were
    // joined without loss.
    EXPECT_EQ(Read(out + "/Long.mid"), SongOfSize(130000));

    // Named, in a folder of another name; the second run never replaces the first's songs.
    const std::string moved = home_ / "moved.pdb";
    ASSERT_TRUE(platform::CopyFileNoOverwrite(Places("Jazz").bigChunksDatabasePath, moved));
    // With three operands the middle one is the Big Chunks database; the folder stays last.
    run = Extract({Places("Jazz").songDatabasePath, moved, out});
    ASSERT_EQ(run.status, 0) << run.err;
    // A space sorts before a dot, hence "Blue 2.mid" ahead of "Blue.mid".
    EXPECT_EQ(test::ListNames(out),
              (std::vector<std::string>{"Blue 2.mid", "Blue.mid", "Long 2.mid", "Long.mid"}));
}

TEST_F(ExtractCommandTest, SaysWhatDidNotComeBackAndFails) {
    ASSERT_TRUE(platform::DeleteFile(Places("Jazz").bigChunksDatabasePath));
    test::ToolOutput run = Extract({Places("Jazz").songDatabasePath, home_ / "out"});
    // A partial result counts as a failure even though files were written.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "sorvane-tool extract: 'Long': chunk 1000 (2 of 3) is missing (there is no Big "
              "Chunks database); only its first 1 chunk of 3 came back\n"
              "sorvane-tool extract: not every song came back whole\n");
    // Long.mid is still there, holding only what its first chunk held.
    EXPECT_EQ(test::ListNames(home_ / "out"), (std::vector<std::string>{"Blue.mid", "Long.mid"}));
}

// Control characters in record names and paths reach the terminal escaped.
TEST_F(ExtractCommandTest, NamesFromOutsideAreShownEscaped) {
    MakeBook("Esc");
    // The hex escape stops at '[', so the title holds the byte 0x1B followed by "[2K".
    AddSong("Esc", "Lo\x1b[2Kng.mid", SongOfSize(130000));
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Esc"), {"Lo\x1b[2Kng"}), pdb::BuildResult::Built)
        << host_.Describe();
    // Only the song database is copied, so none of Long's further chunks can be found from here.
    const std::string songs = home_ / "Esc\r.pdb";
    ASSERT_TRUE(platform::CopyFileNoOverwrite(Places("Esc").songDatabasePath, songs));
    const std::string out = home_ / "out";
    test::ToolOutput run = Extract({songs, out});
    EXPECT_EQ(run.status, 1);
    // The control character is already replaced by "_" in the file name, whereas the messages
    // below quote the record name and spell the byte out as \x1b.
    EXPECT_EQ(run.out, "wrote " + out + "/Lo_[2Kng.mid\n1 song written into " + out + "\n");
    EXPECT_EQ(run.err,
              "sorvane-tool extract: 'Lo\\x1b[2Kng': chunk 1000 (2 of 3) is missing (there is no "
              "Big Chunks database); only its first 1 chunk of 3 came back\n"
              "sorvane-tool extract: not every song came back whole\n");
    // A Big Chunks database that is named but cannot be opened is an error of its own, not a
    // missing chunk; the line feed in its path is shown as \n.
    test::ToolOutput missing = Extract({songs, home_ / "nothing\n.pdb", out});
    EXPECT_EQ(missing.err, "sorvane-tool extract: the Big Chunks database '" + home_.Path() +
                               "/nothing\\n.pdb' cannot be read: it cannot be opened (No such "
                               "file or directory)\n");
}

TEST_F(ExtractCommandTest, RefusesWhatItCannotRead) {
    test::ToolOutput usage = Extract({"one"});
    // Wrong usage gives 2, which keeps it apart from the 1 of an extract that failed.
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err,
              "sorvane-tool extract: OUTDIR is missing (usage: sorvane-tool extract SONGS.pdb "
              "[BIGCHUNKS.pdb] OUTDIR)\n");

    // This file exists and can be read, so only its content can be the reason for refusal.
    const std::string song = home_ / "Jazz/Blue.mid";
    test::ToolOutput notPdb = Extract({song, home_ / "out"});
    EXPECT_EQ(notPdb.status, 1);
    EXPECT_EQ(notPdb.err,
              "sorvane-tool extract: '" + song + "' cannot be read: it is not a Palm database\n");

    // A path below a regular file can never become a folder, whatever rights the test runs with.
    test::ToolOutput noFolder = Extract({Places("Jazz").songDatabasePath, song + "/x"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err,
              "sorvane-tool extract: '" + song + "/x' is not a folder and cannot be made\n");
}

}  // namespace
}  // namespace pdb_test
