// The merge in one pass against the pairwise merge, which stays the reference: thousands of
// generated files of every event kind give the same bytes both ways, and damaged ones too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "midi/1to0.h"
#include "midi/track_merge.h"
#include "song_generator.h"
#include "support/midi_builder.h"

namespace midi_test {
namespace {

Bytes Convert(const Bytes& source, midi::MergeMethod method, int* result = nullptr) {
    std::vector<unsigned char> out;
    testing::internal::CaptureStdout();
    int r = midi::ConvertType1ToType0(source, out, {}, method);
    testing::internal::GetCapturedStdout();
    if (result)
        *result = r;
    return out;
}

SongShape ShapeOf(std::uint32_t seed) {
    SongShape shape;
    shape.seed = seed;
    // Mostly a few tracks; now and then many, and around 63, where the merge changes how it
    // keeps the passes' statuses.
    shape.tracks = seed % 50 == 0    ? 128
                   : seed % 50 == 25 ? 60 + static_cast<int>(seed / 50 % 8)
                                     : 2 + static_cast<int>(seed % 23);
    shape.eventsPerTrack = 1 + static_cast<int>(seed * 7 % 60);
    shape.everyKind = seed % 3 != 0;
    return shape;
}

// The tracks of a generated file, as the merge is handed them (its header is the plain one).
struct Tracks {
    const unsigned char* first;
    std::size_t firstSize;
    const unsigned char* rest;
    std::size_t restSize;
    std::uint32_t count;
};
Tracks TracksOf(const Bytes& file) {
    std::size_t firstSize =
        (std::size_t{file[18]} << 24) | (file[19] << 16) | (file[20] << 8) | file[21];
    return {file.data() + 22, firstSize, file.data() + 22 + firstSize, file.size() - 22 - firstSize,
            static_cast<std::uint32_t>((file[10] << 8) | file[11])};
}

// The merged body of a file's tracks, by each merge.
Bytes OnePassBody(const Tracks& t) {
    std::vector<unsigned char> body;
    EXPECT_EQ(
        midi::MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1, body, {}),
        midi::kConverted);
    return body;
}
Bytes PairwiseBody(const Tracks& t) {
    std::vector<unsigned char> body(t.first, t.first + t.firstSize);
    EXPECT_EQ(midi::MergeTracksPairwise(t.rest, t.restSize, t.count - 1, body, {}),
              midi::kConverted);
    return body;
}

TEST(OnePassMergeTest, GivesThePairwiseBytesForThousandsOfGeneratedFiles) {
    for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
        const Bytes song = GenerateSong(ShapeOf(seed));
        const Tracks t = TracksOf(song);
        ASSERT_EQ(ToHex(OnePassBody(t)), ToHex(PairwiseBody(t))) << "seed " << seed;
    }
}

// Cut and scrambled files: whichever merge takes them, the bytes are the pairwise merge's.
TEST(OnePassMergeTest, DamagedFilesGiveThePairwiseBytes) {
    std::mt19937 rng(12);
    for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
        Bytes song = GenerateSong(ShapeOf(seed));
        if (seed % 2) {
            song.resize(14 + rng() % (song.size() - 14));
        } else {
            for (int i = 0; i < 3; ++i) song[14 + rng() % (song.size() - 14)] = rng() & 0xFF;
        }
        int onePassResult = -1;
        int pairwiseResult = -1;
        Bytes onePass = Convert(song, midi::MergeMethod::OnePass, &onePassResult);
        Bytes pairwise = Convert(song, midi::MergeMethod::Pairwise, &pairwiseResult);
        ASSERT_EQ(onePassResult, pairwiseResult) << "seed " << seed;
        ASSERT_EQ(ToHex(onePass), ToHex(pairwise)) << "seed " << seed;
    }
}

// A damaged file is merged in one pass too, where the pairwise merge finds its tracks: cut after
// its first track at every length, and with every later byte changed to a data byte, each
// gives the pairwise bytes.
TEST(OnePassMergeTest, DamagedFilesAreMergedInOnePass) {
    for (std::uint32_t seed : {2u, 7u, 25u}) {
        const Bytes song =
            GenerateSong({.tracks = 4, .eventsPerTrack = 12, .seed = seed, .everyKind = seed != 7});
        const std::size_t later = 22 + TracksOf(song).firstSize;
        std::vector<std::pair<std::string, Bytes>> damaged;
        for (std::size_t length = later; length < song.size(); ++length)
            damaged.emplace_back("cut at " + std::to_string(length),
                                 Bytes(song.begin(), song.begin() + static_cast<long>(length)));
        for (std::size_t at = 22; at < song.size(); ++at) {
            for (unsigned char to : {0x00, 0x3C, 0x7F}) {
                Bytes changed = song;
                changed[at] = to;
                damaged.emplace_back(std::to_string(at) + " changed to " + std::to_string(to),
                                     changed);
            }
        }
        for (const auto& [what, bytes] : damaged) {
            const Tracks t = TracksOf(bytes);
            if (t.firstSize > bytes.size() - 22)
                continue;  // the first track's length changed past the end: not converted
            ASSERT_EQ(ToHex(OnePassBody(t)), ToHex(PairwiseBody(t)))
                << "seed " << seed << ", " << what;
        }
    }
}

