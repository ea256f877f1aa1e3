// Programs run to their end with their output read back, and programs let go to the desktop.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_home.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(RunToEndTest, EndsStreamsAndStatus) {
    struct Row {
        const char* name;
        const char* script;
        ProgramRun::End end;
        int exitCode;
        std::string output, errors;
    };
    // All rows run under a 500 ms limit, and exitCode is -1 unless the program exited by itself.
    // In the time limit row, exec turns the shell into sleep, so there is one process to stop, and
    // what was printed before that is still returned.
    const Row rows[] = {
        {"both streams kept apart", "printf 'Installing... '; echo 'ERROR: no' >&2; echo OK",
         ProgramRun::End::Exited, 0, "Installing... OK\n", "ERROR: no\n"},
        {"exit status", "echo out; exit 3", ProgramRun::End::Exited, 3, "out\n", ""},
        {"killed", "kill -9 $$", ProgramRun::End::Signalled, -1, "", ""},
        {"time limit", "echo waiting; exec sleep 30", ProgramRun::End::TimedOut, -1, "waiting\n",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto start = std::chrono::steady_clock::now();
        ProgramRun run = RunToEnd({"/bin/sh", "-c", row.script}, 500ms);
        // Far below the 30 s sleep, so waiting for the program's own end would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(run.end, row.end);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.errors, row.errors);
    }
    EXPECT_EQ(RunToEnd({"/no/such/program"}, 500ms).end, ProgramRun::End::NotStarted);
}

TEST(RunToEndTest, CancelStopsTheProgramAtOnce) {
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // The callback says no on its third call; the exact count of 3 shows that it is not asked
    // again after that.
    ProgramRun run = RunToEnd({"/bin/sh", "-c", "exec sleep 30"}, 30s, [&] { return ++asked < 3; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(run.end, ProgramRun::End::Cancelled);
    EXPECT_EQ(asked, 3);
}

TEST(StartDetachedTest, RunsTheProgramOutsideOurChildren) {
    test::TempHome home;
    const std::string mark = home.Songs() + "/started";
    // The text goes to a .part file first and mv gives it the final name, so the wait below never
    // finds mark still empty, on which stoi would throw.
    ASSERT_TRUE(
        StartDetached({"/bin/sh", "-c",
                       "echo $PPID > '" + mark + ".part'; mv '" + mark + ".part' '" + mark + "'"}));
    for (int i = 0; i < 500 && !test::FileExists(mark); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(test::FileExists(mark));
    // Not our child: its parent is whoever adopted it.
    EXPECT_NE(std::stoi(test::ReadFile(mark)), ::getpid());
    EXPECT_FALSE(StartDetached({"/no/such/program"}));
}

}  // namespace
}  // namespace platform
