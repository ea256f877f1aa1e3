// Whether a file chosen for adding holds a song, told from its bytes.
#include "books/song_source.h"

#include <gtest/gtest.h>

#include "midi/1to0.h"
#include "midi/damage_report.h"
#include "support/midi_builder.h"

namespace {

using midi_test::Bytes;
using midi_test::Hex;
using midi_test::MidiFile;
using midi_test::Track;

// What the program writes is a song when it is added again: a merge keeps the time of a dropped
// event, so that two delta times of 28 bits around a dropped text event become one of five
// bytes. It is added, and said damaged as `inspect` says it: no reader by the file standard
// takes a delta time that long.
TEST(SongSourceTest, TheMergesOwnOutputWithAFiveByteDeltaIsASong) {
    const Bytes format1 = MidiFile()
                              .Add(Track().EndOfTrack())
                              .Add(Track()
                                       .Meta(0x0FFFFFFF, 0x01, "words")
                                       .Note(0x0FFFFFFF, 0x90, 60, 100)
                                       .EndOfTrack())
                              .Build();
    books::SongSource source;
    source.name = "Merged.mid";
    source.read = midi::SourceRead::Read;
    testing::internal::CaptureStdout();
    ASSERT_EQ(midi::ConvertType1ToType0(format1, source.bytes), midi::kConverted);
    testing::internal::GetCapturedStdout();
    // The note at 2 * (2^28 - 1) ticks, then the merge's End of Track.
    ASSERT_EQ(midi_test::ToHex(Bytes(source.bytes.begin() + 22, source.bytes.end())),
              midi_test::ToHex(Hex("81 FF FF FF 7E 90 3C 64 00 FF 2F 00")));
    EXPECT_EQ(books::WhyNoSong(source), "");
    EXPECT_EQ(midi::DescribeDamageOfBytes(source.bytes, false).LossText(),
              "copied as it is: track 1: a delta time longer than 4 bytes at offset 22");
}

}  // namespace