// The latest times: events around 2^48 ticks, past what the usual keys hold. Times past 32 bits
// are none of the pairwise merge's concern: each delta time fits.
TEST(OnePassMergeTest, TheLatestTimesGiveThePairwiseBytes) {
    // 65,536 deltas of 2^32 - 1 (five bytes each, which the merge reads as their low 32 bits):
    // 2^48 - 2^16 ticks.
    const Bytes longest = Hex("8F FF FF FF 7F");
    for (std::uint32_t beyond : {0x0FFFEu, 0x0FFFFu, 0x0u}) {
        Track late;
        late.Note(0, 0x91, 40, 90);
        for (int i = 0; i < 65536; ++i) late.Raw(longest).Raw(Hex("28 00"));
        late.Running(beyond, 60, 1).EndOfTrack();
        const Bytes song =
            MidiFile().Add(Track().Note(0, 0x90, 60, 100).EndOfTrack(5)).Add(late).Build();
        const Tracks t = TracksOf(song);
        EXPECT_EQ(ToHex(OnePassBody(t)), ToHex(PairwiseBody(t))) << "last delta " << beyond;
    }
}

// Dropped events between two written ones: a pass adds up their delta times in 32 bits, from
// the last event it wrote, so where the sum does not fit it wraps, and the later events of
// that track come 2^32 ticks earlier than their deltas say; where it fits, however late, it
// does not. Here the other track's last note comes before the dropped events, or among them.
TEST(OnePassMergeTest, TimesAroundDroppedEventsGiveThePairwiseBytes) {
    // From the note at 2^32 - 1 ticks to the last one: 2^32 - 2 ticks, and `after` more.
    for (std::uint32_t after : {1u, 2u, 3u}) {
        for (std::uint32_t otherEnd : {0x0FFFFFFFu, 0xFFFFFFFFu}) {
            Track track;
            track.Note(0, 0x90, 60, 100).Raw(Hex("8F FF FF FF 7F")).Raw(Hex("3C 00"));
            track.Meta(0x7FFFFFFF, 0x01, "words").Meta(0x7FFFFFFF, 0x06, "mark");
            track.Running(after, 62, 100).EndOfTrack();
            Track other;
            other.Note(0, 0x91, 61, 100).Raw(Vlq(otherEnd)).Raw(Hex("91 3D 00")).EndOfTrack();
            // Three tracks: the dropped events are in a later pass than the first.
            for (int tracks : {2, 3}) {
                MidiFile file;
                file.Add(other).Add(track);
                if (tracks == 3)
                    file = MidiFile().Add(Track().EndOfTrack()).Add(other).Add(track);
                const Bytes song = file.Build();
                const Tracks t = TracksOf(song);
                EXPECT_EQ(ToHex(OnePassBody(t)), ToHex(PairwiseBody(t)))
                    << "after " << after << ", other ends at " << otherEnd << ", " << tracks
                    << " tracks";
            }
        }
    }
}

// A song of the latest times, for the comparison below: a few tracks (now and then 64 and
// more, where the one pass keeps the passes' statuses otherwise) sharing a few channels, with
// notes under running status, program changes, tempo changes, SysEx, and runs of dropped
// events (texts, channel prefixes), at delta times of every length up to 2^32 - 1: nothing,
// a few ticks, 2^28 - 1, 2^31, 2^32 less a little. Now and then cut short.
Bytes LateSong(std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::uint32_t n) { return rng() % n; };
    auto delta = [&]() -> std::uint32_t {
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                return 0;
            case 3:
            case 4:
                return 1 + pick(100);
            case 5:
                return 0x0FFFFFFF;
            case 6:
                return pick(0x10000000);
            case 7:
                return 0x80000000u + pick(3);
            case 8:
                return 0xFFFFFFFFu - pick(3);
            default:
                return static_cast<std::uint32_t>(rng());
        }
    };
    const int tracks =
        pick(8) == 0 ? 62 + static_cast<int>(pick(8)) : 2 + static_cast<int>(pick(5));
    const int events = tracks > 8 ? 4 : 30;
    MidiFile file;
    for (int t = 0; t < tracks; ++t) {
        Track track;
        int status = 0;
        const int count = static_cast<int>(pick(static_cast<std::uint32_t>(events) + 1));
        for (int e = 0; e < count; ++e) {
            const unsigned char channel = static_cast<unsigned char>(pick(3));
            switch (pick(8)) {
                case 0:
                case 1:
                    if (status != 0 && pick(2)) {
                        track.Running(delta(), static_cast<int>(pick(128)),
                                      static_cast<int>(pick(128)));
                        break;
                    }
                    status = 0x90 | channel;
                    track.Note(delta(), status, static_cast<int>(pick(128)), 100);
                    break;
                case 2:
                    status = 0xC0 | channel;
                    track.Program(delta(), status, static_cast<int>(pick(128)));
                    break;
                case 3:
                    track.Tempo(delta(), 500000);
                    break;
                case 4:
                    track.Sysex(delta(), Hex("7E 01 F7"));
                    status = 0;
                    break;
                default:
                    // A run of dropped events.
                    for (std::uint32_t d = 1 + pick(12); d > 0; --d) {
                        if (pick(4) == 0)
                            track.Meta(delta(), 0x20, Bytes{channel});
                        else
                            track.Meta(delta(), 0x01 + static_cast<int>(pick(7)), "w");
                    }
                    break;
            }
        }
        track.EndOfTrack(delta());
        file.Add(track);
    }
    Bytes song = file.Build();
    if (pick(8) == 0)
        song.resize(14 + pick(static_cast<std::uint32_t>(song.size() - 14)));
    return song;
}

