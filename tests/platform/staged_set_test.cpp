// A staged set: written whole out of sight, placed beside or in place of what is there, undone,
// and what a killed run left removed by the next.
#include "platform/staged_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "platform/fault.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/temp_home.h"

namespace {

constexpr const char* kPrefix = platform::kStagingPrefix;

class StagedSetTest : public testing::Test {
  protected:
    test::TempDir folder_{"sorvane-staged"};
    const std::string dir_ = folder_.Path();
};

TEST_F(StagedSetTest, BesideNeverReplacesAndWhatIsNotPlacedGoesWithTheSet) {
    test::WriteFile(folder_ / "taken.mid", "mine");
    {
        std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_);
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

// A file that cannot be written whole leaves nothing in the staging folder.
TEST_F(StagedSetTest, AFailedWriteLeavesNothing) {
    std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_);
    ASSERT_TRUE(set);
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Copy && path.ends_with("/a.mid");
    });
    EXPECT_FALSE(set->Write("a.mid", "new", 3));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(test::ListNames(set->Path("")), std::vector<std::string>{});
}

// A file and a folder replaced, then undone, on a file system that swaps names and on one where
// the old folder steps aside (every swap refused).
TEST_F(StagedSetTest, UndoPutsBackWhatWasReplaced) {
    for (const bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "swapping" : "not swapping");
        test::MakeDirs(folder_ / "chunks");
        test::WriteFile(folder_ / "chunks/old.mid", "old chunk");
        test::WriteFile(folder_ / "db.pdb", "old db");
        std::map<std::string, int> moves;
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            // The second move of each placing is the swap (after the rename that found the name
            // taken).
            const std::string name = path.substr(path.rfind('/') + 1);
            return !swaps && op == platform::FileOp::Move &&
                   path.find(kPrefix) != std::string::npos &&
                   (name == "chunks" || name == "db.pdb") && ++moves[name] == 2;
        });
        std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_);
        ASSERT_TRUE(set);
        test::MakeDirs(set->Path("chunks"));
        ASSERT_TRUE(set->Write("db.pdb", "new db", 6));
        ASSERT_TRUE(set->Place("chunks", "chunks", platform::Placing::Replacing));
        ASSERT_TRUE(set->Place("db.pdb", "db.pdb", platform::Placing::Replacing));
        EXPECT_EQ(test::ReadFile(folder_ / "db.pdb"), "new db");
        EXPECT_EQ(test::ListNames(folder_ / "chunks"), std::vector<std::string>{});
        EXPECT_EQ(test::ReadFile(set->Replaced("chunks") + "/old.mid"), "old chunk");
        EXPECT_TRUE(set->Undo());
        set.reset();
        EXPECT_EQ(test::ListNames(dir_), (std::vector<std::string>{"chunks/", "db.pdb"}));
        EXPECT_EQ(test::ReadFile(folder_ / "chunks/old.mid"), "old chunk");
        EXPECT_EQ(test::ReadFile(folder_ / "db.pdb"), "old db");
    }
}

pid_t EndedProcess() {
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    EXPECT_EQ(::waitpid(ended, nullptr, 0), ended);
    return ended;
}

