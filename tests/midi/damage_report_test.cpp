// The damage report against the conversions themselves: for each damaged file, what the report
// says was lost is what the converted song lacks.
#include "midi/damage_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "conversion_fixture.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/smf_reader.h"
#include "midi/song_details.h"
#include "song_generator.h"

namespace midi_test {
namespace {

// The events of a converted song, its closing End of Track aside. (A track copied as it is may
// be damaged still: its events are those up to the damage.)
std::uint64_t EventsOf(Bytes converted) {
    // The conversion copies the header's chunk type as it finds it.
    std::copy_n("MThd", 4, converted.begin());
    midi::SmfFile smf = midi::ReadSmf(converted);
    if (smf.tracks.size() != 1)
        return 0;
    return smf.tracks[0].events.size() - (smf.tracks[0].endOfTrack ? 1 : 0);
}

Track Notes(int count, int status = 0x90) {
    Track t;
    for (int i = 0; i < count; ++i) t.Note(10, status, 60 + i, 100);
    return t;
}

// The file without its last `dropLast` bytes.
Bytes Cut(const MidiFile& file, std::size_t dropLast) {
    Bytes bytes = file.Build();
    bytes.resize(bytes.size() - dropLast);
    return bytes;
}

struct Row {
    const char* name;
    Bytes source;
    bool sysex;
    int result;          // of the conversion
    std::string says;    // the losses, joined
    std::uint64_t kept;  // events (or messages) in the song
};

std::vector<Row> Rows() {
    const Track good = Notes(3).EndOfTrack();
    const Bytes other = Cat({Ascii("XTRA"), Be32(2), Hex("01 02")});
    return {
        {"whole", MidiFile().Add(good).Add(good).Build(), false, 1, "", 6},
        {"text events are dropped by rule, not damage",
         MidiFile()
             .Add(Track().Meta(0, 0x03, "Piano").Note(0, 0x90, 60, 1).EndOfTrack())
             .Add(good)
             .Build(),
         false, 1, "", 4},
        // The last track's last note loses its velocity byte.
        {"last event cut", Cut(MidiFile().Add(good).Add(good).Add(good), 5), false, 1,
         "1 event cut at the end of track 3", 8},
        // Cut right after the last note's delta time.
        {"cut after a delta", Cut(MidiFile().Add(good).Add(Notes(3)), 3), false, 1,
         "track 2 cut short", 5},
        {"last track without End of Track", MidiFile().Add(good).Add(Notes(2)).Build(), false, 1,
         "track 2 has no End of Track", 5},
        {"tracks missing", MidiFile().TrackCount(5).Add(good).Add(good).Add(good).Build(), false, 1,
         "2 of 5 tracks missing", 9},
        {"only the first track there", MidiFile().TrackCount(3).Add(good).Build(), false, 1,
         "2 of 3 tracks missing", 3},
        // Track 2's second event relies on a running status it never set: the rest of it and
        // the tracks after it are gone.
        {"data byte with no status",
         MidiFile()
             .Add(good)
             .Add(Track().Running(0, 60, 1).Note(1, 0x90, 61, 1).EndOfTrack())
             .Add(good)
             .Build(),
         false, 1,
         "the rest of track 2 (10 bytes) lost at a data byte with no status; "
         "1 track after track 2 not merged",
         3},
        {"first track with a data byte with no status",
         MidiFile().Add(Track().Raw(Hex("00 3C 00 00 FF 2F 00"))).Add(good).Build(), false, 1,
         "the rest of track 1 (6 bytes) lost at a data byte with no status", 3},
        // The middle track has no End of Track: the merge reads the next chunk's header and the
        // track after it as notes under its running status (the second data byte of the last
        // one is past the end).
        {"middle track without End of Track", MidiFile().Add(good).Add(Notes(2)).Add(good).Build(),
         false, 1,
         "track 2 has no End of Track: 1 track after it read as part of it; "
         "1 event cut at the end of track 2",
         11},
        {"chunks of other types are skipped",
         MidiFile().Raw(other).Add(good).Raw(other).Add(good).Build(), false, 1, "", 6},
        // After a later track's End of Track the merge looks for the next chunk header: bytes
        // there of another type are skipped by their length...
        {"a chunk inside a track's chunk after its End of Track",
         MidiFile().Add(good).Add(Track(good).Raw(other)).Add(good).Build(), false, 1,
         "track 2: its chunk length says 26 bytes, its events take 16", 9},
        // ... and a length that runs past the end leaves no further track.
        {"bytes after a track's End of Track that are no chunk",
         MidiFile().Add(good).Add(Track(good).Raw(Hex("00 00"))).Add(good).Build(), false, 1,
         "track 2: its chunk length says 18 bytes, its events take 16; "
         "1 track after track 2 not merged",
         6},
        // A later track is read to its End of Track, whatever its length says.
        {"a later track's length too short",
         MidiFile().Add(good).Add(Track(good).Length(10)).Add(good).Build(), false, 1,
         "track 2: its chunk length says 10 bytes, its events take 16", 9},
        // The first is read within its chunk, and what follows its End of Track is lost.
        {"a note after the first track's End of Track",
         MidiFile().Add(Track(good).Raw(Hex("00 90 3C 40"))).Add(good).Build(), false, 1,
         "track 1: 4 bytes after its End of Track left out", 6},
        // Events read whole though no file may hold them: kept as the merge's rules copy them.
        {"data bytes of 0x80 or more",
         MidiFile()
             .Add(good)
             .Add(Track()
                      .Note(0, 0xB4, 10, 0xC0)
                      .Running(0, 10, 0x90)
                      .Program(0, 0xC0, 0x90)
                      .EndOfTrack())
             .Build(),
         false, 1, "track 2: 3 events with a data byte of 0x80 or more", 6},
        {"a song position with a data byte of 0x80 or more",
         MidiFile().Add(Track().Event(0, Hex("F2 01 80")).EndOfTrack()).Add(good).Build(), false, 1,
         "track 1: 1 event with a data byte of 0x80 or more", 4},
        // Inside a message, up to its 0xF7, also one continued by 0xF7 events; an escape (an 0xF7
        // event with no message open) is sent as it is, whatever its bytes.
        {"SysEx bytes of 0x80 or more",
         MidiFile()
             .Add(Track()
                      .Sysex(0, Hex("43 90 F7"))
                      .Sysex(0, Hex("43 10"))
                      .Event(0, Hex("F7 02 01 85"))
                      .Event(0, Hex("F7 02 02 F7"))
                      .Event(0, Hex("F7 02 F3 01"))
                      .EndOfTrack())
             .Add(good)
             .Build(),
         false, 1, "track 1: 2 SysEx events with a byte of 0x80 or more inside", 8},
        {"system messages in a track",
         MidiFile()
             .Add(good)
             .Add(Track().Note(0, 0xF8, 1, 2).Running(0, 3, 4).EndOfTrack())
             .Build(),
         false, 1,
         "track 2: 2 events of a status that a MIDI file cannot hold (0xF1, 0xF4 to 0xF6, 0xF8 to "
         "0xFE)",
         5},
        // The merge takes the track's running status on; no other reader does.
        {"running status after a SysEx, a song position or a song select",
         MidiFile()
             .Add(Track()
                      .Note(0, 0x90, 60, 1)
                      .Sysex(0, Hex("01 F7"))
                      .Running(0, 61, 1)
                      .Note(0, 0x90, 62, 1)
                      .Event(0, Hex("F3 01"))
                      .Meta(0, 0x06, "cue")
                      .Running(0, 63, 1)
                      .EndOfTrack())
             .Add(good)
             .Build(),
         false, 1,
         "track 1: 2 events under running status after a SysEx, song position or song select "
         "event, which ends it",
         9},
        {"meta events too short or out of range",
         MidiFile()
             .Add(Track()
                      .Meta(0, 0x51, Hex("07 A1"))
                      .Meta(0, 0x58, Hex("04 09 18 08"))
                      .Meta(0, 0x59, Hex("08 00"))
                      .Meta(0, 0x59, Hex("FF 02"))
                      .Meta(0, 0x00, Hex("01"))
                      .Meta(0, 0x54, Hex("60 00 00 00"))
                      .Meta(0, 0x20, Bytes{})
                      // Whole: an empty sequence number, the most a key and a time signature
                      // may be.
                      .Meta(0, 0x00, Bytes{})
                      .Meta(0, 0x59, Hex("F9 01"))
                      .Meta(0, 0x58, Hex("04 08 18 08"))
                      .EndOfTrack())
             .Add(good)
             .Build(),
         false, 1, "track 1: 7 meta events too short or out of range for their types", 12},
        {"format 0 cut: copied as it is", Cut(MidiFile().Format(0).Add(good), 2), false, 2,
         "copied as it is: track 1: ends inside the event at offset 34; length 16 runs past the "
         "end",
         0},
        {"whole SysEx", Cat({SysexMessage(Hex("41 10")), SysexMessage(Hex("7E"))}), true, 1, "", 2},
        {"stray bytes, a broken-off and a cut message",
         Cat({Hex("00 01"), SysexMessage(Hex("41")), Hex("F0 43 12"), SysexMessage(Hex("7E")),
              Hex("F0 10")}),
         true, 1,
         "2 bytes outside messages dropped; 1 unfinished message dropped; "
         "1 message cut at the end",
         2},
        {"no message", Hex("01 02"), true, 1,
         "2 bytes outside messages dropped; no complete message", 0},
    };
}

TEST_F(ConversionTest, DamageReportSaysWhatTheConversionLost) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        midi::DamageReport report = midi::DescribeDamageOfBytes(row.source, row.sysex);
        EXPECT_EQ(report.LossText(), row.says);
        EXPECT_EQ(report.damaged, !row.says.empty());
        ConversionRun run = row.sysex ? RunSysex(row.source) : Run1to0(row.source);
        ASSERT_EQ(run.result, row.result);
        using Conversion = midi::DamageReport::Conversion;
        EXPECT_EQ(report.conversion, row.sysex                        ? Conversion::Wrapped
                                     : run.result == midi::kConverted ? Conversion::Merged
                                                                      : Conversion::Copied);
        if (run.result == 1) {
            EXPECT_EQ(EventsOf(run.output), report.eventsKept);
            EXPECT_EQ(report.eventsKept, row.kept);
        }
    }
}

