// sorvane-tool hotsync against stand-ins for pilot-link's programs (fake_pilot_link.h), which
// print what the real ones print.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fake_pilot_link.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "plugins/jpilot.h"
#include "support/program_runs.h"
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
    const std::vector<std::string> queued = ListNames(queue);
    ASSERT_EQ(queued.size(), 2u);
    Result r = Run({"--user", "alice", "--port", "net:any"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ArgsOf("pilot-install-user"), "-p\nnet:any\n-l\n");
    EXPECT_EQ(ArgsOf("pilot-xfer"), "-p\nnet:any\n-i\n" + queue + "/" + queued[0] + "\n" + queue +
                                        "/" + queued[1] + "\n");
    EXPECT_EQ(r.out,
              "sent '" + queue + "/" + queued[0] + "'\nsent '" + queue + "/" + queued[1] + "'\n");
    EXPECT_TRUE(ListNames(queue).empty());
}

// The ports pilot-link listens on: any address (a port only after "any"), or an address of
// this machine as an IPv4 literal or "localhost"; without one, pilot-link's $PILOTPORT.
TEST_F(HotSyncCommandTest, PortsAsPilotLinkTakesThem) {
    const std::string taken[] = {"net:any", "net:any:14238", "net:127.0.0.1",   "net:localhost",
                                 "net:",    "/dev/ttyUSB0",  "usb:/dev/ttyUSB1"};
    for (const std::string& port : taken) {
        SCOPED_TRACE(port);
        Queue("Alice");
        Result r = Run({"--user", "Alice", "--port", port});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ArgsOf("pilot-install-user"), "-p\n" + port + "\n-l\n");
    }
    Queue("Alice");
    Result r = Run({"--user", "Alice"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ArgsOf("pilot-install-user"), "-l\n");
    EXPECT_EQ(ArgsOf("pilot-xfer").rfind("-i\n", 0), 0u);
}

// pilot-xfer says ERROR on its standard error and exits 0: nothing went over, both stay queued,
// and pilot-link's own words are the reason.
TEST_F(HotSyncCommandTest, RefusedInstallsStayQueuedWithPilotLinksReason) {
    struct Row {
        const char* xfer;
        std::size_t left;  // files still queued
        std::string err;
    };
    const std::string refused = "pilot-xfer: ERROR: pi_file_install failed (-301, PalmOS 0x0010).";
    const Row rows[] = {
        {"refuse", 2, "nothing was sent, the 2 files stay queued: " + refused},
        {"refuse-second", 1, "1 of the 2 files stays queued: " + refused},
        // Its last words come after a burst of others on the same stream.
        {"burst", 2, "nothing was sent, the 2 files stay queued: " + refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xfer);
        const std::string queue = Queue("Alice");
        const std::vector<std::string> queued = ListNames(queue);
        env_.Set("FAKE_XFER", row.xfer);
        Result r = Run({"--user", "Alice"});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(LastLine(r.err), "sorvane-tool hotsync: " + row.err);
        const std::vector<std::string> left = ListNames(queue);
        ASSERT_EQ(left.size(), row.left);
        // The first went over; the second did not, and is sent again next time.
        if (row.left == 1) {
            EXPECT_EQ(left[0], queued[1]);
            EXPECT_EQ(r.out, "sent '" + queue + "/" + queued[0] + "'\n");
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(HotSyncCommandTest, PilotLinksReasonsWhenItCannotListen) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> pilotPort;
        std::string err;
    };
    const Row rows[] = {
        {"no port at all",
         {"--user", "Alice"},
         std::nullopt,
         "pilot-install-user: Unable to determine port to bind (give --port or set PILOTPORT)"},
        {"usb: without USB support",
         {"--user", "Alice", "--port", "usb:"},
         "net:any",
         "pilot-install-user: Unable to bind to port: usb: (this pilot-link has no USB support: "
         "try /dev/ttyUSB0 or net:any)"},
        {"a serial port that is not there",
         {"--user", "Alice", "--port", "/dev/ttyS9"},
         "net:any",
         "pilot-install-user: Unable to bind to port: /dev/ttyS9"},
    };
    env_.Set("FAKE_UNBINDABLE", "/dev/ttyS9");
    const std::string queue = Queue("Alice");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        env_.Set("PILOTPORT", row.pilotPort);
        Result r = Run(row.args);
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(LastLine(r.err), "sorvane-tool hotsync: " + row.err);
        EXPECT_EQ(ArgsOf("pilot-xfer"), "");
        EXPECT_EQ(ListNames(queue).size(), 2u);
    }
}

