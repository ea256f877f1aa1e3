// sorvane-tool hotsync against stand-ins for pilot-link's programs (fake_pilot_link.h).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fake_pilot_link.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace hotsync_test {
namespace {

class HotSyncCommandTest : public FakePilotLinkTest {
  protected:
    void SetUp() override {
        FakePilotLinkTest::SetUp();
        // Must come after the base SetUp, which sets the recording host; with that host still in
        // place the messages would not reach r.err.
        ui::SetHost(nullptr);  // message boxes become lines on standard error
    }

    using Result = test::ToolOutput;
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "hotsync");
        return test::CallTool(RunHotSyncCommand, std::move(args));
    }
    // The last line on standard error (the one that says why).
    static std::string LastLine(const std::string& err) {
        // Trailing newlines go first, so "a\nb\n" becomes "a\nb" and gives "b". Without a newline
        // rfind gives npos, and npos + 1 is 0, so the whole text is returned; empty text stays
        // empty.
        std::string text = err.substr(0, err.find_last_not_of('\n') + 1);
        return text.substr(text.rfind('\n') + 1);
    }
};

TEST_F(HotSyncCommandTest, SendsBothQueuedFilesInOneRunAndEmptiesTheQueue) {
    const std::string queue = Queue("Alice");
    // Read before the run, because a successful run deletes the files whose names the expectations
    // need.
    const std::vector<std::string> queued = ListNames(queue);
    ASSERT_EQ(queued.size(), 2u);
    // The folder is "Alice" but the option says "alice": the user is found whatever the case, and
    // the paths below still use the folder's own spelling.
    Result r = Run({"--user", "alice", "--port", "usb:"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ArgsOf("pilot-install-user"), "-p\nusb:\n-l\n");
    EXPECT_EQ(ArgsOf("pilot-xfer"),
              "-p\nusb:\n-i\n" + queue + "/" + queued[0] + "\n" + queue + "/" + queued[1] + "\n");
    EXPECT_EQ(r.out,
              "sent '" + queue + "/" + queued[0] + "'\nsent '" + queue + "/" + queued[1] + "'\n");
    EXPECT_TRUE(ListNames(queue).empty());
}

TEST_F(HotSyncCommandTest, WithoutAPortPilotLinkTakesItsOwn) {
    Queue("Alice");
    Result r = Run({"--user", "Alice"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ArgsOf("pilot-install-user"), "-l\n");
    // rfind with position 0 matches only at the start, so this proves that no -p comes before -i.
    EXPECT_EQ(ArgsOf("pilot-xfer").rfind("-i\n", 0), 0u);
}

TEST_F(HotSyncCommandTest, ErrorLinesAreAFailureThoughTheStatusIsZero) {
    const std::string queue = Queue("Alice");
    const std::vector<std::string> queued = ListNames(queue);
    env_.Set("FAKE_XFER", "errors");
    Result r = Run({"--user", "Alice"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(LastLine(r.err), "sorvane-tool hotsync: pilot-xfer: ERROR: Unable to install '" +
                                   queue + "/" + queued[0] + "'. Error -5");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ListNames(queue), queued);  // still queued for the next try
}

TEST_F(HotSyncCommandTest, TheDevicesUserIsCheckedFirst) {
    const std::string queue = Queue("Alice");
    // The space matters: the name must be read to the end of the "Palm user:" line, not to the
    // first blank.
    env_.Set("FAKE_PALM_USER", "Bob Jones");
    Result r = Run({"--user", "Alice"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(LastLine(r.err),
              "sorvane-tool hotsync: the handheld's user is 'Bob Jones', not 'Alice'");
    EXPECT_EQ(ArgsOf("pilot-xfer"), "");
    EXPECT_EQ(ListNames(queue).size(), 2u);
}

// A handheld names its user in its own character set.
TEST_F(HotSyncCommandTest, DeviceUserInTheHandheldsCharacterSetMatches) {
    // The queue folder has the u-umlaut as the two UTF-8 bytes C3 BC, while the device sends the
    // single byte FC. A plain byte comparison would refuse this user.
    Queue("M\xc3\xbcller");
    env_.Set("FAKE_PALM_USER", "M\xfcller");
    Result r = Run({"--user", "M\xc3\xbcller"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ArgsOf("pilot-xfer"), "");
}

TEST_F(HotSyncCommandTest, NoDeviceEndsAtTheTimeLimit) {
    Queue("Alice");
    env_.Set("FAKE_DEVICE", "none");
    const auto start = std::chrono::steady_clock::now();
    Result r = Run({"--user", "Alice", "--timeout", "1"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(LastLine(r.err),
              "sorvane-tool hotsync: no handheld answered pilot-install-user within 1 second");
    EXPECT_EQ(ArgsOf("pilot-xfer"), "");
}

// Ctrl-C while pilot-link waits: the tool stops it (it runs in a group of its own, which the
// terminal's signal does not reach) and says so.
TEST_F(HotSyncCommandTest, InterruptStopsTheWaitingProgram) {
    Queue("Alice");
    env_.Set("FAKE_DEVICE", "none");
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    // A separate process lets SIGINT hit the tool without ending the test runner. If exec fails,
    // the child leaves through _exit, so it never runs the rest of the tests.
    const pid_t tool = ::fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::execl(SORVANE_TOOL, SORVANE_TOOL, "hotsync", "--user", "Alice", nullptr);
        ::_exit(127);
    }
    ::close(err[1]);
    // Once the stand-in runs, it has written its arguments.
    for (int i = 0; i < 500 && ArgsOf("pilot-install-user").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(tool, SIGINT);
    // Reading to end of file comes before waitpid, so the tool cannot block on a full pipe. The
    // end comes only when every write end is closed, which is why the parent closed its own above.
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    // The tool has to catch the signal and exit by itself; being killed by SIGINT would fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitFailed);
    EXPECT_EQ(LastLine(said), "sorvane-tool hotsync: cancelled");
}

// A J-Pilot user's files are the copies its install list names; once sent, the lines go.
TEST_F(HotSyncCommandTest, JPilotUserSendsWhatItsListNames) {
    std::filesystem::create_directories(home_ + "/.jpilot");
    MakeFile("home/.jpilot/jpilot.rc", "user Alice\n");
    MakeFile("home/.jpilot/jpilot.install", "/their/Frotz.prc\n");
    const std::string song = MakeFile("Rock/Rock.pdb", "songs");
    ASSERT_EQ(libs_->InstallFile("Alice (J-Pilot)", song.c_str()), 0);
    const std::string list = test::ReadFile(home_ + "/.jpilot/jpilot.install");
    // The copy's path is the second line without its newline. For "/a\n/b\n" the size is 6 and the
    // first newline is at 2, so this takes 2 characters from position 3: "/b".
    const std::string copy = list.substr(list.find('\n') + 1, list.size() - list.find('\n') - 2);
    Result r = Run({"--user", "Alice (J-Pilot)"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ArgsOf("pilot-xfer"), "-i\n" + copy + "\n");
    // Only the line that was sent goes; the entry that was there before stays.
    EXPECT_EQ(test::ReadFile(home_ + "/.jpilot/jpilot.install"), "/their/Frotz.prc\n");
    EXPECT_FALSE(platform::Exists(copy));
}

TEST_F(HotSyncCommandTest, RefusalsSayWhy) {
    Queue("Alice");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string path;  // "" keeps the test's PATH
        std::string err;
        int status;
    };
    const Row rows[] = {
        {"no user",
         {},
         "",
         "usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]",
         kExitUsage},
        {"unknown user", {"--user", "Carol"}, "", "no Palm user 'Carol'", kExitFailed},
        {"nothing queued", {"--user", "bob"}, "", "nothing is queued for 'bob'", kExitFailed},
        {"a host cannot be bound",
         {"--user", "Alice", "--port", "net:palm.example:14238"},
         "",
         "pilot-link cannot listen on 'net:palm.example:14238': use net:any or net:any:PORT",
         kExitFailed},
        {"port that reads as an option",
         {"--user", "Alice", "--port", "-h"},
         "",
         "'-h' is not a port",
         kExitFailed},
        {"pilot-link only in a relative folder",
         {"--user", "Alice"},
         "bin:/usr/bin:/bin",
         "pilot-xfer was not found on PATH: install pilot-link",
         kExitFailed},
    };
    // Makes bob a known user with an empty queue, so his row gets a different refusal from
    // Carol's.
    std::filesystem::create_directories(dataDir_ + "/bob");
    // The relative PATH entry "bin" would find the stand-ins from here.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A PATH set here stays set for the rows after it, so the row that changes it comes last.
        if (!row.path.empty())
            env_.Set("PATH", row.path);
        Result r = Run(row.args);
        EXPECT_EQ(r.status, row.status);
        // The whole error text is compared, so a second message would fail the row as well.
        EXPECT_EQ(r.err, "sorvane-tool hotsync: " + row.err + "\n");
        EXPECT_EQ(ArgsOf("pilot-install-user"), "");
    }
    // The working folder belongs to the whole process, and later tests must not start in this
    // test's temporary folder.
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace hotsync_test