// Bytes in memory are described whatever their size: a song of 17 MB (a long SysEx message)
// that lacks a track is damaged too, though the song's tooltip reads no file that large.
TEST_F(ConversionTest, DamageReportReadsLargeSongsInMemory) {
    Bytes message(std::size_t{17} << 20, 0x11);
    message.push_back(0xF7);
    const Bytes song = MidiFile()
                           .TrackCount(3)
                           .Add(Track().Sysex(0, message).EndOfTrack())
                           .Add(Notes(1).EndOfTrack())
                           .Build();
    ASSERT_GT(song.size(), midi::kMaxDetailsBytes);
    EXPECT_EQ(midi::DescribeDamageOfBytes(song, false).LossText(), "1 of 3 tracks missing");
}

// A good song cut at every length: whatever the conversion keeps, the report counted.
TEST_F(ConversionTest, DamageReportAgreesAtEveryCut) {
    const Bytes song = GenerateSong({.tracks = 3, .eventsPerTrack = 10, .seed = 11});
    for (std::size_t length = 10; length <= song.size(); ++length) {
        Bytes cut(song.begin(), song.begin() + static_cast<long>(length));
        midi::DamageReport report = midi::DescribeDamageOfBytes(cut, false);
        ConversionRun run = Run1to0(cut);
        if (run.result != 1) {
            EXPECT_FALSE(report.damaged) << "refused at " << length;
            continue;
        }
        EXPECT_EQ(EventsOf(run.output), report.eventsKept) << "cut at " << length;
        EXPECT_EQ(report.damaged, length < song.size()) << "cut at " << length;
    }
    // Stray bytes, a message broken off by the next 0xF0, a cut message: at every cut.
    const Bytes dump = Cat({SysexMessage(Hex("41 10 42")), Hex("00 F7"), Hex("F0 43"),
                            SysexMessage(Hex("7E 7F")), Hex("F0 10 F0")});
    for (std::size_t length = 0; length <= dump.size(); ++length) {
        Bytes cut(dump.begin(), dump.begin() + static_cast<long>(length));
        ConversionRun run = RunSysex(cut);
        ASSERT_EQ(run.result, 1);
        EXPECT_EQ(EventsOf(run.output), midi::DescribeDamageOfBytes(cut, true).eventsKept)
            << "dump cut at " << length;
    }
}

