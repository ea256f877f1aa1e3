// Both conversions on every prefix of a good file: a clean result every time, never an
// invented byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "conversion_fixture.h"
#include "midi/smf_reader.h"
#include "song_generator.h"

namespace midi_test {
namespace {

// True when every entry of `part` appears in `whole`, in the same relative order.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    std::size_t i = 0;
    for (const std::string& w : whole) {
        if (i < part.size() && part[i] == w)
            ++i;
    }
    return i == part.size();
}

// Checks a converted file as a reader sees it: one whole track, its length the bytes that
// follow, ending with End of Track (at delta 0 after a merge; a lone track keeps its own).
void ExpectWellFormedFormat0(const Bytes& out, const std::string& where) {
    midi::SmfFile smf = midi::ReadSmf(out);
    EXPECT_TRUE(smf.Whole()) << where << ": " << smf.FirstProblem();
    EXPECT_EQ(smf.format, 0) << where;
    ASSERT_EQ(smf.tracks.size(), 1u) << where;
    EXPECT_TRUE(smf.tracks[0].endOfTrack) << where;
}

// The second song has an event cut right after its status byte while another track's next
// event relies on that status: it must be written with its status.
TEST_F(ConversionTest, Type1CutAtEveryLength) {
    for (const SongShape& shape :
         {SongShape{.tracks = 3, .eventsPerTrack = 12, .seed = 7},
          SongShape{.tracks = 3, .eventsPerTrack = 12, .seed = 47, .everyKind = true}}) {
        SCOPED_TRACE("seed " + std::to_string(shape.seed));
        const Bytes song = GenerateSong(shape);
        ConversionRun full = Run1to0(song);
        ASSERT_EQ(full.result, 1);
        const std::vector<std::string> fullEvents = MergedEventList(full.output);
        ASSERT_EQ(fullEvents, MergedEventList(song));
        const midi::SmfFile smf = midi::ReadSmf(song);
        const std::size_t firstTrackEnd = smf.tracks[0].offset + 8 + smf.tracks[0].declaredLength;

        for (std::size_t length = 0; length < song.size(); ++length) {
            std::string where = "cut at " + std::to_string(length);
            ConversionRun run =
                Run1to0(Bytes(song.begin(), song.begin() + static_cast<long>(length)));
            // Cut inside the header or the first track: a clean failure. Later: the whole
            // events.
            ASSERT_EQ(run.result, length < firstTrackEnd ? 0 : 1) << where;
            EXPECT_TRUE(LeftoverWorkFiles().empty()) << where;
            EXPECT_EQ(run.stdoutText, "") << where;
            if (run.result == 0) {
                EXPECT_FALSE(run.destinationExists) << where;
                continue;
            }
            ExpectWellFormedFormat0(run.output, where);
            EXPECT_LE(run.output.size(), full.output.size()) << where;
            EXPECT_TRUE(IsSubsequence(MergedEventList(run.output), fullEvents)) << where;
        }
    }
}

TEST_F(ConversionTest, SysexCutAtEveryLength) {
    // Messages of several sizes with stray bytes between them.
    std::vector<Bytes> messages = {SysexMessage(Hex("43 10 4C")), SysexMessage(Bytes(130, 0x21)),
                                   SysexMessage({}), SysexMessage(Hex("7E 7F 09 01"))};
    Bytes dump;
    std::vector<std::size_t> ends;  // where each message's 0xF7 ends
    for (const Bytes& m : messages) {
        Append(dump, Hex("00 7F"));
        Append(dump, m);
        ends.push_back(dump.size());
    }
    for (std::size_t length = 0; length <= dump.size(); ++length) {
        std::string where = "cut at " + std::to_string(length);
        ConversionRun run = RunSysex(Bytes(dump.begin(), dump.begin() + static_cast<long>(length)));
        ASSERT_EQ(run.result, 1) << where;
        Bytes body;
        bool first = true;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (ends[i] > length)
                break;
            Append(body, {static_cast<unsigned char>(first ? 0 : 2), 0xF0});
            Append(body, Vlq(static_cast<std::uint32_t>(messages[i].size() - 1)));
            Append(body, Bytes(messages[i].begin() + 1, messages[i].end()));
            first = false;
        }
        Append(body, Hex("00 FF 2F 00"));
        EXPECT_EQ(ToHex(run.output), ToHex(Format0File(body))) << where;
        EXPECT_TRUE(LeftoverWorkFiles().empty()) << where;
    }
}

TEST_F(ConversionTest, GeneratedSongsKeepEveryEventAndTime) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const Bytes song = GenerateSong(
            {.tracks = 1 + static_cast<int>(seed % 9), .eventsPerTrack = 60, .seed = seed});
        ConversionRun run = Run1to0(song);
        ASSERT_EQ(run.result, 1) << seed;
        ExpectWellFormedFormat0(run.output, "seed " + std::to_string(seed));
        if (seed % 9 == 0)
            continue;  // one track: copied unchanged, text events included
        EXPECT_EQ(MergedEventList(run.output), MergedEventList(song)) << seed;
    }
}

}  // namespace
}  // namespace midi_test
