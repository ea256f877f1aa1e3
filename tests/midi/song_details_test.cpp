// The tooltip text of a song file: a table of good and damaged files, every cut of a good one,
// absurd lengths, files that are no regular files, and mido's reading of the duration.
#include "midi/song_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/fault.h"
#include "song_generator.h"
#include "support/midi_builder.h"
#include "support/temp_dir.h"

namespace midi_test {
namespace {

struct Case {
    const char* name;
    Bytes bytes;
    bool sysex;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// One quarter note per second at 96 ticks per quarter.
Track SlowTempo() {
    return Track().Tempo(0, 1000000);
}

std::vector<Case> Cases() {
    const Bytes fiveSeconds =
        MidiFile().Format(0).Add(Track().Note(960, 0x90, 60, 100).EndOfTrack(0)).Build();
    return {
        {"format0_default_tempo", fiveSeconds, false,
         "Format 0, 1 track\nDuration 0:05\n" + midi::SizeText(fiveSeconds.size())},
        // The latest event is in the second track; the tempo of the first applies to it.
        {"format1_tempo_in_first_track",
         MidiFile()
             .Add(SlowTempo().EndOfTrack(0))
             .Add(Track().Note(0, 0x90, 60, 100).Running(960, 60, 0).EndOfTrack(0))
             .Build(),
         false, "Format 1, 2 tracks\nDuration 0:10\n"},
        // A tempo change in a later track changes the time of every track from its tick on:
        // 192 ticks at 0.5 s, then 960 ticks at 1 s per quarter.
        {"tempo_change_in_other_track",
         MidiFile()
             .Add(Track().Note(0, 0x90, 60, 100).Note(1152, 0x80, 60, 0).EndOfTrack(0))
             .Add(Track().Tempo(192, 1000000).EndOfTrack(0))
             .Build(),
         false, "Format 1, 2 tracks\nDuration 0:11\n"},
        // Two tempo events at one tick: the later in the file holds.
        {"two_tempos_at_one_tick",
         MidiFile()
             .Format(0)
             .Add(Track().Tempo(0, 250000).Tempo(0, 2000000).EndOfTrack(960))
             .Build(),
         false, "Format 0, 1 track\nDuration 0:20\n"},
        // End of Track is an event too: its time counts.
        {"end_of_track_time_counts",
         MidiFile().Format(0).Add(SlowTempo().EndOfTrack(96 * 65)).Build(), false,
         "Format 0, 1 track\nDuration 1:05\n"},
        {"hours", MidiFile().Format(0).Add(SlowTempo().EndOfTrack(96 * 3723)).Build(), false,
         "Format 0, 1 track\nDuration 1:02:03\n"},
        // SMPTE: 25 frames of 40 ticks is 1000 ticks a second, whatever the tempo.
        {"smpte_25fps",
         MidiFile()
             .Format(0)
             .Division(0xE728)
             .Add(Track().Tempo(0, 100).EndOfTrack(205000))
             .Build(),
         false, "Format 0, 1 track\nDuration 3:25\n"},
        {"smpte_drop_frame",
         MidiFile().Format(0).Division(0xE302).Add(Track().EndOfTrack(5994)).Build(), false,
         "Format 0, 1 track\nDuration 1:40\n"},
        {"format2",
         MidiFile().Format(2).Add(Track().EndOfTrack(0)).Add(Track().EndOfTrack(0)).Build(), false,
         "Format 2, 2 tracks\nDuration 0:00\n"},
        // Chunks of unknown types are skipped; stray padding after the last chunk is ignored.
        {"alien_chunk_and_padding",
         MidiFile()
             .Format(0)
             .Raw(Cat({Ascii("XFIH"), Be32(3), Hex("01 02 03")}))
             .Add(SlowTempo().EndOfTrack(96))
             .Raw(Hex("00 00"))
             .Build(),
         false, "Format 0, 1 track\nDuration 0:01\n"},
        {"extra_header_bytes",
         MidiFile().Format(0).ExtraHeader(Hex("AA BB")).Add(SlowTempo().EndOfTrack(96)).Build(),
         false, "Format 0, 1 track\nDuration 0:01\n"},
        {"no_end_of_track", MidiFile().Format(0).Add(SlowTempo().Note(96, 0x90, 1, 1)).Build(),
         false, "Format 0, 1 track\nDuration 0:01\n"},
        // Meta and SysEx events between running-status events, and the system bytes as the
        // conversions read them (0xF2 with two data bytes, 0xF3 with one).
        {"running_status_sysex_and_system_bytes",
         MidiFile()
             .Format(0)
             .Add(SlowTempo()
                      .Program(0, 0xC0, 5)
                      .Running(0, 6)
                      .Sysex(0, Hex("43 10 F7"))
                      .Event(0, Hex("F2 01 02"))
                      .Event(0, Hex("F3 07"))
                      .Meta(0, 0x01, "text")
                      .Running(96, 7)
                      .EndOfTrack(0))
             .Build(),
         false, "Format 0, 1 track\nDuration 0:01\n"},

        {"empty", {}, false, "damaged"},
        {"not_midi", Ascii("RIFF....RMIDdata"), false, "damaged"},
        {"header_length_5", MidiFile().HeaderLength(5).Add(Track().EndOfTrack()).Build(), false,
         "damaged"},
        {"header_length_past_end", MidiFile().HeaderLength(0xFFFFFFFF).Build(), false, "damaged"},
        {"format_3", MidiFile().Format(3).Add(Track().EndOfTrack()).Build(), false, "damaged"},
        {"division_0", MidiFile().Division(0).Add(Track().EndOfTrack()).Build(), false, "damaged"},
        {"smpte_23fps", MidiFile().Division(0xE928).Add(Track().EndOfTrack()).Build(), false,
         "damaged"},
        {"smpte_0_ticks", MidiFile().Division(0xE700).Add(Track().EndOfTrack()).Build(), false,
         "damaged"},
        {"no_tracks", MidiFile().Build(), false, "damaged"},
        {"fewer_tracks_than_declared", MidiFile().TrackCount(2).Add(Track().EndOfTrack()).Build(),
         false, "damaged"},
        {"track_length_absurd", MidiFile().Add(Track().EndOfTrack().Length(0xFFFFFFFF)).Build(),
         false, "damaged"},
        {"track_length_one_short",
         MidiFile().Add(Track().Note(0, 0x90, 1, 1).EndOfTrack().Length(7)).Build(), false,
         "damaged"},
        {"data_byte_without_status", MidiFile().Add(Track().Running(0, 60, 0).EndOfTrack()).Build(),
         false, "damaged"},
        {"delta_of_five_bytes",
         MidiFile().Add(Track().Raw(Hex("FF FF FF FF 7F 90 3C 64")).EndOfTrack()).Build(), false,
         "damaged"},
        {"meta_length_absurd",
         MidiFile().Add(Track().Raw(Hex("00 FF 01 8F FF FF 7F")).EndOfTrack()).Build(), false,
         "damaged"},
        {"sysex_length_absurd",
         MidiFile().Add(Track().Raw(Hex("00 F0 8F FF FF 7F 00")).EndOfTrack()).Build(), false,
         "damaged"},
        {"event_cut_by_chunk_end", MidiFile().Add(Track().Raw(Hex("00 90 3C"))).Build(), false,
         "damaged"},

        {"sysex_two_messages", Cat({SysexMessage(Hex("43 10")), SysexMessage(Bytes(300, 1))}), true,
         "SysEx dump, 2 messages\n"},
        {"sysex_one_message", SysexMessage(Hex("7E 00")), true, "SysEx dump, 1 message\n"},
        // Stray bytes, an 0xF0 that restarts a message, an 0xF7 with no start, a cut message.
        {"sysex_stray_and_cut", Hex("01 F7 F0 10 F0 20 F7 33 F0 40"), true,
         "SysEx dump, 1 message\n"},
        {"sysex_empty", {}, true, "SysEx dump, 0 messages\n"},
        // The extension decides, not the bytes: a MIDI file named .syx is read as a dump.
        {"midi_named_syx", fiveSeconds, true, "SysEx dump, 0 messages\n"},
    };
}

class SongDetailsTable : public ::testing::TestWithParam<Case> {};

TEST_P(SongDetailsTable, Describes) {
    const Case& c = GetParam();
    std::string expected = c.expected;
    // The rows leave the size line out where it only repeats the byte count.
    if (expected.back() == '\n')
        expected += midi::SizeText(c.bytes.size());
    EXPECT_EQ(midi::DescribeSongBytes(c.bytes, c.sysex), expected) << ToHex(c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, SongDetailsTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SongDetailsText, SizesAndDurations) {
    EXPECT_EQ(midi::SizeText(0), "0 bytes");
    EXPECT_EQ(midi::SizeText(1023), "1023 bytes");
    EXPECT_EQ(midi::SizeText(1024), "1.0 kbytes");
    EXPECT_EQ(midi::SizeText(12697), "12.4 kbytes");
    EXPECT_EQ(midi::SizeText(2411725), "2.3 Mbytes");
    EXPECT_EQ(midi::DurationText(0), "0:00");
    EXPECT_EQ(midi::DurationText(0.4), "0:00");
    EXPECT_EQ(midi::DurationText(59.5), "1:00");
    EXPECT_EQ(midi::DurationText(205), "3:25");
    EXPECT_EQ(midi::DurationText(3599.4), "59:59");
    EXPECT_EQ(midi::DurationText(3723), "1:02:03");
}

// Every proper prefix of a good file lacks something its header or a chunk promised.
TEST(SongDetailsTruncation, EveryCutIsDamaged) {
    const Bytes song = MidiFile()
                           .Add(Track().Tempo(0, 400000).Meta(0, 0x03, "Piano").EndOfTrack(0))
                           .Add(Track()
                                    .Sysex(0, Hex("43 10 4C F7"))
                                    .Note(10, 0x90, 60, 100)
                                    .Running(200, 60, 0)
                                    .Program(0, 0xC1, 3)
                                    .EndOfTrack(5))
                           .Build();
    ASSERT_EQ(midi::DescribeSongBytes(song, false).rfind("Format 1, 2 tracks", 0), 0u);
    for (std::size_t length = 0; length < song.size(); ++length) {
        Bytes cut(song.begin(), song.begin() + static_cast<long>(length));
        EXPECT_EQ(midi::DescribeSongBytes(cut, false), "damaged") << "cut at " << length;
    }
}

// Random bytes after a good header: whatever they hold, the reader ends with some text.
TEST(SongDetailsTruncation, NoiseAfterAHeader) {
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = MidiFile().Format(1).TrackCount(1).Build();
        Bytes body;
        const int n = static_cast<int>(seed % 64);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245 + 12345;
            body.push_back(static_cast<unsigned char>(seed >> 16));
        }
        Append(bytes, Cat({Ascii("MTrk"), Be32(static_cast<std::uint32_t>(body.size())), body}));
        const std::string text = midi::DescribeSongBytes(bytes, false);
        EXPECT_TRUE(text == "damaged" || text.rfind("Format 1, 1 track\nDuration ", 0) == 0)
            << text << "\n"
            << ToHex(bytes);
    }
}

class SongDetailsFiles : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_ / name; }

