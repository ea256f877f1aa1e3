// Building a Book's databases as the install does: old chunk files cleared, the song
// database, then the Big Chunks database or the one-record one, with the install's messages.
#include "pdb/build_book.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "pdb/extract.h"
#include "pdb/makepdb.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/staged_set.h"

namespace pdb_test {
namespace {

using midi_test::Ascii;
using midi_test::ToHex;

class BuildBookTest : public PdbFixture {
  protected:
    std::vector<std::string> RecordNames(const std::string& path) {
        Bytes pdb = Read(path);
        std::vector<std::string> names;
        std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
        if (!file)
            return {"(not a database)"};
        for (const pdb::PdbRecord& r : file->records) {
            names.push_back(pdb::ParseMidiRecord(&pdb[r.entry.offset], r.size)
                                .value_or(pdb::MidiRecordView{})
                                .name);
        }
        return names;
    }
};

TEST_F(BuildBookTest, SmallSongsGiveTheOneRecordBigChunksDatabase) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(1000));
    AddSong("Rock", "B.mid", SongOfSize(60000));
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"A", "B"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    EXPECT_EQ(RecordNames(home_ / "Rock/Rock.pdb"), (std::vector<std::string>{"A", "B"}));
    Bytes empty = Read(home_ / "Rock/Rock      data.pdb");
    ASSERT_EQ(empty.size(), 88u);
    EXPECT_EQ(std::string(empty.begin(), empty.begin() + 15), std::string("Rock      data\0", 15));
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks"), std::vector<std::string>{});
}

TEST_F(BuildBookTest, ALargeSongGivesOneRecordPerFurtherChunk) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(150000));
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_EQ(RecordNames(home_ / "Rock/Rock      data.pdb"),
              (std::vector<std::string>{"1000", "1001"}));
}

TEST_F(BuildBookTest, ASecondBuildClearsTheFirstOnesChunks) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(200000));
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks").size(), 3u);
    ASSERT_TRUE(platform::DeleteFile(home_ / "Rock/Long.mid"));
    AddSong("Rock", "Short.mid", SongOfSize(100));
    AddSong("Rock", "bigchunks/notes.txt", Ascii("kept"));
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Short"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(Read(home_ / "Rock/Rock      data.pdb").size(), 88u);
}

TEST_F(BuildBookTest, AllSongsListHasFixedDatabaseNames) {
    MakeBook("All Songs List");
    AddSong("All Songs List", "A.mid", SongOfSize(100));
    ASSERT_EQ(pdb::BuildBookDatabases(Places("All Songs List"), {"A"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "All Songs List"),
              (std::vector<std::string>{"A.mid", "Midi Song Data.pdb", "Midi Song Files.pdb"}));
    Bytes songs = Read(home_ / "All Songs List/Midi Song Files.pdb");
    Bytes chunks = Read(home_ / "All Songs List/Midi Song Data.pdb");
    ASSERT_EQ(chunks.size(), 88u);
    EXPECT_EQ(ToHex(Bytes(songs.begin(), songs.begin() + 32)), ToHex(NameField("Midi Song Files")));
    EXPECT_EQ(ToHex(Bytes(chunks.begin(), chunks.begin() + 32)),
              ToHex(NameField("Midi Song Data")));
}

TEST_F(BuildBookTest, SongDatabaseFailureStopsTheBuild) {
    MakeBook("Rock");
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {}), pdb::BuildResult::Failed);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::string>{
                  "[Error] No *.mid files found",
                  "[ERROR] Failed to create Midi Song Files database during Install."}));
    EXPECT_EQ(test::ListNames(home_ / "Rock"), std::vector<std::string>{});
}

TEST_F(BuildBookTest, BigChunksFailureLetsTheBuildGoOnAndReplacesNothing) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(150000));
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path.ends_with("/Rock      data.pdb");
    });
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long"}), pdb::BuildResult::BigChunksFailed);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::string>{
                  "[ERROR] Unable to open output file 'Rock      data.pdb' in module 'makepdb'",
                  "[ERROR] Failed to create Big Chunks database"}));
    EXPECT_EQ(test::ListNames(home_ / "Rock"), std::vector<std::string>{"Long.mid"});
}

TEST_F(BuildBookTest, OneRecordDatabaseThatCannotBeWritten) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(100));
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path.ends_with("/Rock      data.pdb");
    });
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"A"}), pdb::BuildResult::Failed);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{"[ERROR] Unable to open output file 'Rock      "
                                                    "data.pdb' in module 'makepdb'"}));
    ASSERT_EQ(host_.Boxes().size(), 1u);
    EXPECT_EQ(host_.Boxes()[0].detail, "Input/output error");  // the system's reason
}

