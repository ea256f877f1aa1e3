// sorvane-tool install BOOKDIR --user NAME: what it queues, its exit status, and the one-line
// reasons on standard error.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "hotsync/hotsync_fixture.h"
#include "platform/paths.h"
#include "support/midi_builder.h"
#include "support/program_runs.h"
#include "support/temp_home.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace hotsync_test {
namespace {

// Runs the install command inside the test's own process against the queue folders of HotSyncTest.
// The Book is the folder "Rock", and the databases built for it take their names from that folder.
class InstallCommandTest : public HotSyncTest {
  protected:
    void SetUp() override {
        HotSyncTest::SetUp();
        ui::SetHost(nullptr);  // message boxes become lines on standard error
        // Work files in a folder of the test's own, apart from tests running beside it.
        std::filesystem::create_directories(Root() + "/tmp");
        env_.Set("TMP", Root() + "/tmp");
        books = Root() + "/books";
        book = books + "/Rock";
        std::filesystem::create_directories(book);
    }
    // `size` is the least the song may have. A failed ASSERT_TRUE returns from this helper alone:
    // the test is marked as failed but goes on.
    void PutSong(const std::string& title, std::size_t size) {
        ASSERT_TRUE(
            midi_test::WriteFileBytes(book + "/" + title + ".mid", midi_test::SongOfAtLeast(size)));
    }
    // The stamps are cut from the names and the list is sorted. A queue folder that was never made
    // counts as empty, so the failure tests can use this without creating one.
    std::vector<std::string> Queued(const std::string& user) {
        return test::QueuedNames(dataDir_ + "/" + user + "/install");
    }

    using Result = test::ToolOutput;
    // The command expects its own name as the first argument, as it would get it from the tool's
    // main, so the rows below leave it out.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "install");
        return test::CallTool(RunInstallCommand, std::move(args));
    }

    std::string books, book;
};

TEST_F(InstallCommandTest, BuildsAndQueuesBothDatabases) {
    UseOurLibraryWithUsers({"Alice", "bob"});
    PutSong("Jazz", 200);
    PutSong("Big", 150000);
    struct Row {
        const char* name;
        std::vector<std::string> args;
    };
    // The rows differ just in how the Book and the user are written; the expected output is the
    // same for each. "BOB" is therefore reported as "bob", and the relative "books/Rock/" as the
    // full path without its last slash.
    const Row rows[] = {
        {"user as listed", {book, "--user", "bob"}},
        {"user in other letters, option first", {"--user", "BOB", book}},
        {"relative folder with a slash, --user=", {"books/Rock/", "--user=bob"}},
    };
    std::string cwd = *platform::GetWorkingDir();
    // The third row's relative folder is resolved from here. The command runs in this process, so
    // it sees the change.
    ASSERT_EQ(::chdir(Root().c_str()), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the stamped copies of the row before could still be there and be counted
        // with this row's two.
        std::filesystem::remove_all(dataDir_ + "/bob/install");
        Result r = Run(row.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out,
                  "queued '" + book + "/Rock.pdb' and '" + book + "/Rock      data.pdb' for bob\n");
        // The data database comes first because a space sorts before a full stop.
        EXPECT_EQ(Queued("bob"), (std::vector<std::string>{"Rock      data.pdb", "Rock.pdb"}));
        EXPECT_EQ(test::ReadFile(test::QueuedPath(dataDir_ + "/bob/install", "Rock.pdb")),
                  test::ReadFile(book + "/Rock.pdb"));
        EXPECT_GT(test::ReadFile(test::QueuedPath(dataDir_ + "/bob/install", "Rock      data.pdb"))
                      .size(),
                  88u);
        EXPECT_TRUE(Queued("Alice").empty());
        // The working directory is as it was.
        EXPECT_EQ(*platform::GetWorkingDir(), Root());
    }
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // after this one.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    // The command keeps no settings.
    EXPECT_FALSE(std::filesystem::exists(books + "/loader.ini"));
}