// However late the times, wraps and all, the one pass gives the pairwise merge's bytes. A
// longer run by hand: SORVANE_LATE_SEEDS=200000.
TEST(OnePassMergeTest, LateTimesGiveThePairwiseBytes) {
    const char* seeds = std::getenv("SORVANE_LATE_SEEDS");
    const std::uint32_t count = seeds ? static_cast<std::uint32_t>(std::atol(seeds)) : 4000;
    for (std::uint32_t seed = 1; seed <= count; ++seed) {
        const Bytes song = LateSong(seed);
        // The merges themselves where the first track is whole, the conversions where it is not.
        if (song.size() >= 22 && TracksOf(song).firstSize <= song.size() - 22) {
            const Tracks t = TracksOf(song);
            ASSERT_EQ(ToHex(OnePassBody(t)), ToHex(PairwiseBody(t))) << "seed " << seed;
            continue;
        }
        int onePassResult = -1;
        int pairwiseResult = -1;
        const Bytes onePass = Convert(song, midi::MergeMethod::OnePass, &onePassResult);
        const Bytes pairwise = Convert(song, midi::MergeMethod::Pairwise, &pairwiseResult);
        ASSERT_EQ(onePassResult, pairwiseResult) << "seed " << seed;
        ASSERT_EQ(ToHex(onePass), ToHex(pairwise)) << "seed " << seed;
    }
}

// The most tracks a header can declare, one note each: merged in one pass, in track order.
TEST(OnePassMergeTest, SixtyFiveThousandTracks) {
    MidiFile file;
    for (int i = 0; i < 65535; ++i) file.Add(Track().Note(0, 0x90, 60, 100).EndOfTrack());
    int result = -1;
    Bytes out = Convert(file.Build(), midi::MergeMethod::OnePass, &result);
    EXPECT_EQ(result, midi::kConverted);
    Bytes expected;
    for (int i = 0; i < 65535; ++i) Append(expected, Hex("00 90 3C 64"));
    Append(expected, Hex("00 FF 2F 00"));
    ASSERT_GE(out.size(), 22u);
    EXPECT_EQ(Bytes(out.begin() + 22, out.end()), expected);
}

// The same cut inside its last End of Track: in one pass still, every note kept.
TEST(OnePassMergeTest, SixtyFiveThousandTracksTheLastCut) {
    MidiFile file;
    for (int i = 0; i < 65535; ++i) file.Add(Track().Note(0, 0x90, 60, 100).EndOfTrack());
    Bytes song = file.Build();
    song.resize(song.size() - 2);
    const Bytes body = OnePassBody(TracksOf(song));
    Bytes expected;
    for (int i = 0; i < 65535; ++i) Append(expected, Hex("00 90 3C 64"));
    Append(expected, Hex("00 FF 2F 00"));
    EXPECT_EQ(Bytes(body.begin(), body.end()), expected);
}

// A cancel stops the merge and leaves nothing of it.
TEST(OnePassMergeTest, StopsWhenCancelled) {
    MidiFile file;
    for (int i = 0; i < 20000; ++i)
        file.Add(Track().Note(0, 0x90, 60, 100).Running(10, 60, 0).Running(10, 62, 9).EndOfTrack());
    const Bytes song = file.Build();
    for (midi::MergeMethod method : {midi::MergeMethod::OnePass, midi::MergeMethod::Pairwise}) {
        int asked = 0;
        std::vector<unsigned char> out;
        int result = midi::ConvertType1ToType0(
            song, out, [&] { return ++asked == 1; }, method);
        EXPECT_EQ(result, midi::kConvertCancelled);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace midi_test