// What the handheld gets from a Book: its two databases and the chunk files, with their bytes.
std::map<std::string, Bytes> BookSet(const std::string& folder) {
    std::map<std::string, Bytes> set;
    for (const std::string& name : {std::string("Rock.pdb"), std::string("Rock      data.pdb")})
        set[name] = midi_test::ReadFileBytes(folder + "/" + name).value_or(Bytes{});
    for (const std::string& name : test::ListNames(folder + "/bigchunks"))
        set["bigchunks/" + name] =
            midi_test::ReadFileBytes(folder + "/bigchunks/" + name).value_or(Bytes{});
    return set;
}

std::map<std::string, Bytes> ChunkFiles(const std::map<std::string, Bytes>& set) {
    std::map<std::string, Bytes> chunks;
    for (const auto& [name, bytes] : set) {
        if (name.starts_with("bigchunks/"))
            chunks[name] = bytes;
    }
    return chunks;
}

// A Book installed once (two songs split into three chunk files, and a file of the user's
// beside them), whose songs then changed, so the next set differs from it in every part.
class ReplaceSetTest : public BuildBookTest {
  protected:
    void SetUp() override {
        BuildBookTest::SetUp();
        folder_ = MakeBook("Rock");
        AddSong("Rock", "Long.mid", SongOfSize(150000));
        AddSong("Rock", "Short.mid", SongOfSize(100));
        ASSERT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long", "Short"}),
                  pdb::BuildResult::Built);
        AddSong("Rock", "bigchunks/notes.txt", Ascii("kept"));
        old_ = BookSet(folder_);
        ASSERT_EQ(old_.size(), 5u);
        ASSERT_TRUE(platform::DeleteFile(folder_ + "/Short.mid"));
        AddSong("Rock", "Long.mid", SongOfSize(130000));
        AddSong("Rock", "Other.mid", SongOfSize(70000));
    }

    std::string folder_;
    std::map<std::string, Bytes> old_;
};

TEST_F(ReplaceSetTest, AFailedBuildLeavesThePreviousSetAsItWas) {
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == folder_ + "/Other.mid";
    });
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long", "Other"}), pdb::BuildResult::Failed);
    EXPECT_EQ(BookSet(folder_), old_);
    EXPECT_EQ(test::ListNames(folder_),
              (std::vector<std::string>{"Long.mid", "Other.mid", "Rock      data.pdb", "Rock.pdb",
                                        "bigchunks/"}));
}

// A step of the swap fails (the Big Chunks database's, the song database's): the steps before
// it are undone.
TEST_F(ReplaceSetTest, AFailedSwapPutsBackWhatWentIn) {
    for (const std::string file : {"Rock      data.pdb", "Rock.pdb"}) {
        SCOPED_TRACE(file);
        host_.ClearBoxes();
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Move &&
                   path.find(std::string("/") + platform::kStagingPrefix) != std::string::npos &&
                   path.ends_with("/" + file);
        });
        EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long", "Other"}),
                  pdb::BuildResult::Failed);
        EXPECT_EQ(BoxLines(),
                  (std::vector<std::string>{
                      "[ERROR] Unable to write output file '" + file + "' in module 'makepdb'",
                      "[ERROR] Failed to create Midi Song Files database during Install."}));
        EXPECT_EQ(BookSet(folder_), old_);
        EXPECT_EQ(test::ListNames(folder_),
                  (std::vector<std::string>{"Long.mid", "Other.mid", "Rock      data.pdb",
                                            "Rock.pdb", "bigchunks/"}));
    }
}

// The song database cannot take its place and the chunk folder cannot go back (its third move,
// after the rename that found the name taken and the swap): the box says the files are mixed.
TEST_F(ReplaceSetTest, AnUndoThatFailsSaysTheBooksFilesAreMixed) {
    std::map<std::string, int> moves;
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        if (op != platform::FileOp::Move ||
            path.find(std::string("/") + platform::kStagingPrefix) == std::string::npos)
            return false;
        return path.ends_with("/Rock.pdb") || (path.ends_with("/bigchunks") && ++moves[path] == 3);
    });
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long", "Other"}), pdb::BuildResult::Failed);
    ASSERT_FALSE(host_.Boxes().empty());
    const test::ScriptedHost::Box& box = host_.Boxes()[0];
    EXPECT_EQ(box.text, "Unable to write output file 'Rock.pdb' in module 'makepdb'");
    EXPECT_NE(box.detail.find("could not all be put back"), std::string::npos) << box.detail;
    EXPECT_NE(box.detail.find("old and new ones are mixed"), std::string::npos) << box.detail;
}