// A good song with one byte made a data byte, at every place: a lost status, a length or delta
// gone wrong, a chunk header read as events, a chunk type that is no "MTrk".
TEST_F(ConversionTest, DamageReportAgreesWithEveryByteChanged) {
    const Bytes song = GenerateSong({.tracks = 3, .eventsPerTrack = 6, .seed = 5});
    for (std::size_t at = 0; at < song.size(); ++at) {
        Bytes changed = song;
        changed[at] = 0x3C;
        midi::DamageReport report = midi::DescribeDamageOfBytes(changed, false);
        ConversionRun run = Run1to0(changed);
        if (run.result == 1) {
            EXPECT_EQ(EventsOf(run.output), report.eventsKept) << "changed at " << at;
        }
    }
}

// A conversion that says it took a file whole is believed by the add without reading the file
// again: over the tables above, generated songs and dumps cut at every length and with every
// byte changed, such a file is one the damage reader finds undamaged, and the report told by
// the facts is the reader's own in every other case.
void ExpectFactsAgree(const Bytes& source, bool sysex, const std::string& what, int& wholeCount) {
    SCOPED_TRACE(what);
    midi::ConversionFacts facts;
    Bytes out;
    if (sysex) {
        midi::ConvertSysexToMidi(source, out, &facts);
    } else {
        midi::ConvertType1ToType0(source, out, {}, midi::MergeMethod::OnePass, &facts);
    }
    const midi::DamageReport read = midi::DescribeDamageOfBytes(source, sysex);
    const midi::DamageReport told = midi::DescribeDamageOfConverted(source, sysex, facts);
    if (facts.whole) {
        ++wholeCount;
        EXPECT_FALSE(read.damaged);
        EXPECT_EQ(read.LossText(), "");
    }
    EXPECT_EQ(told.conversion, read.conversion);
    EXPECT_EQ(told.damaged, read.damaged);
    EXPECT_EQ(told.losses, read.losses);
}