// A run killed while placing, before and after its set was committed, on a file system that
// swaps names and on one that cannot: the next run puts the old entries back or keeps the new
// ones, never a mix.
TEST_F(StagedSetTest, AKilledRunIsPutBackUnlessItsSetWasComplete) {
    for (const bool swaps : {true, false}) {
        for (const bool committed : {false, true}) {
            SCOPED_TRACE(std::string(swaps ? "swapping" : "not swapping") +
                         (committed ? ", committed" : ", not committed"));
            test::WriteFile(folder_ / "a.pdb", "old a");
            test::MakeDirs(folder_ / "chunks");
            test::WriteFile(folder_ / "chunks/old.mid", "old chunk");
            std::fflush(nullptr);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // No swaps: the second move of each replacing placing (the swap) is refused.
                std::map<std::string, int> moves;
                platform::SetFaultHook([&](platform::FileOp op, const std::string& path) {
                    const std::string name = path.substr(path.rfind('/') + 1);
                    return !swaps && op == platform::FileOp::Move &&
                           path.find(kPrefix) != std::string::npos &&
                           (name == "chunks" || name == "a.pdb") && ++moves[name] == 2;
                });
                std::optional<platform::StagedSet> set = platform::StagedSet::Create(dir_);
                test::MakeDirs(set->Path("chunks"));
                const bool placed = set->Write("a.pdb", "new a", 5) &&
                                    set->Write("b.pdb", "new b", 5) &&
                                    set->Place("chunks", "chunks", platform::Placing::Replacing) &&
                                    set->Place("a.pdb", "a.pdb", platform::Placing::Replacing) &&
                                    set->Place("b.pdb", "b.pdb", platform::Placing::Replacing);
                if (!placed || (committed && !set->Commit()))
                    ::_exit(1);
                ::_exit(0);  // no destructor: as a kill
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_EQ(WEXITSTATUS(status), 0) << test::DescribeTree(dir_);
            platform::RemoveStaleSets(dir_);
            if (committed) {
                EXPECT_EQ(test::ListNames(dir_),
                          (std::vector<std::string>{"a.pdb", "b.pdb", "chunks/"}));
                EXPECT_EQ(test::ReadFile(folder_ / "a.pdb"), "new a");
                EXPECT_EQ(test::ListNames(folder_ / "chunks"), std::vector<std::string>{});
                ASSERT_TRUE(platform::DeleteFile(folder_ / "b.pdb"));
            } else {
                EXPECT_EQ(test::ListNames(dir_), (std::vector<std::string>{"a.pdb", "chunks/"}));
                EXPECT_EQ(test::ReadFile(folder_ / "a.pdb"), "old a");
                EXPECT_EQ(test::ReadFile(folder_ / "chunks/old.mid"), "old chunk");
            }
            ASSERT_TRUE(platform::RemoveTree(folder_ / "chunks"));
        }
    }
}

// Only a staging folder of an ended process of this host is a leftover: a running set's, another
// host's and a folder of the user's whose name only begins like one stay.
TEST_F(StagedSetTest, OnlyLeftoversOfEndedRunsOnThisHostAreRemoved) {
    std::optional<platform::StagedSet> live = platform::StagedSet::Create(dir_);
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->Write("a.mid", "staged", 6));
    std::string liveName = test::ListNames(dir_).at(0);
    liveName.pop_back();  // the "/" of a folder
    const pid_t endedId = EndedProcess();
    const std::string ended = std::to_string(endedId);
    const std::string stale = platform::StagingStem(endedId) + "abc123";
    const std::vector<std::string> kept = {
        liveName,
        kPrefix + ended + "-elsewhere-abc123",  // another host's, on a shared folder
        std::string(kPrefix) + "backup",
        kPrefix + ended + "-abc123",
        platform::StagingStem(endedId) + "abc12",
    };
    for (const std::string& name : kept) test::MakeDirs(folder_ / name);
    test::WriteFile(folder_ / (std::string(kPrefix) + "backup/mine.txt"), "mine");
    test::MakeDirs(folder_ / stale);
    std::vector<std::string> recovered;
    platform::RemoveStaleSets(dir_,
                              [&](const std::string& staging) { recovered.push_back(staging); });
    EXPECT_EQ(recovered, std::vector<std::string>{folder_ / stale});
    std::vector<std::string> expected;
    for (const std::string& name : kept) expected.push_back(name + "/");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::ListNames(dir_), expected);
    EXPECT_EQ(test::ReadFile(live->Path("a.mid")), "staged");
    EXPECT_EQ(test::ReadFile(folder_ / (std::string(kPrefix) + "backup/mine.txt")), "mine");
}

}  // namespace
