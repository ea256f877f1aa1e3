// An independent reading of converted files: Debian's python3-mido must see the same events at
// the same times as in the source; and of damaged files: every file that mido refuses, the
// Add Summary calls damaged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "conversion_fixture.h"
#include "midi/1to0.h"
#include "midi/damage_report.h"
#include "midi/smf_reader.h"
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

// The standard output of `command`, and whether it exited with 0.
bool RunForOutput(const std::string& command, std::string* out) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) *out += buf;
    return ::pclose(pipe) == 0;
}

// Runs the checker; its report on failure.
std::string MidoDifferences(const std::string& source, const std::string& converted) {
    std::string command = std::string(kPython) +
                          " " SORVANE_SOURCE_DIR "/tests/midi/mido_same_events.py '" + source +
                          "' '" + converted + "' 2>&1";
    std::string out;
    if (RunForOutput(command, &out))
        return "";
    return out.empty() ? "checker failed: " + command : out;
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
    Bytes dump = Cat({SysexMessage(Hex("43 10 4C 00 00 7E 00")), SysexMessage(Bytes(300, 0x05))});
    ConversionRun run = RunSysex(dump);
    ASSERT_EQ(run.result, 1);
    ASSERT_TRUE(WriteFileBytes(Path("dump.mid"), run.output));
    std::string command =
        std::string(kPython) +
        " -c 'import mido,sys; m=mido.MidiFile(sys.argv[1]);"
        " print(m.type, len(m.tracks), m.ticks_per_beat,"
        " [(x.type, x.time, len(getattr(x, \"data\", ()))) for x in m.tracks[0]])' " +
        Path("dump.mid");
    std::string out;
    EXPECT_TRUE(RunForOutput(command, &out)) << command;
    // mido gives the SysEx data without its 0xF0 and 0xF7.
    EXPECT_EQ(out, "0 1 96 [('sysex', 0, 7), ('sysex', 2, 300), ('end_of_track', 0, 0)]\n");
}

// A song with every meta event a reader decodes, for mutants to damage: a conductor track
// (sequence number, tempo, SMPTE offset, time and key signature, a SysEx message) before the
// generated tracks.
Bytes SongToDamage(std::uint32_t seed) {
    const Bytes generated = GenerateSong(
        {.tracks = 2 + static_cast<int>(seed % 3), .eventsPerTrack = 25, .seed = seed});
    const midi::SmfFile smf = midi::ReadSmf(generated);
    const Track conductor = Track()
                                .Meta(0, 0x00, Hex("00 01"))
                                .Tempo(0, 500000)
                                .Meta(0, 0x54, Hex("60 00 00 00 00"))
                                .Meta(0, 0x58, Hex("03 02 18 08"))
                                .Meta(0, 0x59, Hex("FD 01"))
                                .Sysex(0, Hex("7E 7F 09 01 F7"))
                                .Meta(0, 0x20, Hex("00"))
                                .Note(10, 0x90, 60, 100)
                                .EndOfTrack(10);
    return MidiFile()
        .TrackCount(static_cast<std::uint16_t>(smf.trackCount + 1))
        .Division(480)
        .Add(conductor)
        .Raw(Bytes(generated.begin() + 14, generated.end()))
        .Build();
}

// One change of the kinds a disk or a transfer makes: a byte changed, one put in or left out,
// the file cut short.
Bytes Mutant(const Bytes& song, std::mt19937& rng) {
    Bytes b = song;
    auto at = [&](std::size_t from) {
        return from + static_cast<std::size_t>(rng() % (b.size() - from));
    };
    const auto value = static_cast<unsigned char>(rng());
    switch (rng() % 6) {
        case 0:
            b.insert(b.begin() + static_cast<long>(at(8)), value);
            break;
        case 1:
            b.erase(b.begin() + static_cast<long>(at(8)));
            break;
        case 2:
            b.resize(at(14));
            break;
        default:
            b[at(8)] = value;
            break;
    }
    return b;
}

TEST_F(ConversionTest, EveryFileMidoRefusesTheAddSummaryCallsDamaged) {
    if (!MidoAvailable())
        GTEST_SKIP() << "python3-mido is not importable by " << kPython;
    std::mt19937 rng(20261222);
    std::map<std::string, Bytes> mutants;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const Bytes song = SongToDamage(seed);
        for (int i = 0; i < 150; ++i) {
            std::string path = Path("m" + std::to_string(seed) + "-" + std::to_string(i) + ".mid");
            mutants[path] = Mutant(song, rng);
            ASSERT_TRUE(WriteFileBytes(path, mutants[path]));
        }
    }
    std::string refused;
    ASSERT_TRUE(RunForOutput(std::string(kPython) +
                                 " " SORVANE_SOURCE_DIR "/tests/midi/mido_refused.py " +
                                 Path("m*.mid"),
                             &refused));

    std::istringstream lines(refused);
    std::string verdict, path;
    int checked = 0;
    while (lines >> verdict >> path) {
        // An escape may carry any bytes; mido refuses those of 0x80 or more.
        if (verdict == "escape")
            continue;
        ++checked;
        const Bytes& bytes = mutants.at(path);
        // As the add converts it, and then describes it: a file the conversion refuses is said
        // by its own message.
        Bytes out;
        midi::ConversionFacts facts;
        if (midi::ConvertType1ToType0(bytes, out, {}, midi::MergeMethod::OnePass, &facts) ==
            midi::kConvertFailed)
            continue;
        EXPECT_TRUE(midi::DescribeDamageOfConverted(bytes, false, facts).damaged)
            << path << " (" << ToHex(bytes) << ")";
    }
    // Most changes damage a song so that mido notices.
    EXPECT_GT(checked, 900);
}

}  // namespace
}  // namespace midi_test