TEST_F(ConversionTest, WholeByTheConversionsFactsIsUndamagedByTheReader) {
    int whole = 0;
    for (const Row& row : Rows()) ExpectFactsAgree(row.source, row.sysex, row.name, whole);
    // "whole", "text events..." and "a chunk inside...", and the whole dump.
    EXPECT_EQ(whole, 4);

    // Each with whether the conversion takes it whole.
    std::vector<std::tuple<std::string, Bytes, bool>> songs;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        songs.emplace_back("seed " + std::to_string(seed),
                           GenerateSong({.tracks = 2 + static_cast<int>(seed % 5),
                                         .eventsPerTrack = 8,
                                         .seed = seed,
                                         .everyKind = seed % 2 == 0}),
                           true);
    }
    // Songs of every kind may hold system bytes copied like channel events, which no MIDI file
    // holds: those are damaged.
    for (auto& [name, song, takenWhole] : songs)
        takenWhole = midi::ReadSmf(song).FirstFlaw().empty();
    const Track good = Notes(2).EndOfTrack();
    songs.emplace_back(
        "more tracks than declared",
        [&] {
            Bytes b = MidiFile().Add(good).Add(good).Add(good).Build();
            b[11] = 2;
            return b;
        }(),
        true);
    songs.emplace_back(
        "fewer tracks than declared",
        [&] {
            Bytes b = MidiFile().Add(good).Add(good).Build();
            b[11] = 3;
            return b;
        }(),
        false);
    // Copied as it is, but read as a merged track is.
    songs.emplace_back("one track", MidiFile().Add(good).Build(), true);
    songs.emplace_back("bytes after the last track",
                       Cat({MidiFile().Add(good).Add(good).Build(), Hex("00 01 02")}), true);
    songs.emplace_back("bytes after the first track's End of Track",
                       MidiFile().Add(Track(good).Raw(Hex("00 90 3C 40"))).Add(good).Build(),
                       false);
    for (const auto& [name, song, takenWhole] : songs) {
        whole = 0;
        ExpectFactsAgree(song, false, name, whole);
        EXPECT_EQ(whole, takenWhole ? 1 : 0) << name;
        for (std::size_t length = 0; length < song.size(); ++length) {
            ExpectFactsAgree(Bytes(song.begin(), song.begin() + static_cast<long>(length)), false,
                             name + " cut at " + std::to_string(length), whole);
        }
        for (std::size_t at = 0; at < song.size(); ++at) {
            for (unsigned char to : {0x00, 0x3C, 0x7F, 0x80, 0xF0, 0xFF}) {
                Bytes changed = song;
                changed[at] = to;
                ExpectFactsAgree(changed, false, name + " changed at " + std::to_string(at), whole);
            }
        }
    }

    const Bytes dump = Cat({SysexMessage(Hex("41 10 42")), Hex("00 F7"), Hex("F0 43"),
                            SysexMessage(Hex("7E 7F")), SysexMessage(Hex("01")), Hex("F0 10 F0")});
    for (std::size_t from = 0; from <= dump.size(); ++from) {
        for (std::size_t to = from; to <= dump.size(); ++to) {
            ExpectFactsAgree(
                Bytes(dump.begin() + static_cast<long>(from), dump.begin() + static_cast<long>(to)),
                true, "dump bytes " + std::to_string(from) + ".." + std::to_string(to), whole);
        }
    }
}

}  // namespace
}  // namespace midi_test
