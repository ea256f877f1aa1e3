// sorvane-tool hotsync against the real pilot-link and a handheld on loopback (the shared
// peers' fake-handheld.py, which pilot-link's net:any listener takes for a Palm doing a
// NetSync). Run where pilot-link is found: its folder in $SORVANE_PILOT_LINK_DIR, or on PATH;
// the handheld in $SORVANE_FAKE_HANDHELD, or beside the source tree in ../shared/peers.
// Skipped elsewhere: no pilot-link is packaged for Debian.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "hotsync_fixture.h"
#include "platform/child_process.h"
#include "platform/fs.h"
#include "support/midi_builder.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace hotsync_test {
namespace {

constexpr const char* kUser = "Alice Smith (J-Pilot)";

std::string Found(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    const std::string path = value && *value ? value : fallback;
    return platform::Exists(path) ? path : "";
}

// A TCP port that was free a moment ago, so that tests running side by side each listen on a
// port of their own.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 14238;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

class RealPilotLinkTest : public OurLibraryTest {
  protected:
    void SetUp() override {
        OurLibraryTest::SetUp();
        if (IsSkipped())
            return;
        const char* dir = std::getenv("SORVANE_PILOT_LINK_DIR");
        const char* path = std::getenv("PATH");
        const std::string search =
            (dir && *dir ? std::string(dir) + ":" : std::string()) + (path ? path : "");
        handheld_ =
            Found("SORVANE_FAKE_HANDHELD", SORVANE_SOURCE_DIR "/../shared/peers/fake-handheld.py");
        python_ = platform::FindProgram("python3", search);
        if (platform::FindProgram("pilot-xfer", search).empty() ||
            platform::FindProgram("pilot-install-user", search).empty() || handheld_.empty() ||
            python_.empty()) {
            GTEST_SKIP() << "needs pilot-link (SORVANE_PILOT_LINK_DIR or PATH), python3 and "
                            "fake-handheld.py (SORVANE_FAKE_HANDHELD)";
        }
        env_.Set("PATH", search);
        env_.Set("PILOTPORT", std::nullopt);
        ui::SetHost(nullptr);
        std::filesystem::create_directories(home_ + "/.jpilot");
        test::WriteFile(home_ + "/.jpilot/jpilot.rc", "user Alice Smith\nuser_id 4711\n");
        std::filesystem::create_directories(Root() + "/tmp");
        env_.Set("TMP", Root() + "/tmp");
        // A Book with a split song, so that both databases hold records of their own.
        book_ = Root() + "/books/Rock";
        std::filesystem::create_directories(book_);
        ASSERT_TRUE(midi_test::WriteFileBytes(book_ + "/Jazz.mid", midi_test::SongOfAtLeast(300)));
        ASSERT_TRUE(
            midi_test::WriteFileBytes(book_ + "/Big.mid", midi_test::SongOfAtLeast(150000)));
        ASSERT_EQ(Tool(RunInstallCommand, {"install", book_, "--user", kUser}).status, 0);
        port_ = FreePort();
        log_ = Root() + "/handheld.log";
    }

    test::ToolOutput Tool(int (*command)(int, char**), std::vector<std::string> args) {
        return test::CallTool(command, std::move(args));
    }
    // The handheld of `user`, dialling our port for `sessions` runs of pilot-link (two for a
    // HotSync: pilot-install-user, then pilot-xfer), with `extra` options.
    void StartHandheld(const std::string& user, std::vector<std::string> extra = {},
                       int sessions = 2) {
        std::vector<std::string> argv{python_,      handheld_,
                                      "--user",     user,
                                      "--sessions", std::to_string(sessions),
                                      "--wait",     "20",
                                      "--port",     std::to_string(port_),
                                      "--log",      log_};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(handheldRun_.Start(argv));
    }
    test::ToolOutput HotSync(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"hotsync", "--user", kUser, "--port",
                                      "net:any:" + std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        test::ToolOutput out = Tool(RunHotSyncCommand, args);
        handheldRun_.EndedWithin(std::chrono::seconds(30));
        return out;
    }
    // Whether the handheld's log shows both databases, every record byte for byte.
    bool BothArrivedWhole() {
        const std::string command = "'" + python_ + "' '" + handheld_ + "' --check '" + log_ +
                                    "' '" + book_ + "/Rock.pdb' '" + book_ +
                                    "/Rock      data.pdb' > /dev/null";
        return std::system(command.c_str()) == 0;
    }
    std::vector<std::string> Listed() {
        std::vector<std::string> lines;
        std::istringstream in(test::ReadFile(home_ + "/.jpilot/jpilot.install"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string handheld_, python_, book_, log_;
    int port_ = 0;
    platform::ChildProcess handheldRun_;
};

TEST_F(RealPilotLinkTest, BothDatabasesArriveByteForByteAndLeaveTheQueue) {
    StartHandheld("Alice Smith");
    const test::ToolOutput r = HotSync();
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(BothArrivedWhole()) << test::ReadFile(log_);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(RealPilotLinkTest, AHandheldThatRefusesBothKeepsBothQueued) {
    const std::vector<std::string> before = Listed();
    StartHandheld("Alice Smith", {"--refuse-create"});
    const test::ToolOutput r = HotSync();
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find("sorvane-tool hotsync: nothing was sent, the 2 files stay queued: "
                         "pilot-xfer: ERROR: pi_file_install failed (-301, PalmOS 0x0010)."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(before.size(), 2u);
}

TEST_F(RealPilotLinkTest, AHandheldOfAnotherUserGetsNothing) {
    StartHandheld("Bob", {}, 1);
    const test::ToolOutput r = HotSync();
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find("the handheld's user is 'Bob', not 'Alice Smith'"), std::string::npos)
        << r.err;
    EXPECT_EQ(test::ReadFile(log_).find("\"event\": \"database\""), std::string::npos);
    EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(RealPilotLinkTest, NoHandheldWithinTheTimeLimit) {
    const test::ToolOutput r = HotSync({"--timeout", "2"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find("no handheld answered pilot-install-user within 2 seconds"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Listed().size(), 2u);
}

}  // namespace
}  // namespace hotsync_test