// Each row breaks one thing and leaves the rest in order, so that the message can be tied to its
// cause. The usage rows, for example, have a working library, a song and both users.
TEST_F(InstallCommandTest, FailuresQueueNothing) {
    struct Row {
        const char* name;
        std::optional<std::string> library;  // the registry value; nullopt: none
        std::vector<std::string> args;
        std::string err;
        bool withSong = true;
        bool queueIsAFile = false;
    };
    // Errors in the command line end with the usage. The other failures, such as an unknown user
    // or an empty Book, are expected without it.
    const auto usage = [](const std::string& reason) {
        return "sorvane-tool install: " + reason +
               " (usage: sorvane-tool install BOOKDIR --user NAME)\n";
    };
    const Row rows[] = {
        {"no arguments", kPluginDir, {}, usage("BOOKDIR is missing")},
        {"no user", kPluginDir, {book}, usage("--user NAME is missing")},
        {"empty user",
         kPluginDir,
         {book, "--user", ""},
         usage("--user needs a NAME, not an empty one")},
        {"two folders",
         kPluginDir,
         {book, book, "--user", "bob"},
         usage("unexpected argument '" + book + "'")},
        {"unknown option", kPluginDir, {book, "--user", "bob", "-f"}, usage("unknown option '-f'")},
        {"not a folder",
         kPluginDir,
         {Root() + "/nothing", "--user", "bob"},
         "sorvane-tool install: '" + Root() + "/nothing' is not a folder\n"},
        {"unknown user",
         kPluginDir,
         {book, "--user", "carol"},
         "sorvane-tool install: no Palm user 'carol' (users: Alice, bob); sorvane-tool users "
         "--add NAME makes one named as the handheld\n"},
        {"no library folder",
         std::nullopt,
         {book, "--user", "bob"},
         "Install Error: Could not find path to Install DLLs\n"},
        {"library cannot install",
         kFakes + "/no_install_file",
         {book, "--user", "bob"},
         "sorvane-tool install: cannot use the install library " + kFakes +
             "/no_install_file/libInstAide.so (code -5)\n"},
        {"empty book",
         kPluginDir,
         {book, "--user", "bob"},
         "Error: Cannot install an empty book.  You can delete the book on the Palm without "
         "deleting the Playlist (starting with Sorvane Player version 2.0)\n",
         false},
        {"queue cannot be written",
         kPluginDir,
         {book, "--user", "bob"},
         // One line: the Install's message, then the step that failed and the system's reason.
         "ERROR: Install of book 'Rock'  failed. cannot make the folder '" + dataDir_ +
             "/bob/install': Not a directory\n",
         true,
         true},
        {"queue on a full disk",
         kFakes + "/full_queue",
         {book, "--user", "bob"},
         "ERROR: Install of book 'Rock'  failed. cannot write "
         "'/data/Alice/install/.sorvane-partial-1-0': No space left on device\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Everything is set up afresh for each row. A registry file left from the row before would
        // still name a library in the row that must have none, and a plain file in place of bob's
        // queue would stay in the way.
        std::filesystem::remove(registryFile_);
        std::filesystem::remove_all(dataDir_);
        std::filesystem::remove_all(book);
        std::filesystem::create_directories(book);
        if (row.library)
            SetRegistryPath(*row.library);
        // The user folders are what the "unknown user" row's message lists as "Alice, bob".
        for (const char* user : {"Alice", "bob"})
            std::filesystem::create_directories(dataDir_ + "/" + user);
        if (row.withSong)
            PutSong("Jazz", 200);
        // A plain file where the queue folder should be makes creating that folder fail, whoever
        // runs the tests; taking write permission away would not stop root.
        if (row.queueIsAFile)
            MakeFile("data/bob/install", "not a folder");
        Result r = Run(row.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
        if (!row.queueIsAFile) {
            EXPECT_TRUE(Queued("bob").empty());
        }
        EXPECT_TRUE(Queued("Alice").empty());
    }
}

// Ctrl-C while the install waits (here for another install into the same queue): nothing is
// queued, and the tool ends as convert does on Ctrl-C, with the interrupted status.
TEST_F(InstallCommandTest, InterruptedWhileWaitingQueuesNothing) {
    UseOurLibraryWithUsers({"Alice"});
    PutSong("Jazz", 200);
    // The lock is held through a descriptor of this process until the tool has ended, so the
    // install cannot get past its wait. O_CLOEXEC keeps the descriptor out of the program started
    // below, which would otherwise share the lock.
    const int other =
        ::open((dataDir_ + "/Alice/.sorvane-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // The real executable is run, as an interrupt sent to a command called in-process would hit
    // the test itself. The predicate looks for the waiting message, so that the interrupt comes
    // during the wait and not while the tool is still starting.
    const test::InterruptedRun run = test::RunAndInterrupt(
        {SORVANE_TOOL, "install", book, "--user", "Alice"}, [](const std::string& errors) {
            return errors.find("waiting for it") != std::string::npos;
        });
    ::close(other);
    EXPECT_EQ(run.exitStatus, kExitInterrupted) << run.errors;
    EXPECT_EQ(run.errors,
              "Another install is under way: waiting for it (Ctrl-C stops the install)\n"
              "sorvane-tool install: interrupted: nothing was queued\n");
    EXPECT_TRUE(Queued("Alice").empty());
}

}  // namespace
}  // namespace hotsync_test