    test::TempDir dir_{"song-details"};
};

TEST_F(SongDetailsFiles, ReadsByExtensionIgnoringCase) {
    const Bytes song = MidiFile().Format(0).Add(SlowTempo().EndOfTrack(96 * 3)).Build();
    ASSERT_TRUE(WriteFileBytes(Path("Song.MID"), song));
    ASSERT_TRUE(WriteFileBytes(Path("Dump.SyX"), Cat({SysexMessage(Hex("01")), SysexMessage({})})));
    EXPECT_EQ(midi::DescribeSongFile(Path("Song.MID")),
              "Format 0, 1 track\nDuration 0:03\n" + midi::SizeText(song.size()));
    EXPECT_EQ(midi::DescribeSongFile(Path("Dump.SyX")), "SysEx dump, 2 messages\n5 bytes");
}

TEST_F(SongDetailsFiles, UnreadableFilesAreDamaged) {
    ASSERT_TRUE(WriteFileBytes(Path("locked.mid"), MidiFile().Add(Track().EndOfTrack()).Build()));
    ASSERT_EQ(::mkdir(Path("folder.mid").c_str(), 0700), 0);
    EXPECT_EQ(midi::DescribeSongFile(Path("missing.mid")), "damaged");
    EXPECT_EQ(midi::DescribeSongFile(Path("folder.mid")), "damaged");
    EXPECT_EQ(midi::DescribeSongFile("/dev/zero"), "damaged");
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path.find("locked") != std::string::npos;
    });
    EXPECT_EQ(midi::DescribeSongFile(Path("locked.mid")), "damaged");
}

