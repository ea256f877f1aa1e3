// Our libInstAide.so through the binding: users are the folders of the data folder (the login
// name before there is any), and a queued file lands whole in <data>/<user>/install/.
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hotsync/install_libs.h"
#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "support/temp_home.h"

namespace hotsync_test {
namespace {

class InstAideTest : public OurLibraryTest {
  protected:
    std::string Queue(const std::string& user) { return dataDir_ + "/" + user + "/install"; }
};

TEST_F(InstAideTest, BeforeAnyQueueTheLoginNameIsTheOneUser) {
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(Users(), std::vector<std::string>{pw->pw_name});
    // Listing makes nothing on disk.
    EXPECT_FALSE(platform::Exists(dataDir_));
}

TEST_F(InstAideTest, UsersAreTheUserFoldersInByteOrder) {
    for (const char* name : {"bob", "Alice", "carol", "Bob"}) {
        std::filesystem::create_directories(dataDir_ + "/" + name + "/install");
    }
    MakeFile("data/not-a-user.txt", "a file is no user");
    std::filesystem::create_directories(dataDir_ + "/.Trash-1000/install");
    EXPECT_EQ(Users(), (std::vector<std::string>{"Alice", "Bob", "bob", "carol"}));
}

TEST_F(InstAideTest, GetUserAnswersBadIndexAndSmallBufferWithEmptyText) {
    std::filesystem::create_directories(dataDir_ + "/Alice");
    char buffer[180] = "junk";
    std::int32_t size = sizeof buffer;
    EXPECT_LT(libs_->GetUser(1, buffer, &size), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_LT(libs_->GetUser(-1, buffer, &size), 0);

    char small[5] = "junk";
    size = sizeof small;
    EXPECT_LT(libs_->GetUser(0, small, &size), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(size, 6);  // "Alice" and its terminator

    size = sizeof buffer;
    EXPECT_EQ(libs_->GetUser(0, buffer, &size), 0);
    EXPECT_STREQ(buffer, "Alice");
    EXPECT_EQ(size, 6);
    EXPECT_LT(libs_->GetUser(0, nullptr, &size), 0);
    EXPECT_LT(libs_->GetUser(0, buffer, nullptr), 0);
}

TEST_F(InstAideTest, InstallCopiesTheWholeFileAndReplacesAnEarlierCopy) {
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::string song = MakeFile("book/Midi Song Files.pdb", bytes);
    ASSERT_EQ(libs_->InstallFile("Jo Smith", song.c_str()), 0);
    EXPECT_EQ(test::QueuedNames(Queue("Jo Smith")),
              std::vector<std::string>{"Midi Song Files.pdb"});
    EXPECT_EQ(test::ReadFile(test::QueuedPath(Queue("Jo Smith"), "Midi Song Files.pdb")), bytes);
    // The new user is now listed, and the login name is no longer offered.
    EXPECT_EQ(Users(), std::vector<std::string>{"Jo Smith"});

    MakeFile("book/Midi Song Files.pdb", "newer");
    ASSERT_EQ(libs_->InstallFile("Jo Smith", song.c_str()), 0);
    EXPECT_EQ(test::QueuedNames(Queue("Jo Smith")),
              std::vector<std::string>{"Midi Song Files.pdb"});
    EXPECT_EQ(test::ReadFile(test::QueuedPath(Queue("Jo Smith"), "Midi Song Files.pdb")), "newer");
    // The source is left as it was.
    EXPECT_EQ(test::ReadFile(song), "newer");
}

// A copy that cannot be written whole (here a file-size limit, as a full disk would) fails with
// the system's reason, and leaves nothing in the queue.
TEST_F(InstAideTest, ACopyThatCannotBeWrittenSaysTheSystemsReason) {
    const std::string song = MakeFile("book/Rock.pdb", std::string(5000, 'x'));
    std::filesystem::create_directories(Queue("Alice"));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int code = libs_->InstallFile("Alice", song.c_str());
        const std::string said = std::to_string(code) + " " + libs_->LastErrorText();
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(said.rfind("-5 cannot write '" + Queue("Alice") + "/.sorvane-partial-", 0), 0u)
        << said;
    EXPECT_NE(said.find("': File too large"), std::string::npos) << said;
    EXPECT_TRUE(ListNames(Queue("Alice")).empty());
}

TEST_F(InstAideTest, RemoveTakesOnlyThatFileOutOfTheQueue) {
    std::string a = MakeFile("book/a.pdb", "a");
    std::string b = MakeFile("book/b.pdb", "b");
    ASSERT_EQ(libs_->InstallFile("Alice", a.c_str()), 0);
    ASSERT_EQ(libs_->InstallFile("Alice", b.c_str()), 0);
    ASSERT_EQ(libs_->InstallFile("bob", a.c_str()), 0);
    EXPECT_EQ(libs_->RemoveInstallFile("Alice", a.c_str()), 0);
    EXPECT_EQ(test::QueuedNames(Queue("Alice")), std::vector<std::string>{"b.pdb"});
    EXPECT_EQ(test::QueuedNames(Queue("bob")), std::vector<std::string>{"a.pdb"});
    // Removing what is not queued leaves the queue as asked: without it.
    EXPECT_EQ(libs_->RemoveInstallFile("Alice", a.c_str()), 0);
    EXPECT_EQ(libs_->RemoveInstallFile("carol", a.c_str()), 0);
    EXPECT_FALSE(platform::Exists(dataDir_ + "/carol"));
}

// A failed build may have deleted the source already; its earlier copy must still come out.
TEST_F(InstAideTest, RemoveNeedsOnlyTheNameOfTheFile) {
    std::string a = MakeFile("book/a.pdb", "a");
    ASSERT_EQ(libs_->InstallFile("Alice", a.c_str()), 0);
    std::filesystem::remove(a);
    EXPECT_EQ(libs_->RemoveInstallFile("Alice", a.c_str()), 0);
    EXPECT_TRUE(ListNames(Queue("Alice")).empty());
    for (const std::string& path : {Root() + "/book/", Root() + "/book/..", std::string()}) {
        EXPECT_LT(libs_->RemoveInstallFile("Alice", path.c_str()), 0) << path;
    }
}

TEST_F(InstAideTest, UserNamesThatAreNotPlainFolderNamesAreRefused) {
    std::string file = MakeFile("book/a.pdb", "a");
    const std::string bad[] = {"", ".", "..", "a/b", "../escape", "/abs", "tab\there",
                               "line\nbreak", std::string("del\x7f"), std::string(256, 'n'),
                               // Hidden folders are no users: a queue there would never be listed.
                               ".hidden"};
    for (const std::string& user : bad) {
        SCOPED_TRACE(user);
        EXPECT_LT(libs_->InstallFile(user.c_str(), file.c_str()), 0);
        EXPECT_LT(libs_->RemoveInstallFile(user.c_str(), file.c_str()), 0);
    }
    EXPECT_LT(libs_->InstallFile(nullptr, file.c_str()), 0);
    // Nothing was made anywhere: not in the data folder, not beside it.
    EXPECT_FALSE(platform::Exists(dataDir_));
    EXPECT_EQ(ListNames(Root()), (std::vector<std::string>{"book", "config"}));
    // Names the rules allow, letters of any kind included.
    const std::string good[] = {"Zoë Müller", "a..b", std::string(255, 'n')};
    for (const std::string& user : good) {
        EXPECT_EQ(libs_->InstallFile(user.c_str(), file.c_str()), 0) << user;
    }
}

TEST_F(InstAideTest, PathsThatAreNotRegularFilesAreRefused) {
    std::filesystem::create_directories(Root() + "/book");
    const std::string bad[] = {Root() + "/book/missing.pdb", Root() + "/book", "",
                               Root() + "/book/.sorvane-partial-1"};
    MakeFile("book/.sorvane-partial-1", "looks like a copy under way");
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        EXPECT_LT(libs_->InstallFile("Alice", path.c_str()), 0);
    }
    EXPECT_LT(libs_->InstallFile("Alice", nullptr), 0);
    EXPECT_FALSE(platform::Exists(dataDir_));
}

TEST_F(InstAideTest, QueueThatCannotBeWrittenFailsAndLeavesNoPartialFile) {
    std::string file = MakeFile("book/a.pdb", "a");
    // The user's queue folder is a file.
    MakeFile("data/Alice/install", "in the way");
    EXPECT_LT(libs_->InstallFile("Alice", file.c_str()), 0);
    EXPECT_EQ(test::ReadFile(Queue("Alice")), "in the way");
    // The queued file's own name is taken by a folder.
    std::filesystem::create_directories(Queue("bob") + "/a.pdb/keep");
    EXPECT_LT(libs_->InstallFile("bob", file.c_str()), 0);
    EXPECT_LT(libs_->RemoveInstallFile("bob", file.c_str()), 0);
    EXPECT_EQ(ListNames(Queue("bob")), std::vector<std::string>{"a.pdb"});
    EXPECT_TRUE(platform::IsDirectory(Queue("bob") + "/a.pdb/keep"));
    // The data folder itself is a file: no user can be listed or queued.
    std::filesystem::remove_all(dataDir_);
    MakeFile("data", "not a folder");
    EXPECT_LT(libs_->GetUserCount(), 0);
    EXPECT_LT(libs_->InstallFile("Alice", file.c_str()), 0);
}

// A step whose failure the call goes past leaves no reason behind: the reason given is that of
// the failure that ended the call. (Here the users cannot be listed, and a user is still found
// by the name given.)
TEST_F(InstAideTest, TheReasonIsThatOfTheFailureThatEndedTheCall) {
    MakeFile("data", "not a folder");
    const std::string missing = Root() + "/book/missing.pdb";
    EXPECT_EQ(libs_->InstallFile("Alice", missing.c_str()), kInstallBadFile);
    EXPECT_EQ(libs_->LastErrorText(), "'" + missing + "' is not a regular file");
}

TEST_F(InstAideTest, RelativeDataFolderIsRefused) {
    env_.Set("SORVANE_HOTSYNC_DIR", "relative/data");
    std::string file = MakeFile("book/a.pdb", "a");
    EXPECT_LT(libs_->GetUserCount(), 0);
    EXPECT_LT(libs_->InstallFile("Alice", file.c_str()), 0);
}

TEST_F(InstAideTest, DefaultDataFolderIsUnderXdgDataHomeThenHome) {
    std::string file = MakeFile("book/a.pdb", "a");
    env_.Set("SORVANE_HOTSYNC_DIR", std::nullopt);
    env_.Set("XDG_DATA_HOME", Root() + "/xdg");
    ASSERT_EQ(libs_->InstallFile("Alice", file.c_str()), 0);
    EXPECT_EQ(test::QueuedNames(Root() + "/xdg/sorvane-hotsync/Alice/install"),
              std::vector<std::string>{"a.pdb"});
    env_.Set("XDG_DATA_HOME", std::nullopt);
    env_.Set("HOME", Root() + "/home");
    ASSERT_EQ(libs_->InstallFile("Alice", file.c_str()), 0);
    EXPECT_EQ(test::QueuedNames(Root() + "/home/.local/share/sorvane-hotsync/Alice/install"),
              std::vector<std::string>{"a.pdb"});
}

}  // namespace
}  // namespace hotsync_test