// The build is killed (the process ends at once, as by SIGKILL) at each file operation in
// turn, with a file system that swaps two names in one step (true), and with one that cannot,
// where the old chunk folder steps aside before the new one takes its name (false). What the
// kill left, once the next run has cleaned up after it, is the old set or the new one whole,
// never a mix; the next build then keeps the user's file.
class KillTest : public ReplaceSetTest, public testing::WithParamInterface<bool> {};

TEST_P(KillTest, AKillAtAnyMomentLeavesTheOldSetOrTheNewOne) {
    const bool swaps = GetParam();
    // Which parts were new at each kill: the chunk files, the Big Chunks database, the song
    // database.
    std::set<std::string> states;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 500) << "the build never completed";
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            std::map<std::string, int> moves;
            platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
                if (++seen == n)
                    ::_exit(9);
                // No swaps: the second move of a staged part (the swap, after the rename that
                // found the name taken) is refused, the plain rename that follows it is not.
                return !swaps && op == platform::FileOp::Move &&
                       path.find(std::string("/") + platform::kStagingPrefix) !=
                           std::string::npos &&
                       (path.ends_with("/bigchunks") || path.ends_with("data.pdb")) &&
                       ++moves[path] == 2;
            });
            pdb::BuildBookDatabases(Places("Rock"), {"Long", "Other"});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool completed = WEXITSTATUS(status) == 0;
        if (!completed)
            pdb::RemoveStaleBuilds(folder_);

        SCOPED_TRACE("killed at operation " + std::to_string(n) + "\n" +
                     test::DescribeTree(folder_));
        std::map<std::string, Bytes> now = BookSet(folder_);
        auto same = [&](const std::string& name) { return now[name] == old_[name]; };
        const bool newChunks = ChunkFiles(now) != ChunkFiles(old_);
        const bool newBigChunks = !same("Rock      data.pdb");
        const bool newSongs = !same("Rock.pdb");
        states.insert(std::string(newChunks ? "C" : "-") + (newBigChunks ? "B" : "-") +
                      (newSongs ? "S" : "-"));
        // Whatever is in place is whole: the old database or the new one.
        for (const std::string& name :
             {std::string("Rock.pdb"), std::string("Rock      data.pdb")}) {
            std::optional<pdb::PdbFile> file =
                pdb::ParsePdb(now[name].data(), now[name].size(), nullptr);
            ASSERT_TRUE(file) << name;
            if (!same(name)) {
                EXPECT_EQ(file->records.size(), name == "Rock.pdb" ? 2u : 3u) << name;
            }
        }
        if (completed)
            break;
        // Nothing waits in the temporary folder.
        EXPECT_EQ(test::ListNames(tmpDir_), std::vector<std::string>{});
        // The user's file is somewhere in the Book's folder, never lost.
        ASSERT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long", "Other"}),
                  pdb::BuildResult::Built)
            << host_.Describe();
        EXPECT_EQ(test::ListNames(folder_),
                  (std::vector<std::string>{"Long.mid", "Other.mid", "Rock      data.pdb",
                                            "Rock.pdb", "bigchunks/"}));
        EXPECT_EQ(test::ReadFile(folder_ + "/bigchunks/notes.txt"), "kept");
        // Back to the old set for the next round.
        for (const auto& [name, bytes] : old_)
            ASSERT_TRUE(midi_test::WriteFileBytes(folder_ + "/" + name, bytes));
        for (const std::string& name : test::ListNames(folder_ + "/bigchunks")) {
            if (!old_.contains("bigchunks/" + name)) {
                ASSERT_TRUE(platform::DeleteFile(folder_ + "/bigchunks/" + name));
            }
        }
        ASSERT_EQ(BookSet(folder_), old_);
    }
    EXPECT_EQ(states, (std::set<std::string>{"---", "CBS"}));
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KillTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "swapping" : "not_swapping");
                         });

// A folder that carries the song database's name is the user's: the build stops and keeps it.
TEST_F(BuildBookTest, AFolderOfTheDatabasesNameIsKept) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(100));
    test::MakeDirs(home_ / "Rock/Rock.pdb");
    AddSong("Rock", "Rock.pdb/mine.txt", Ascii("mine"));
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"A"}), pdb::BuildResult::Failed);
    EXPECT_EQ(BoxLines(),
              (std::vector<std::string>{
                  "[ERROR] Unable to open output file 'Rock.pdb' in module 'makepdb'",
                  "[ERROR] Failed to create Midi Song Files database during Install."}));
    EXPECT_EQ(test::ListNames(home_ / "Rock"), (std::vector<std::string>{"A.mid", "Rock.pdb/"}));
    EXPECT_EQ(test::ReadFile(home_ / "Rock/Rock.pdb/mine.txt"), "mine");
}

