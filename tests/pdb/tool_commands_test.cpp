// sorvane-tool build and inspect for Palm databases, called in-process: what they print, their
// exit status, and the message boxes the build shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdb/database_builder.h"
#include "pdb/database_check.h"
#include "pdb/extract.h"
#include "pdb/pdb_describe.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "platform/fs.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace pdb_test {
namespace {

class ToolCommandsTest : public PdbFixture {
  protected:
    // Builds, with the build command, the Book `book` of a small song A and the song `large` of
    // `size` bytes, split; gives its song database and its Big Chunks database.
    std::pair<Bytes, Bytes> BuildBook(const std::string& book, const std::string& large,
                                      std::size_t size) {
        MakeBook(book);
        AddSong(book, "A.mid", SongOfSize(200));
        AddSong(book, large, SongOfSize(size));
        EXPECT_EQ(test::CallTool(RunBuildCommand, {"build", home_ / book}).status, 0)
            << host_.Describe();
        return {Read(Places(book).songDatabasePath), Read(Places(book).bigChunksDatabasePath)};
    }
};

TEST_F(ToolCommandsTest, BuildWritesBothDatabasesAndSaysSo) {
    std::string folder = MakeBook("Jazz");
    AddSong("Jazz", "blue.mid", SongOfSize(500));
    AddSong("Jazz", "Long.mid", SongOfSize(130000));
    AddSong("Jazz", "Blue.mid", SongOfSize(400));
    // Relative to the working directory, with a trailing slash.
    test::ToolOutput run = test::CallTool(RunBuildCommand, {"build", "../../home/Jazz/"});
    ASSERT_EQ(run.status, 0) << run.err << host_.Describe();
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    std::size_t songBytes = Read(folder + "/Jazz.pdb").size();
    std::size_t chunkBytes = Read(folder + "/Jazz      data.pdb").size();
    EXPECT_EQ(run.out, "wrote " + folder + "/Jazz.pdb: 3 records, " + std::to_string(songBytes) +
                           " bytes\nwrote 2 chunk files in " + folder + "/bigchunks\nwrote " +
                           folder + "/Jazz      data.pdb: 2 records, " +
                           std::to_string(chunkBytes) + " bytes\n");

    // The records follow the song list's byte order: capitals first.
    test::ToolOutput inspect = test::CallTool(RunInspectCommand, {"inspect", folder + "/Jazz.pdb"});
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    Bytes pdb = Read(folder + "/Jazz.pdb");
    EXPECT_EQ(inspect.out,
              pdb::DescribePdb(*pdb::ParsePdb(pdb.data(), pdb.size(), nullptr), pdb.data()));
    EXPECT_NE(inspect.out.find("record 0: offset 102, attributes 0x40, unique id 0, name \"Blue\""),
              std::string::npos)
        << inspect.out;
    EXPECT_LT(inspect.out.find("name \"Long\""), inspect.out.find("name \"blue\""));
    EXPECT_NE(inspect.out.find("  chunk list: song id 1002, further chunks 1000 1001\n"),
              std::string::npos)
        << inspect.out;
}

TEST_F(ToolCommandsTest, BuildRefusesWhatItCannotBuild) {
    MakeBook("Empty");
    test::ToolOutput usage = test::CallTool(RunBuildCommand, {"build"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err,
              "sorvane-tool build: BOOKDIR is missing (usage: sorvane-tool build BOOKDIR)\n");

    test::ToolOutput missing = test::CallTool(RunBuildCommand, {"build", home_ / "Nope"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "sorvane-tool build: '" + (home_ / "Nope") + "' is not a folder\n");

    test::ToolOutput empty = test::CallTool(RunBuildCommand, {"build", home_ / "Empty"});
    EXPECT_EQ(empty.status, 1);
    ASSERT_EQ(host_.Boxes().size(), 1u) << host_.Describe();
    EXPECT_TRUE(host_.Boxes()[0].text.starts_with("Cannot install an empty book."));
    EXPECT_EQ(test::ListNames(home_ / "Empty"), std::vector<std::string>{});
}

// A built database, damaged: cut inside its record list, and whole in length but with its
// record list never filled in (what a build writing in place would leave under the database's
// name if killed before its end). inspect says what is wrong and fails.
TEST_F(ToolCommandsTest, InspectRefusesADamagedDatabase) {
    MakeBook("X");
    AddSong("X", "A.mid", SongOfSize(100));
    AddSong("X", "B.mid", SongOfSize(100));
    ASSERT_EQ(test::CallTool(RunBuildCommand, {"build", home_ / "X"}).status, 0)
        << host_.Describe();
    const Bytes built = Read(home_ / "X/X.pdb");
    Bytes cut(built.begin(), built.begin() + 90);
    Bytes zeroed = built;
    std::fill(zeroed.begin() + 78, zeroed.begin() + 94, 0);
    const struct {
        const char* name;
        const Bytes& bytes;
        const char* reason;
    } rows[] = {
        {"cut.pdb", cut,
         "the record list of 2 entries ends at 94, past the end of the file (90 bytes)"},
        {"zeroed.pdb", zeroed, "record 0 starts at 0, inside the database header (78 bytes)"},
    };
    for (const auto& row : rows) {
        const std::string path = home_.Songs() + "/" + row.name;
        ASSERT_TRUE(midi_test::WriteFileBytes(path, row.bytes));
        test::ToolOutput run = test::CallTool(RunInspectCommand, {"inspect", path});
        EXPECT_EQ(run.status, 1) << row.name;
        EXPECT_EQ(run.out, "") << row.name;
        EXPECT_EQ(run.err, "sorvane-tool inspect: '" + path +
                               "' is a damaged Palm database: " + row.reason + "\n");
    }
}

// inspect fails on every damage that extract reports, and says it as extract does: the song
// database is read with its Big Chunks database beside, a Big Chunks database chunk by chunk.
TEST_F(ToolCommandsTest, InspectFailsOnEveryDamageExtractReports) {
    const auto [songs, chunks] = BuildBook("Rock", "Long.mid", 130000);
    const auto songRecords = Records(songs);

    struct Row {
        std::string name;
        Bytes songs;
        std::optional<Bytes> chunks;
        bool ofChunks;    // inspect the Big Chunks database, not the song database
        std::string err;  // empty: inspect succeeds
    };
    const std::string only1 = "; only its first 1 chunk of 3 came back";
    // An End of Track in place of the first event after the chunk list of the chunk 1000 (the
    // list's 16 bytes after delta 0, then the event's delta): its other bytes follow it.
    auto chunkRecords = Records(chunks);
    const std::size_t early = 1 + 16 + 1;
    const std::size_t afterEnd = chunkRecords[0].second.size() - early - 3;
    std::copy_n(midi_test::Hex("FF 2F 00").begin(), 3, chunkRecords[0].second.begin() + early);
    const Bytes endedEarly = Database("Rock      data", chunkRecords);
    // A database of one record that is no song record (no "PMrc"), which is not its own entry:
    // under a Big Chunks name, the Big Chunks database of a Book without split songs; under
    // another name ending in "data", a song database whose song is missing.
    auto noSongRecord = [](const std::string& name) {
        Bytes pdb = Database(name, {{"x", {}}});
        pdb[pdb::kPdbHeaderSize + pdb::kPdbRecordEntrySize] = 'X';
        return pdb;
    };
    const std::vector<Row> rows = {
        {"whole", songs, chunks, false, ""},
        {"whole, its chunks", songs, chunks, true, ""},
        {"the song database cut inside its last song", Bytes(songs.begin(), songs.end() - 100),
         chunks, false,
         "record 1: its first chunk is damaged (no End of Track); nothing of it came back"},
        {"no Big Chunks database beside", songs, std::nullopt, false,
         "record 1: chunk 1000 (2 of 3) is missing (there is no Big Chunks database)" + only1},
        {"the Big Chunks database cut inside its last chunk", songs,
         Bytes(chunks.begin(), chunks.end() - 10), true,
         "record 1: it is damaged (ends inside the event at offset 9981)"},
        {"a chunk ended early", songs, endedEarly, false,
         "record 1: chunk 1000 (2 of 3) is damaged (" + std::to_string(afterEnd) +
             " bytes after End of Track)" + only1},
        {"a chunk ended early, its chunks", songs, endedEarly, true,
         "record 0: it is damaged (" + std::to_string(afterEnd) + " bytes after End of Track)"},
        {"one record that is no song, under a Big Chunks name", songs,
         noSongRecord("Rock      data"), true, ""},
        {"one record that is no song, under another name", noSongRecord("Metadata"), std::nullopt,
         false, "record 0: it is not a song record; nothing of it came back"},
        {"a song record copied",
         Database("Rock", {songRecords[0], songRecords[1], {"Copy", songRecords[1].second}}),
         chunks, false,
         "record 2: chunk 1000 (2 of 3) is a chunk of 'Long' (record 1) already" + only1},
        {"an address book", Database("Addresses", songRecords, "DATA"), std::nullopt, false, ""},
    };
    const std::string folder = home_ / "pair";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::MakeDirs(folder);
        for (const std::string& name : test::ListNames(folder))
            platform::DeleteFile(folder + "/" + name);
        midi_test::WriteFileBytes(folder + "/Rock.pdb", row.songs);
        if (row.chunks)
            midi_test::WriteFileBytes(folder + "/Rock      data.pdb", *row.chunks);
        const std::string path = folder + (row.ofChunks ? "/Rock      data.pdb" : "/Rock.pdb");
        test::ToolOutput run = test::CallTool(RunInspectCommand, {"inspect", path});
        if (row.err.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out.find("problem:"), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "sorvane-tool inspect: '" + path + "' is damaged: " + row.err + "\n");
        // The record's line is followed by what is wrong with it.
        const std::string said = row.err.substr(row.err.find(": ") + 2);
        EXPECT_NE(run.out.find("\n  problem: " + said + "\n"), std::string::npos) << run.out;
    }
    // A Book without split songs: its song database, and the one record of its Big Chunks one.
    MakeBook("Small");
    AddSong("Small", "A.mid", SongOfSize(200));
    ASSERT_EQ(test::CallTool(RunBuildCommand, {"build", home_ / "Small"}).status, 0);
    for (const std::string& path :
         {Places("Small").songDatabasePath, Places("Small").bigChunksDatabasePath}) {
        test::ToolOutput run = test::CallTool(RunInspectCommand, {"inspect", path});
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
    }
}

// What inspect judges is what it read and printed: the song database's bytes as handed over,
// not the file read again (here replaced since).
TEST_F(ToolCommandsTest, TheDamageOfADatabaseIsThatOfTheBytesRead) {
    const auto [songs, chunks] = BuildBook("Rock", "Long.mid", 130000);
    const std::string path = Places("Rock").songDatabasePath;
    ASSERT_TRUE(midi_test::WriteFileBytes(path, midi_test::Ascii("no longer a database")));
    const std::optional<pdb::PdbFile> file = pdb::ParsePdb(songs.data(), songs.size(), nullptr);
    ASSERT_TRUE(file);
    const pdb::DatabaseDamage damage = CheckDatabase(path, *file, songs);
    EXPECT_EQ(damage.First(), "");
    EXPECT_EQ(damage.records, std::vector<std::string>(2));
}

// Cut at any length, the song database (or its Big Chunks database) makes inspect fail exactly
// when extract does not bring every song back whole.
TEST_F(ToolCommandsTest, InspectAndExtractAgreeOnEveryCut) {
    const auto [songs, chunks] = BuildBook("Cut", "B.mid", 70000);
    const std::string folder = home_ / "pair";
    test::MakeDirs(folder);
    int run = 0;
    auto agree = [&](const Bytes& songBytes, const Bytes& chunkBytes, std::size_t cut) {
        midi_test::WriteFileBytes(folder + "/Cut.pdb", songBytes);
        midi_test::WriteFileBytes(folder + "/Cut       data.pdb", chunkBytes);
        const std::string out = home_ / ("out" + std::to_string(++run));
        test::MakeDirs(out);
        const bool whole = pdb::ExtractSongDatabase(folder + "/Cut.pdb", "", out).Whole();
        test::ToolOutput inspect =
            test::CallTool(RunInspectCommand, {"inspect", folder + "/Cut.pdb"});
        ASSERT_EQ(inspect.status == 0, whole) << cut << ": " << inspect.err;
        platform::RemoveTree(out);
    };
    // Every length up to the end of the small song's record and within 200 bytes of either
    // database's end (inside the last song and the last chunk); a stride over the rest.
    auto next = [](std::size_t cut, std::size_t size, std::size_t every) {
        return cut < every || cut + 200 > size ? cut + 1 : cut + 1999;
    };
    for (std::size_t cut = 0; cut <= songs.size(); cut = next(cut, songs.size(), 320))
        agree(Bytes(songs.begin(), songs.begin() + static_cast<long>(cut)), chunks, cut);
    for (std::size_t cut = 0; cut <= chunks.size(); cut = next(cut, chunks.size(), 0))
        agree(songs, Bytes(chunks.begin(), chunks.begin() + static_cast<long>(cut)), cut);
}

}  // namespace
}  // namespace pdb_test
