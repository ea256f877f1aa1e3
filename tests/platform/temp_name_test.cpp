// Temporary names: the folder chosen, the prefix, and that a name in use is never returned.
#include "platform/temp_name.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

class MakeTempNameTest : public testing::Test {
  protected:
    // The number at the end of a name made by MakeTempName.
    static unsigned long NumberOf(const std::string& name) {
        return std::stoul(name.substr(name.rfind("sorvanetmp") + 10));
    }
    test::TempDir folder_{"sorvane-tempname"};
    const std::string dir_ = folder_.Path();
};

TEST_F(MakeTempNameTest, UsesTmpFolderAndPrefix) {
    test::ScopedEnv tmp("TMP", dir_.c_str());
    auto name = platform::MakeTempName();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rfind(dir_ + "/sorvanetmp", 0), 0u) << *name;
    EXPECT_FALSE(platform::Exists(*name)) << "the name is not reserved by creating a file";

    // A trailing slash is not doubled.
    test::ScopedEnv slash("TMP", (dir_ + "/").c_str());
    auto second = platform::MakeTempName();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rfind(dir_ + "/sorvanetmp", 0), 0u) << *second;
    EXPECT_NE(*name, *second);
}

TEST_F(MakeTempNameTest, IgnoresQuotesWhenPlainValueIsNoFolder) {
    test::ScopedEnv tmp("TMP", ("\"" + dir_ + "\"").c_str());
    auto name = platform::MakeTempName();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rfind(dir_ + "/sorvanetmp", 0), 0u) << *name;
}

TEST_F(MakeTempNameTest, FallsBackToSystemTempFolder) {
    test::ScopedEnv tmp("TMP", (dir_ + "/missing").c_str());
    test::ScopedEnv tmpdir("TMPDIR", dir_.c_str());
    auto name = platform::MakeTempName();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rfind(dir_ + "/sorvanetmp", 0), 0u) << *name;

    test::ScopedEnv unset("TMP", std::nullopt);
    auto other = platform::MakeTempName();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->rfind(dir_ + "/sorvanetmp", 0), 0u) << *other;
}

TEST_F(MakeTempNameTest, SkipsNamesInUseIncludingDanglingLinks) {
    test::ScopedEnv tmp("TMP", dir_.c_str());
    auto first = platform::MakeTempName();
    ASSERT_TRUE(first);
    unsigned long n = NumberOf(*first);
    // The next numbers are taken: two files and a link that points nowhere.
    auto nameFor = [&](unsigned long k) { return dir_ + "/sorvanetmp" + std::to_string(k); };
    ASSERT_NE(std::fopen(nameFor(n + 1).c_str(), "w"), nullptr);
    ASSERT_EQ(::mkdir(nameFor(n + 2).c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir_ + "/nowhere").c_str(), nameFor(n + 3).c_str()), 0);
    auto next = platform::MakeTempName();
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, nameFor(n + 4));
    ::rmdir(nameFor(n + 2).c_str());
}

TEST_F(MakeTempNameTest, NoNameWhenPathTooLong) {
    // A folder whose path leaves no room for the name within 260 characters.
    std::string deep = dir_;
    std::vector<std::string> made;
    while (deep.size() < 260) {
        deep += "/" + std::string(50, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
        made.push_back(deep);
    }
    test::ScopedEnv tmp("TMP", deep.c_str());
    EXPECT_FALSE(platform::MakeTempName());
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

// A killed run's work files go when the next run first names one there; files of running
// processes, links and names of other forms stay.
TEST_F(MakeTempNameTest, RemovesWorkFilesOfProcessesThatAreGone) {
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    auto name = [](pid_t pid, int n) {
        return "sorvanetmp" + std::to_string(static_cast<unsigned long long>(pid) * 100000ull + n);
    };
    auto make = [&](const std::string& file) {
        std::FILE* f = std::fopen((dir_ + "/" + file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    };
    make(name(gone, 3));
    make(name(::getpid(), 99999));  // ours, which the run may still use
    make(name(::getppid(), 5));     // of a process that runs
    make("sorvanetmpnotanumber");
    ASSERT_EQ(::symlink("/etc/hostname", (dir_ + "/" + name(gone, 4)).c_str()), 0);
    test::ScopedEnv tmp("TMP", dir_.c_str());
    ASSERT_TRUE(platform::MakeTempName());
    std::vector<std::string> left;
    for (const auto& e : platform::ListDir(dir_)) left.push_back(e.name);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{name(gone, 4), name(::getpid(), 99999), name(::getppid(), 5),
                                      "sorvanetmpnotanumber"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
