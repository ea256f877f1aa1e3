// The merge in one pass against the pairwise merge, which stays the reference: thousands of
// generated files of every event kind give the same bytes both ways, and damaged ones too.
#include <gtest/gtest.h>

#include <random>

#include "midi/1to0.h"
#include "midi/track_merge.h"
#include "song_generator.h"
#include "support/midi_builder.h"

namespace midi_test {
namespace {

Bytes Convert(const Bytes& source, MergeMethod method, int* result = nullptr) {
    std::vector<unsigned char> out;
    testing::internal::CaptureStdout();
    int r = ConvertType1ToType0(source, out, {}, method);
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

TEST(OnePassMergeTest, GivesThePairwiseBytesForThousandsOfGeneratedFiles) {
    for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
        const Bytes song = GenerateSong(ShapeOf(seed));
        const Tracks t = TracksOf(song);
        std::vector<unsigned char> onePass;
        int result = -1;
        ASSERT_TRUE(MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1,
                                         onePass, {}, &result))
            << "seed " << seed << ": a whole file must not need the pairwise merge";
        ASSERT_EQ(result, kConverted);
        std::vector<unsigned char> pairwise(t.first, t.first + t.firstSize);
        ASSERT_EQ(MergeTracksPairwise(t.rest, t.restSize, t.count - 1, pairwise, {}), kConverted);
        ASSERT_EQ(ToHex(onePass), ToHex(pairwise)) << "seed " << seed;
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
        Bytes onePass = Convert(song, MergeMethod::OnePass, &onePassResult);
        Bytes pairwise = Convert(song, MergeMethod::Pairwise, &pairwiseResult);
        ASSERT_EQ(onePassResult, pairwiseResult) << "seed " << seed;
        ASSERT_EQ(ToHex(onePass), ToHex(pairwise)) << "seed " << seed;
    }
}

// A damaged file is merged in one pass too, where the pairwise merge finds its tracks: cut after
// its first track at every length, and with every later byte changed to a data byte, each
// gives the pairwise bytes without the pairwise merge. (A data byte cannot make a time long
// enough for the one pass to hand it on.)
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
            std::vector<unsigned char> onePass;
            int result = -1;
            ASSERT_TRUE(MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1,
                                             onePass, {}, &result))
                << "seed " << seed << ", " << what;
            std::vector<unsigned char> pairwise(t.first, t.first + t.firstSize);
            ASSERT_EQ(MergeTracksPairwise(t.rest, t.restSize, t.count - 1, pairwise, {}),
                      kConverted);
            ASSERT_EQ(ToHex(onePass), ToHex(pairwise)) << "seed " << seed << ", " << what;
        }
    }
}

// The latest times: an event at 2^48 - 2 ticks is merged in one pass, one at 2^48 - 1 goes to
// the pairwise merge (the one pass keys an event's time in 48 bits, and keeps that value for an
// ended track); the bytes are the pairwise merge's either way. Times past 32 bits are none of
// its concern: each delta time fits.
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
        std::vector<unsigned char> onePass;
        int result = -1;
        EXPECT_EQ(MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1,
                                       onePass, {}, &result),
                  beyond != 0x0FFFF)
            << "last delta " << beyond;
        EXPECT_EQ(ToHex(Convert(song, MergeMethod::OnePass)),
                  ToHex(Convert(song, MergeMethod::Pairwise)));
    }
}

// Dropped events between two written ones: a pass adds up their delta times in 32 bits, so
// where the sum does not fit it wraps, and the one pass leaves the file to the pairwise merge;
// where it fits, however late, the one pass takes it.
TEST(OnePassMergeTest, TimesAroundDroppedEventsGiveThePairwiseBytes) {
    // From the note at 2^32 - 1 ticks to the last one: 2^32 - 2 ticks, and `after` more.
    for (std::uint32_t after : {1u, 2u}) {
        Track track;
        track.Note(0, 0x90, 60, 100).Raw(Hex("8F FF FF FF 7F")).Raw(Hex("3C 00"));
        track.Meta(0x7FFFFFFF, 0x01, "words").Meta(0x7FFFFFFF, 0x06, "mark");
        track.Running(after, 62, 100).EndOfTrack();
        const Bytes song = MidiFile()
                               .Add(Track().Note(0, 0x91, 61, 100).EndOfTrack(0x0FFFFFFF))
                               .Add(track)
                               .Build();
        const Tracks t = TracksOf(song);
        std::vector<unsigned char> onePass;
        int result = -1;
        EXPECT_EQ(MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1,
                                       onePass, {}, &result),
                  after == 1)
            << "after " << after;
        EXPECT_EQ(ToHex(Convert(song, MergeMethod::OnePass)),
                  ToHex(Convert(song, MergeMethod::Pairwise)));
    }
}

// The most tracks a header can declare, one note each: merged in one pass, in track order.
TEST(OnePassMergeTest, SixtyFiveThousandTracks) {
    MidiFile file;
    for (int i = 0; i < 65535; ++i) file.Add(Track().Note(0, 0x90, 60, 100).EndOfTrack());
    int result = -1;
    Bytes out = Convert(file.Build(), MergeMethod::OnePass, &result);
    EXPECT_EQ(result, kConverted);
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
    const Tracks t = TracksOf(song);
    std::vector<unsigned char> body;
    int result = -1;
    ASSERT_TRUE(MergeTracksInOnePass(t.first, t.firstSize, t.rest, t.restSize, t.count - 1, body,
                                     {}, &result));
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
    for (MergeMethod method : {MergeMethod::OnePass, MergeMethod::Pairwise}) {
        int asked = 0;
        std::vector<unsigned char> out;
        int result = ConvertType1ToType0(
            song, out, [&] { return ++asked == 1; }, method);
        EXPECT_EQ(result, kConvertCancelled);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace midi_test