// A chunk folder that is a link: the build replaces the link, and the folder it points to
// keeps its files.
TEST_F(BuildBookTest, AChunkFolderThatIsALinkIsReplacedNotFollowed) {
    MakeBook("Rock");
    AddSong("Rock", "Long.mid", SongOfSize(150000));
    const std::string elsewhere = home_.Songs() + "/elsewhere";
    test::MakeDirs(elsewhere);
    test::WriteFile(elsewhere + "/1000.mid", "not the Book's");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (home_ / "Rock/bigchunks").c_str()), 0);
    EXPECT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"Long"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_EQ(test::ListNames(elsewhere), std::vector<std::string>{"1000.mid"});
    EXPECT_EQ(test::ReadFile(elsewhere + "/1000.mid"), "not the Book's");
    EXPECT_FALSE(platform::IsSymbolicLink(home_ / "Rock/bigchunks"));
    EXPECT_EQ(test::ListNames(home_ / "Rock/bigchunks"),
              (std::vector<std::string>{"1000.mid", "1001.mid"}));
}

// A build left by a process that no longer runs is removed by the next build; one of a
// process that still runs is not.
TEST_F(BuildBookTest, LeftoversOfAnEndedBuildAreRemoved) {
    MakeBook("Rock");
    AddSong("Rock", "A.mid", SongOfSize(100));
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string stale = home_ / ("Rock/" + platform::StagingStem(ended) + "abcdef");
    const std::string live = home_ / ("Rock/" + platform::StagingStem(::getppid()) + "abcdef");
    for (const std::string& folder : {stale, live}) {
        test::MakeDirs(folder + "/bigchunks");
        test::WriteFile(folder + "/Rock.pdb", std::string(78, '\0'));
        test::WriteFile(folder + "/bigchunks/1000.mid", "part");
    }
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Rock"), {"A"}), pdb::BuildResult::Built)
        << host_.Describe();
    EXPECT_FALSE(test::FileExists(stale));
    EXPECT_TRUE(test::FileExists(live + "/bigchunks/1000.mid"));
    ASSERT_TRUE(platform::RemoveTree(live));
}

TEST_F(BuildBookTest, ABookWhoseBigChunksNameWouldNotFitIsRefusedFirst) {
    const std::string book = "A Book Folder Made Elsewhere";  // 28 + "data" is 32 bytes
    MakeBook(book);
    AddSong(book, "A.mid", SongOfSize(100));
    EXPECT_EQ(pdb::BuildBookDatabases(Places(book), {"A"}), pdb::BuildResult::Failed);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{"[ERROR] The database name '" + book +
                                                    "data' is longer than 31 characters in "
                                                    "module 'makepdb'"}));
    EXPECT_EQ(test::ListNames(home_ / book), std::vector<std::string>{"A.mid"});
}

// One limit for both: the largest database a build keeps is the largest extract reads back.
TEST_F(BuildBookTest, ADatabaseLargerThanExtractReadsBackIsRefused) {
    EXPECT_TRUE(pdb::CheckDatabaseSize(pdb::kMaxDatabaseFileSize, "Rock      data.pdb"));
    EXPECT_EQ(BoxLines(), std::vector<std::string>{});
    EXPECT_FALSE(pdb::CheckDatabaseSize(pdb::kMaxDatabaseFileSize + 1, "Rock      data.pdb"));
    EXPECT_EQ(BoxLines(), std::vector<std::string>{
                              "[ERROR] The database 'Rock      data.pdb' would be larger than 512 "
                              "MB.\n\n Please delete some large songs from the Book."});
    const std::string path = home_ / "Rock      data.pdb";
    ASSERT_TRUE(midi_test::WriteFileBytes(path, {}));
    ASSERT_EQ(::truncate(path.c_str(), pdb::kMaxDatabaseFileSize + 1), 0);  // sparse: no disk taken
    test::MakeDirs(home_ / "out");
    pdb::ExtractOutcome outcome = pdb::ExtractSongDatabase(path, "", home_ / "out");
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.error, "it is larger than 512 MB");
}

TEST(InstallSongCountTest, FourHundredSongsAtMost) {
    test::ScriptedHost host;
    EXPECT_TRUE(pdb::CheckInstallSongCount(1));
    EXPECT_TRUE(pdb::CheckInstallSongCount(400));
    EXPECT_TRUE(host.Boxes().empty());
    EXPECT_FALSE(pdb::CheckInstallSongCount(401));
    EXPECT_FALSE(pdb::CheckInstallSongCount(0));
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
