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
#include "song_generator.h"

namespace midi_test {
namespace {

// The events of a converted song, its closing End of Track aside. (A track copied as it is may
// be damaged still: its events are those up to the damage.)
std::uint64_t EventsOf(Bytes converted) {
    // The conversion copies the header's chunk type as it finds it.
    std::copy_n("MThd", 4, converted.begin());
    SmfFile smf = ReadSmf(converted);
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
         MidiFile().Add(good).Add(Track(good).Raw(other)).Add(good).Build(), false, 1, "", 9},
        // ... and a length that runs past the end leaves no further track.
        {"bytes after a track's End of Track that are no chunk",
         MidiFile().Add(good).Add(Track(good).Raw(Hex("00 00"))).Add(good).Build(), false, 1,
         "1 track after track 2 not merged", 6},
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
        DamageReport report = DescribeDamageOfBytes(row.source, row.sysex);
        EXPECT_EQ(report.LossText(), row.says);
        EXPECT_EQ(report.damaged, !row.says.empty());
        ConversionRun run = row.sysex ? RunSysex(row.source) : Run1to0(row.source);
        ASSERT_EQ(run.result, row.result);
        using Conversion = DamageReport::Conversion;
        EXPECT_EQ(report.conversion, row.sysex                  ? Conversion::Wrapped
                                     : run.result == kConverted ? Conversion::Merged
                                                                : Conversion::Copied);
        if (run.result == 1) {
            EXPECT_EQ(EventsOf(run.output), report.eventsKept);
            EXPECT_EQ(report.eventsKept, row.kept);
        }
    }
}

// A good song cut at every length: whatever the conversion keeps, the report counted.
TEST_F(ConversionTest, DamageReportAgreesAtEveryCut) {
    const Bytes song = GenerateSong({.tracks = 3, .eventsPerTrack = 10, .seed = 11});
    for (std::size_t length = 10; length <= song.size(); ++length) {
        Bytes cut(song.begin(), song.begin() + static_cast<long>(length));
        DamageReport report = DescribeDamageOfBytes(cut, false);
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
        EXPECT_EQ(EventsOf(run.output), DescribeDamageOfBytes(cut, true).eventsKept)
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
        DamageReport report = DescribeDamageOfBytes(changed, false);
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
    ConversionFacts facts;
    Bytes out;
    if (sysex) {
        ConvertSysexToMidi(source, out, &facts);
    } else {
        ConvertType1ToType0(source, out, {}, MergeMethod::OnePass, &facts);
    }
    const DamageReport read = DescribeDamageOfBytes(source, sysex);
    const DamageReport told = DescribeDamageOfConverted(source, sysex, facts);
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
    songs.emplace_back("one track", MidiFile().Add(good).Build(), false);
    songs.emplace_back("bytes after the last track",
                       Cat({MidiFile().Add(good).Add(good).Build(), Hex("00 01 02")}), true);
    songs.emplace_back("bytes after the first track's End of Track",
                       MidiFile().Add(Track(good).Raw(Hex("00 90 3C 40"))).Add(good).Build(), true);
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
