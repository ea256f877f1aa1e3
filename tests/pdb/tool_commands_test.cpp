// sorvane-tool build and inspect for Palm databases, called in-process: what they print, their
// exit status, and the message boxes the build shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdb/pdb_describe.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace pdb_test {
namespace {

class ToolCommandsTest : public PdbFixture {};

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
    EXPECT_EQ(inspect.out, DescribePdb(pdb.data(), pdb.size(), nullptr).value_or("?"));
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
    EXPECT_EQ(usage.err, "usage: sorvane-tool build BOOKDIR\n");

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

}  // namespace
}  // namespace pdb_test
