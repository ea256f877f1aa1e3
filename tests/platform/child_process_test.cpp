// Programs run to their end with their output read back, and programs let go to the desktop.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/program_runs.h"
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
        const test::PrintedRun printed = test::RunPrinting({"/bin/sh", "-c", row.script}, 500ms);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(printed.run.end, row.end);
        EXPECT_EQ(printed.run.exitCode, row.exitCode);
        EXPECT_EQ(printed.output, row.output);
        EXPECT_EQ(printed.errors, row.errors);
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

// Everything a program prints reaches the sink, however much and however fast (a burst that
// fills the pipe makes the program wait, it loses nothing).
TEST(RunToEndTest, ReadsEverythingToTheEnd) {
    std::string seen[2];
    const ProgramRun run =
        RunToEnd({"/bin/sh", "-c",
                  "yes 'line of a burst' | head -n 200000 >&2; echo 'ERROR: the last word' >&2; "
                  "echo done"},
                 30s, {}, [&](OutputStream stream, std::string_view bytes) {
                     seen[stream == OutputStream::Output ? 0 : 1].append(bytes);
                 });
    EXPECT_EQ(run.end, ProgramRun::End::Exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(seen[0], "done\n");
    EXPECT_EQ(std::count(seen[1].begin(), seen[1].end(), '\n'), 200001);
    EXPECT_EQ(seen[1].substr(seen[1].size() - 21), "ERROR: the last word\n");
}

// What the program leaves running in its group ends with it, also when it holds the streams.
TEST(RunToEndTest, WhatTheProgramLeftInItsGroupEndsWithIt) {
    test::TempHome home;
    for (const char* keeps : {"> /dev/null 2>&1", ""}) {
        SCOPED_TRACE(keeps);
        const std::string mark = home.Songs() + "/left";
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = RunToEnd(
            {"/bin/sh", "-c", "sleep 300 " + std::string(keeps) + " & echo $! > '" + mark + "'"},
            20s);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(run.end, ProgramRun::End::Exited);
        const pid_t left = std::stoi(test::ReadFile(mark));
        EXPECT_TRUE(test::ProcessEnds(left)) << left;
    }
}

// A program that ended while a process outside its group (one it started in a session of its
// own) holds its streams: the run ends soon after the program, not at the time limit, with what
// the program printed and its status.
TEST(RunToEndTest, AnEndedProgramIsNotWaitedForPastItsEnd) {
    test::TempHome home;
    const std::string mark = home.Songs() + "/outside";
    const auto start = std::chrono::steady_clock::now();
    const test::PrintedRun printed = test::RunPrinting(
        {"/bin/sh", "-c",
         "setsid sh -c 'echo $$ > \"$0\"; exec sleep 30' '" + mark +
             "' & while [ ! -s '" + mark + "' ]; do sleep 0.01; done; echo done; exit 4"},
        10s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(printed.run.end, ProgramRun::End::Exited);
    EXPECT_EQ(printed.run.exitCode, 4);
    EXPECT_EQ(printed.output, "done\n");
    ::kill(std::stoi(test::ReadFile(mark)), SIGKILL);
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
