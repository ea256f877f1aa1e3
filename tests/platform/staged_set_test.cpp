// A staged set: written whole out of sight, placed beside or in place of what is there, undone,
// and what a killed run left removed by the next.
#include "platform/staged_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/fault.h"
#include "support/temp_dir.h"
#include "support/temp_home.h"

namespace {

constexpr const char* kPrefix = ".sorvane-test-set-";

class StagedSetTest : public testing::Test {
  protected:
    test::TempDir folder_{"sorvane-staged"};
    const std::string dir_ = folder_.Path();
};

TEST_F(StagedSetTest, BesideNeverReplacesAndWhatIsNotPlacedGoesWithTheSet) {
    test::WriteFile(folder_ / "taken.mid", "mine");
    {
        std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_, kPrefix);
        ASSERT_TRUE(set);
        ASSERT_TRUE(set->Write("a.mid", "new", 3));
        ASSERT_TRUE(set->Write("b.mid", "left", 4));
        EXPECT_FALSE(set->Place("a.mid", "taken.mid", platform::Placing::Beside));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_TRUE(set->Place("a.mid", "free.mid", platform::Placing::Beside));
    }
    EXPECT_EQ(test::ListNames(dir_), (std::vector<std::string>{"free.mid", "taken.mid"}));
    EXPECT_EQ(test::ReadFile(folder_ / "free.mid"), "new");
    EXPECT_EQ(test::ReadFile(folder_ / "taken.mid"), "mine");
}

// A file and a folder replaced, then undone, on a file system that swaps names and on one where
// the old folder steps aside (every swap refused).
TEST_F(StagedSetTest, UndoPutsBackWhatWasReplaced) {
    for (const bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "swapping" : "not swapping");
        test::MakeDirs(folder_ / "chunks");
        test::WriteFile(folder_ / "chunks/old.mid", "old chunk");
        test::WriteFile(folder_ / "db.pdb", "old db");
        std::set<std::string> refused;
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            // The first move of each placing is the swap.
            const std::string name = path.substr(path.rfind('/') + 1);
            return !swaps && op == platform::FileOp::Move &&
                   path.find(kPrefix) != std::string::npos &&
                   (name == "chunks" || name == "db.pdb") && refused.insert(name).second;
        });
        std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_, kPrefix);
        ASSERT_TRUE(set);
        test::MakeDirs(set->Path("chunks"));
        ASSERT_TRUE(set->Write("db.pdb", "new db", 6));
        ASSERT_TRUE(set->Place("chunks", "chunks", platform::Placing::Replacing));
        ASSERT_TRUE(set->Place("db.pdb", "db.pdb", platform::Placing::Replacing));
        EXPECT_EQ(test::ReadFile(folder_ / "db.pdb"), "new db");
        EXPECT_EQ(test::ListNames(folder_ / "chunks"), std::vector<std::string>{});
        EXPECT_EQ(test::ReadFile(set->Replaced("chunks") + "/old.mid"), "old chunk");
        set->Undo();
        set.reset();
        EXPECT_EQ(test::ListNames(dir_), (std::vector<std::string>{"chunks/", "db.pdb"}));
        EXPECT_EQ(test::ReadFile(folder_ / "chunks/old.mid"), "old chunk");
        // Where the file system swapped names, the old file waited and came back.
        EXPECT_EQ(test::ReadFile(folder_ / "db.pdb"), swaps ? "old db" : "new db");
    }
}

// A run killed between the two renames of a folder that stepped aside: the folder gets its name
// back, and the staging folder goes; a running set's is kept.
TEST_F(StagedSetTest, LeftoversOfEndedRunsAreRemovedAndAnOldEntryGetsItsNameBack) {
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string stale = folder_ / (kPrefix + std::to_string(ended) + "-abcdef");
    test::MakeDirs(platform::AsidePath(stale, "chunks"));
    test::WriteFile(platform::AsidePath(stale, "chunks") + "/old.mid", "old chunk");
    std::optional<platform::StagedSet> live = platform::StagedSet::Create(dir_, kPrefix);
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->Write("a.mid", "staged", 6));
    std::vector<std::string> recovered;
    platform::RemoveStaleSets(dir_, kPrefix,
                              [&](const std::string& staging) { recovered.push_back(staging); });
    EXPECT_EQ(recovered, std::vector<std::string>{stale});
    EXPECT_EQ(test::ReadFile(folder_ / "chunks/old.mid"), "old chunk");
    EXPECT_EQ(test::ListNames(dir_).size(), 2u);  // the chunk folder and the live staging folder
    EXPECT_EQ(test::ReadFile(live->Path("a.mid")), "staged");
}

}  // namespace