// A pipe with no writer would block a plain open; the tooltip must not wait for it.
TEST_F(SongDetailsFiles, PipeNeverBlocks) {
    ASSERT_EQ(::mkfifo(Path("pipe.mid").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(midi::DescribeSongFile(Path("pipe.mid")), "damaged");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SongDetailsFiles, LargeFileIsNotRead) {
    // A sparse file: its size says it is large, without the disk space.
    ASSERT_TRUE(WriteFileBytes(Path("huge.mid"), Ascii("MThd")));
    ASSERT_EQ(::truncate(Path("huge.mid").c_str(), midi::kMaxDetailsBytes + 1), 0);
    EXPECT_EQ(midi::DescribeSongFile(Path("huge.mid")), "Too large to read\n16.0 Mbytes");
    ASSERT_EQ(::truncate(Path("huge.mid").c_str(), midi::kMaxDetailsBytes), 0);
    EXPECT_EQ(midi::DescribeSongFile(Path("huge.mid")), "damaged");
}

// Debian's python3-mido computes a file's playing time on its own; ours must agree with it.
TEST_F(SongDetailsFiles, DurationAgreesWithMido) {
    const std::string python = "/usr/bin/python3";
    if (std::system((python + " -c 'import mido' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-mido is not importable by " << python;
    for (std::uint32_t seed : {2u, 5u, 17u, 40u}) {
        const Bytes song = GenerateSong(
            {.tracks = 1 + static_cast<int>(seed % 5), .eventsPerTrack = 150, .seed = seed});
        const std::string path = Path("song" + std::to_string(seed) + ".mid");
        ASSERT_TRUE(WriteFileBytes(path, song));
        const std::string command =
            python + " -c 'import mido,sys; print(repr(mido.MidiFile(sys.argv[1]).length))' " +
            path;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char out[128] = "";
        ASSERT_NE(std::fgets(out, sizeof out, pipe), nullptr);
        ::pclose(pipe);
        const double seconds = std::strtod(out, nullptr);
        const std::string text = midi::DescribeSongFile(path);
        EXPECT_NE(text.find("\nDuration " + midi::DurationText(seconds) + "\n"), std::string::npos)
            << "seed " << seed << ": mido says " << seconds << " s, we say\n"
            << text;
    }
}

}  // namespace
}  // namespace midi_test