// The handheld's user first; one that has no queue here can get one, and its name is shown as
// it may be shown on a terminal.
TEST_F(HotSyncCommandTest, TheDevicesUserIsCheckedFirst) {
    const std::string queue = Queue("Alice");
    struct Row {
        std::string handheld;
        std::string err;
    };
    std::filesystem::create_directories(dataDir_ + "/Bob Jones");
    const Row rows[] = {
        {"Bob Jones", "the handheld's user is 'Bob Jones', not 'Alice'"},
        {"Carol",
         "the handheld's user is 'Carol', not 'Alice' (sorvane-tool users --add 'Carol' "
         "makes a queue user of the handheld's name)"},
        {"ali\x1b[2Kce",
         "the handheld's user is 'ali\\x1b[2Kce', not 'Alice' (sorvane-tool users --add "
         "'ali\\x1b[2Kce' makes a queue user of the handheld's name)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handheld);
        env_.Set("FAKE_PALM_USER", row.handheld);
        Result r = Run({"--user", "Alice"});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(LastLine(r.err), "sorvane-tool hotsync: " + row.err);
        EXPECT_EQ(ArgsOf("pilot-xfer"), "");
        EXPECT_EQ(ListNames(queue).size(), 2u);
    }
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

// What pilot-xfer leaves running in its process group ends with the run.
TEST_F(HotSyncCommandTest, WhatPilotLinkLeftRunningEndsWithIt) {
    Queue("Alice");
    env_.Set("FAKE_XFER", "linger");
    Result r = Run({"--user", "Alice"});
    EXPECT_EQ(r.status, 0) << r.err;
    const pid_t left = std::stoi(test::ReadFile(log_ + "/linger.pid"));
    EXPECT_TRUE(test::ProcessEnds(left)) << left;
}

// Ctrl-C while pilot-link waits: the tool stops it (it runs in a group of its own, which the
// terminal's signal does not reach) and says so.
TEST_F(HotSyncCommandTest, InterruptStopsTheWaitingProgram) {
    Queue("Alice");
    env_.Set("FAKE_DEVICE", "none");
    // Once the stand-in runs, it has written its arguments.
    const test::InterruptedRun run = test::RunAndInterrupt(
        {SORVANE_TOOL, "hotsync", "--user", "Alice"},
        [&](const std::string&) { return !ArgsOf("pilot-install-user").empty(); });
    EXPECT_EQ(run.exitStatus, kExitInterrupted);
    EXPECT_EQ(LastLine(run.errors),
              "sorvane-tool hotsync: interrupted: what was not sent stays queued");
}

// A J-Pilot user's files are the copies its install list names; once sent, the lines go. A
// home that names no user takes any handheld, as J-Pilot does.
TEST_F(HotSyncCommandTest, JPilotUserSendsWhatItsListNames) {
    for (const char* rc : {"user Alice\n", "user_id 0\n"}) {
        SCOPED_TRACE(rc);
        std::filesystem::create_directories(home_ + "/.jpilot");
        MakeFile("home/.jpilot/jpilot.rc", rc);
        MakeFile("home/.jpilot/jpilot.install", "/their/Frotz.prc\n");
        const std::string label =
            std::string(rc).rfind("user ", 0) == 0 ? "Alice (J-Pilot)" : "J-Pilot (" + home_ + ")";
        const std::string song = MakeFile("Rock/Rock.pdb", "songs");
        ASSERT_EQ(libs_->InstallFile(label.c_str(), song.c_str()), 0);
        const std::string list = test::ReadFile(home_ + "/.jpilot/jpilot.install");
        const std::string copy =
            list.substr(list.find('\n') + 1, list.size() - list.find('\n') - 2);
        Result r = Run({"--user", label});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ArgsOf("pilot-xfer"), "-i\n" + copy + "\n");
        EXPECT_EQ(test::ReadFile(home_ + "/.jpilot/jpilot.install"), "/their/Frotz.prc\n");
        EXPECT_FALSE(platform::Exists(copy));
    }
}

// While J-Pilot holds its list (a HotSync of its own), what the handheld took cannot leave the
// queue: nothing is said to be sent, the list and the copies stay, and the user hears that they
// would be sent again.
TEST_F(HotSyncCommandTest, WhatCannotLeaveTheQueueIsNotSaidToBeSent) {
    std::filesystem::create_directories(home_ + "/.jpilot");
    MakeFile("home/.jpilot/jpilot.rc", "user Alice\n");
    const std::vector<std::string> book = {MakeFile("Rock/Rock.pdb", "songs"),
                                           MakeFile("Rock/Rock      data.pdb", "chunks")};
    ASSERT_EQ(libs_->InstallFiles("Alice (J-Pilot)", book), 0);
    const std::string listPath = home_ + "/.jpilot/jpilot.install";
    const std::string list = test::ReadFile(listPath);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t syncing = ::fork();
    if (syncing == 0) {
        const int fd = ::open(listPath.c_str(), O_RDONLY);
        struct flock range {};
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &range) == 0)
            (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    Result r = Run({"--user", "Alice (J-Pilot)", "--timeout", "1"});
    ::kill(syncing, SIGKILL);
    ::waitpid(syncing, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(LastLine(r.err),
              "sorvane-tool hotsync: the handheld took the 2 files, but they stay queued and would "
              "be sent again: J-Pilot is still syncing: its install list stayed locked for 1 "
              "second");
    EXPECT_EQ(test::ReadFile(listPath), list);
    const std::vector<std::string> copies = *instaide::ListedPaths(home_);
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& copy : copies) EXPECT_TRUE(platform::Exists(copy)) << copy;
}

TEST_F(HotSyncCommandTest, RefusalsSayWhy) {
    Queue("Alice");
    // A port pilot-link cannot take is refused as the command line's fault.
    const std::string kPortUsage =
        " (usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS])";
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
         "--user NAME is missing (usage: sorvane-tool hotsync --user NAME [--port PORT] "
         "[--timeout SECONDS])",
         kExitUsage},
        {"unknown user", {"--user", "Carol"}, "", "no Palm user 'Carol'", kExitFailed},
        {"nothing queued", {"--user", "bob"}, "", "nothing is queued for 'bob'", kExitFailed},
        {"a port after an address",
         {"--user", "Alice", "--port", "net:127.0.0.1:14238"},
         "",
         "--port: "
         "pilot-link takes a port only after \"any\": use net:any:PORT, or 'net:127.0.0.1' for "
         "its usual port 14238" +
             kPortUsage,
         kExitUsage},
        {"another host",
         {"--user", "Alice", "--port", "net:palm.example"},
         "",
         "--port: "
         "pilot-link cannot listen on 'net:palm.example': use net:any, net:any:PORT, or an "
         "address of this machine (net:127.0.0.1)" +
             kPortUsage,
         kExitUsage},
        {"no port number",
         {"--user", "Alice", "--port", "net:any:port"},
         "",
         "--port: "
         "'net:any:port' names no port number: use net:any:PORT, as net:any:14238" +
             kPortUsage,
         kExitUsage},
        {"port 0",
         {"--user", "Alice", "--port", "net:any:0"},
         "",
         "--port: "
         "'net:any:0' names no port number: use net:any:PORT, as net:any:14238" +
             kPortUsage,
         kExitUsage},
        {"a port beyond 65535",
         {"--user", "Alice", "--port", "net:any:65536"},
         "",
         "--port: "
         "'net:any:65536' names no port number: use net:any:PORT, as net:any:14238" +
             kPortUsage,
         kExitUsage},
        {"port that reads as an option",
         {"--user", "Alice", "--port", "-h"},
         "",
         "--port: "
         "'-h' is not a port" +
             kPortUsage,
         kExitUsage},
        {"pilot-link only in a relative folder",
         {"--user", "Alice"},
         "bin:/usr/bin:/bin",
         "pilot-xfer was not found on PATH: install pilot-link",
         kExitFailed},
    };
    std::filesystem::create_directories(dataDir_ + "/bob");
    // The relative PATH entry "bin" would find the stand-ins from here.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.path.empty())
            env_.Set("PATH", row.path);
        Result r = Run(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, "sorvane-tool hotsync: " + row.err + "\n");
        EXPECT_EQ(ArgsOf("pilot-install-user"), "");
    }
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace hotsync_test
