// Where the merge's reading of one track stops and why, counted from the data's start.
#include "midi/merge_reading.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"

using namespace midi_test;

namespace {

TEST(ReadTrackAsMerged, StopsWhereTheTrackEndsOrIsDamaged) {
    using midi::TrackEnd;
    const struct {
        const char* name;
        const char* body;
        TrackEnd how;
        std::size_t stop;
        std::size_t wholeEnd;
    } rows[] = {
        {"End of Track", "00 90 3C 40 00 FF 2F 00 00", TrackEnd::EndOfTrack, 8, 8},
        {"no End of Track", "00 90 3C 40", TrackEnd::NoEndOfTrack, 4, 4},
        {"cut in the delta", "00 90 3C 40 81 80", TrackEnd::CutInDelta, 6, 4},
        // On the delta's last byte, not past it.
        {"nothing after the delta", "00 90 3C 40 81 00", TrackEnd::CutInDelta, 5, 4},
        {"cut in the event", "00 90 3C 40 00 C0", TrackEnd::CutInEvent, 6, 4},
        {"a data byte with no status", "00 3C 40", TrackEnd::NoStatus, 2, 0},
    };
    // Two bytes before the track, so that every position is counted from the data's start.
    constexpr std::size_t kBegin = 2;
    for (const auto& row : rows) {
        Bytes data = Hex("4D 54");
        const Bytes body = Hex(row.body);
        data.insert(data.end(), body.begin(), body.end());
        const midi::TrackReading read = midi::ReadTrackAsMerged(data, kBegin, data.size());
        EXPECT_EQ(read.how, row.how) << row.name;
        EXPECT_EQ(read.stop, kBegin + row.stop) << row.name;
        EXPECT_EQ(read.wholeEnd, kBegin + row.wholeEnd) << row.name;
    }
}

}  // namespace
