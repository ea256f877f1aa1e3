// An independent reading of converted files: Debian's python3-mido must see the same events at
// the same times as in the source.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "conversion_fixture.h"
#include "song_generator.h"

namespace midi_test {
namespace {

// Each test writes converted bytes to a file, has a Python process read it, and judges the
// conversion by what that process prints or how it exits. MidoAvailable comes first in both, so a
// machine without the module skips the tests instead of failing them.
constexpr const char* kPython = "/usr/bin/python3";

bool MidoAvailable() {
    std::string command = std::string(kPython) + " -c 'import mido' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the checker; its report on failure.
std::string MidoDifferences(const std::string& source, const std::string& converted) {
    // Stderr joins stdout, so a Python traceback ends up in the returned report too.
    std::string command = std::string(kPython) +
                          " " SORVANE_SOURCE_DIR "/tests/midi/mido_same_events.py '" + source +
                          "' '" + converted + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    std::string out;
    // Longer lines arrive in pieces of at most 511 characters and are joined again in out.
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    int status = ::pclose(pipe);
    // The empty string means agreement, so a checker that fails without printing still needs some
    // text here.
    return status == 0 ? "" : (out.empty() ? "checker failed" : out);
}

TEST_F(ConversionTest, MidoReadsTheSameMusic) {
    if (!MidoAvailable())
        GTEST_SKIP() << "python3-mido is not importable by " << kPython;
    std::vector<Bytes> songs;
    // Seeds 3, 11 and 29 give 5, 6 and 3 tracks.
    for (std::uint32_t seed : {3u, 11u, 29u})
        songs.push_back(GenerateSong(
            {.tracks = 2 + static_cast<int>(seed % 7), .eventsPerTrack = 200, .seed = seed}));
    songs.push_back(GenerateSong({.tracks = 16, .eventsPerTrack = 300, .seed = 99}));
    for (std::size_t i = 0; i < songs.size(); ++i) {
        ConversionRun run = Run1to0(songs[i]);
        ASSERT_EQ(run.result, 1) << i;
        std::string converted = Path("converted" + std::to_string(i) + ".mid");
        ASSERT_TRUE(WriteFileBytes(converted, run.output));
        EXPECT_EQ(MidoDifferences(Path("source"), converted), "") << "song " << i;
    }
}

TEST_F(ConversionTest, MidoReadsWrappedSysex) {
    if (!MidoAvailable())
        GTEST_SKIP() << "python3-mido is not importable by " << kPython;
    // The 300-byte body needs a length of two bytes in the file, the 7-byte one only a single
    // byte.
    Bytes dump = Cat({SysexMessage(Hex("43 10 4C 00 00 7E 00")), SysexMessage(Bytes(300, 0x05))});
    ConversionRun run = RunSysex(dump);
    ASSERT_EQ(run.result, 1);
    ASSERT_TRUE(WriteFileBytes(Path("dump.mid"), run.output));
    // The getattr default counts a message without data, such as end_of_track, as length 0.
    std::string command =
        std::string(kPython) +
        " -c 'import mido,sys; m=mido.MidiFile(sys.argv[1]);"
        " print(m.type, len(m.tracks), m.ticks_per_beat,"
        " [(x.type, x.time, len(getattr(x, \"data\", ()))) for x in m.tracks[0]])' " +
        Path("dump.mid");
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[512] = "";
    std::string out;
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    ::pclose(pipe);
    // mido gives the SysEx data without its 0xF0 and 0xF7.
    EXPECT_EQ(out, "0 1 96 [('sysex', 0, 7), ('sysex', 2, 300), ('end_of_track', 0, 0)]\n");
}

}  // namespace
}  // namespace midi_test
