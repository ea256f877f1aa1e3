// Type 1 to type 0 conversion: the merge's event copy, byte tables of good files, the results 2
// and 0, and damaged files.
#include "midi/1to0.h"

#include <gtest/gtest.h>

#include <span>

#include "conversion_fixture.h"
#include "midi/memory_stream.h"
#include "midi/track_merge.h"

namespace midi_test {
namespace {

// One event through the merge's event copy, from track 1 or 2, under the merge status given
// before it: the result, the bytes written, and the status after it.
struct MergeEventRow {
    const char* name;
    int trackNumber;
    midi::MergeStatus before;
    const char* input;
    int result;
    const char* written;
    midi::MergeStatus after;
};

std::string Describe(const midi::MergeStatus& s) {
    return "running " + ToHex({static_cast<unsigned char>(s.runningStatus[1])}) + "/" +
           ToHex({static_cast<unsigned char>(s.runningStatus[2])}) + ", output " +
           ToHex({static_cast<unsigned char>(s.outputStatus)}) +
           (s.outputStatusValid ? " valid" : " invalid");
}

TEST(CopyMergeEvent, CopiesDropsAndInsertsStatus) {
    constexpr bool kValid = true;
    const midi::MergeStatus none;
    const midi::MergeStatus noteOn1{{0, 0x90, 0}, 0x90, kValid};
    const midi::MergeStatus noteOn1Invalid{{0, 0x90, 0}, 0x90, !kValid};
    const midi::MergeStatus noteOnBoth{{0, 0x90, 0x90}, 0x90, kValid};
    const midi::MergeStatus program2{{0, 0x90, 0xC1}, 0x90, kValid};
    const midi::MergeStatus program2Out{{0, 0x90, 0xC1}, 0xC1, kValid};
    const MergeEventRow rows[] = {
        {"status_byte_sets_both_statuses", 1, none, "90 3C 64", 3, "90 3C 64", noteOn1},
        {"status_byte_written_though_in_force", 1, noteOn1, "90 3C 64", 3, "90 3C 64", noteOn1},
        {"running_status_kept_where_in_force", 1, noteOn1, "3E 50", 2, "3E 50", noteOn1},
        // The output has no status in force after a meta event: the status is written.
        {"status_inserted_where_output_invalid", 1, noteOn1Invalid, "3E 50", 3, "90 3E 50",
         noteOn1},
        // Track 2 relies on its own status, not the one track 1 left in the output.
        {"status_inserted_for_other_track", 2, program2, "05", 2, "C1 05", program2Out},
        {"one_data_byte_under_running_status", 2, program2Out, "06", 1, "06", program2Out},
        {"track_2_status_byte", 2, noteOn1, "90 40 64", 3, "90 40 64", noteOnBoth},
        // The system bytes that are not SysEx, song position or select or meta (0xF6 here) copy
        // like a channel event with two data bytes.
        {"tune_request_like_channel_event", 1, none, "F6 01 02", 3, "F6 01 02",
         midi::MergeStatus{{0, 0xF6, 0}, 0xF6, kValid}},
        {"tempo_kept_invalidates", 1, noteOn1, "FF 51 03 07 A1 20", 6, "FF 51 03 07 A1 20",
         noteOn1Invalid},
        {"non_minimal_length_rewritten", 1, none, "FF 7F 80 02 41 42", 5, "FF 7F 02 41 42", none},
        {"sysex_kept", 1, noteOn1, "F0 03 43 10 F7", 5, "F0 03 43 10 F7", noteOn1Invalid},
        {"sysex_escape_kept", 1, noteOn1, "F7 01 F8", 3, "F7 01 F8", noteOn1Invalid},
        {"song_position_kept", 1, noteOn1, "F2 01 02", 3, "F2 01 02", noteOn1Invalid},
        {"song_select_kept", 1, noteOn1, "F3 05", 2, "F3 05", noteOn1Invalid},
        // Dropped events write nothing but still leave no status in force.
        {"text_dropped", 1, noteOn1, "FF 01 02 41 42", midi::kMergeDropped, "", noteOn1Invalid},
        {"lyric_dropped", 2, noteOn1, "FF 05 01 41", midi::kMergeDropped, "", noteOn1Invalid},
        {"channel_prefix_dropped", 1, noteOn1, "FF 20 01 05", midi::kMergeDropped, "",
         noteOn1Invalid},
        {"end_of_track", 1, noteOn1, "FF 2F 00", midi::kMergeEndOfTrack, "", noteOn1Invalid},
        // Broken events change nothing of the status; what was written is the caller's to
        // take back.
        {"data_byte_without_status", 1, none, "3C 64", midi::kMergeBroken, "", none},
        {"note_cut", 1, noteOn1Invalid, "90 3C", midi::kMergeBroken, "90 3C", noteOn1Invalid},
        {"running_note_cut", 1, noteOn1Invalid, "3E", midi::kMergeBroken, "90 3E", noteOn1Invalid},
        {"tempo_cut", 1, noteOn1, "FF 51 03 07", midi::kMergeBroken, "FF 51 03 07", noteOn1},
        {"meta_without_type", 1, noteOn1, "FF", midi::kMergeBroken, "", noteOn1},
        {"text_cut", 1, noteOn1, "FF 01 05 41", midi::kMergeBroken, "", noteOn1},
        {"sysex_length_cut", 1, noteOn1, "F0 81", midi::kMergeBroken, "F0", noteOn1},
        {"song_position_cut", 1, noteOn1, "F2 01", midi::kMergeBroken, "F2 01", noteOn1},
        {"empty", 1, noteOn1, "", midi::kMergeBroken, "", noteOn1},
    };
    for (const MergeEventRow& row : rows) {
        // A whole event also with a byte after it, which must stay unread.
        for (bool followed : {false, true}) {
            if (followed && row.result == midi::kMergeBroken)
                continue;
            Bytes input = Hex(row.input);
            const std::size_t eventSize = input.size();
            if (followed)
                input.push_back(0x7E);
            midi::MemoryReader in(midi::AsOctets(input.data()),
                                  midi::AsOctets(input.data() + input.size()));
            std::vector<unsigned char> bytes;
            midi::MemoryWriter out(bytes);
            midi::MergeStatus status = row.before;
            int result = midi::CopyMergeEvent(in, out, row.trackNumber, status);
            out.Finish();
            std::string where = std::string(row.name) + (followed ? " followed" : "");
            EXPECT_EQ(result, row.result) << where;
            EXPECT_EQ(ToHex(bytes), ToHex(Hex(row.written))) << where;
            EXPECT_EQ(Describe(status), Describe(row.after)) << where;
            if (followed) {
                EXPECT_EQ(in.Next() - midi::AsOctets(input.data()), static_cast<long>(eventSize))
                    << where << ": read exactly the event";
            }
        }
    }
}

struct MergeRow {
    std::string name;
    Bytes source;
    Bytes expected;  // the whole converted file
};

void PrintTo(const MergeRow& row, std::ostream* os) {
    *os << row.name;
}

const Track kEmptyTrack = Track().EndOfTrack(0);

std::vector<MergeRow> MergeRows() {
    std::vector<MergeRow> rows;

    // One track: copied unchanged, text events included; only format and count change.
    Track solo =
        Track().Meta(0, 0x03, "Solo").Note(0, 0x90, 60, 100).Running(0x60, 60, 0).EndOfTrack(0x200);
    rows.push_back({"one_track_copied_unchanged", MidiFile().Format(1).Add(solo).Build(),
                    Format0File(solo.Body())});

    // Extra header bytes and the division are kept; only the format's low byte decides.
    rows.push_back(
        {"extra_header_bytes_kept",
         MidiFile().Format(0x0101).Division(0x01E0).ExtraHeader(Hex("AA BB")).Add(solo).Build(),
         Cat({Ascii("MThd"), Be32(8), Hex("01 00  00 01  01 E0  AA BB"), Ascii("MTrk"),
              Be32(static_cast<std::uint32_t>(solo.Body().size())), solo.Body()})});

    // Events at the same time: track 1 first, and the file's order within a track.
    rows.push_back(
        {"ties_keep_track_order",
         MidiFile()
             .Add(Track().Note(0, 0x90, 0x3C, 0x64).Note(0x60, 0x80, 0x3C, 0).EndOfTrack(0))
             .Add(Track().Note(0, 0x91, 0x40, 0x64).Note(0x60, 0x81, 0x40, 0).EndOfTrack(0))
             .Build(),
         Format0File(Hex("00 90 3C 64  00 91 40 64  60 80 3C 00  00 81 40 00  00 FF 2F 00"))});

    // Track 2's notes rely on running status; where track 1's control change came in
    // between, the note-on status is inserted (one byte more).
    rows.push_back(
        {"status_inserted_after_other_track",
         MidiFile()
             .Add(Track().Note(0, 0xB0, 0x07, 0x64).Note(0x20, 0xB0, 0x0A, 0x40).EndOfTrack(0))
             .Add(Track()
                      .Note(0, 0x90, 0x3C, 0x64)
                      .Running(0x10, 0x3E, 0x64)
                      .Running(0x20, 0x40, 0x64)
                      .EndOfTrack(0))
             .Build(),
         Format0File(Hex("00 B0 07 64  00 90 3C 64  10 3E 64  10 B0 0A 40  10 90 40 64"
                         "  00 FF 2F 00"))});

    // Track name dropped, tempo kept; the tempo made the output status invalid, so the note
    // after it carries its status.
    rows.push_back({"meta_invalidates_output_status",
                    MidiFile()
                        .Add(Track().Meta(0, 0x03, "Lead").Tempo(0x30, 500000).EndOfTrack(0))
                        .Add(Track()
                                 .Note(0, 0x90, 0x3C, 0x64)
                                 .Running(0x20, 0x3E, 0x64)
                                 .Running(0x20, 0x40, 0x64)
                                 .EndOfTrack(0))
                        .Build(),
                    Format0File(Hex(
                        "00 90 3C 64  20 3E 64  10 FF 51 03 07 A1 20  10 90 40 64  00 FF 2F 00"))});

    // A dropped lyric's delta goes to the next note of its track; and because a meta event
    // came between, a running-status note gets its status back.
    rows.push_back({"dropped_lyric_keeps_times",
                    MidiFile()
                        .Add(Track()
                                 .Note(0, 0x90, 0x3C, 0x64)
                                 .Meta(0x10, 0x05, "la")
                                 .Running(0x10, 0x3C, 0)
                                 .Note(0x08, 0x80, 0x3E, 0)
                                 .EndOfTrack(0))
                        .Add(kEmptyTrack)
                        .Build(),
                    Format0File(Hex("00 90 3C 64  20 90 3C 00  08 80 3E 00  00 FF 2F 00"))});

    // Every text-like kind and the channel prefix are dropped; other metas are kept, with a
    // length that needs two bytes.
    {
        Track t;
        for (int type = 0x01; type <= 0x07; ++type) t.Meta(1, type, "x");
        t.Meta(1, 0x20, Hex("05")).Meta(1, 0x7F, Bytes(200, 0x11)).Meta(1, 0x08, "p").EndOfTrack(0);
        rows.push_back({"text_metas_and_channel_prefix_dropped",
                        MidiFile().Add(t).Add(kEmptyTrack).Build(),
                        Format0File(Cat({Hex("09 FF 7F 81 48"), Bytes(200, 0x11),
                                         Hex("01 FF 08 01 70"), Hex("00 FF 2F 00")}))});
    }

    // SysEx, song position and song select are copied and make the output status invalid.
    rows.push_back(
        {"system_events_invalidate_output_status",
         MidiFile()
             .Add(Track()
                      .Note(0, 0x90, 0x3C, 0x64)
                      .Sysex(0, Hex("43 10 F7"))
                      .Running(0, 0x3E, 0x64)
                      .Event(0, Hex("F2 01 02"))
                      .Running(0, 0x40, 0x64)
                      .Event(0, Hex("F3 05"))
                      .Running(0, 0x41, 0x64)
                      .Event(0, Hex("F7 01 F8"))
                      .Running(0, 0x42, 0x64)
                      .EndOfTrack(0))
             .Add(kEmptyTrack)
             .Build(),
         Format0File(Hex("00 90 3C 64  00 F0 03 43 10 F7  00 90 3E 64  00 F2 01 02  00 90 40 64"
                         "  00 F3 05  00 90 41 64  00 F7 01 F8  00 90 42 64  00 FF 2F 00"))});

    // The closing End of Track follows the last event at delta 0, however late the source's
    // End of Track was; deltas of two bytes are taken back correctly in both loops.
    rows.push_back(
        {"late_end_of_track_and_long_deltas",
         MidiFile()
             .Add(Track().Note(0, 0x90, 0x3C, 0x64).Note(0x1E0, 0x80, 0x3C, 0).EndOfTrack(0x780))
             .Add(Track().Program(0, 0xC0, 0x05).EndOfTrack(0x4000))
             .Build(),
         Format0File(Hex("00 90 3C 64  00 C0 05  83 60 80 3C 00  00 FF 2F 00"))});

    // Four tracks, each interleaving with the others: every pass keeps the times.
    {
        MidiFile f;
        for (int i = 0; i < 4; ++i) {
            f.Add(Track()
                      .Note(static_cast<std::uint32_t>(0x10 * i), 0x90 + i, 0x3C, 0x64)
                      .Note(0x40, 0x80 + i, 0x3C, 0)
                      .EndOfTrack(0));
        }
        rows.push_back({"four_tracks", f.Build(),
                        Format0File(Hex("00 90 3C 64  10 91 3C 64  10 92 3C 64  10 93 3C 64"
                                        "  10 80 3C 00  10 81 3C 00  10 82 3C 00  10 83 3C 00"
                                        "  00 FF 2F 00"))});
    }

    // A later track's length field is not used: tracks end at their End of Track.
    rows.push_back({"later_track_length_ignored",
                    MidiFile()
                        .Add(Track().Note(0, 0x90, 0x3C, 0x64).EndOfTrack(0))
                        .Add(Track().Note(0x10, 0x91, 0x3C, 0x64).EndOfTrack(0).Length(0x0FFFFFFF))
                        .Build(),
                    Format0File(Hex("00 90 3C 64  10 91 3C 64  00 FF 2F 00"))});

    // Chunks of other types, before and between the tracks, are skipped by their length
    // (their bytes may look like a track's) and do not count as tracks.
    {
        const Bytes alien =
            Cat({Ascii("XFIH"), Be32(11), Hex("00 FF 2F 00"), Ascii("MTrk"), Hex("00 90 3C")});
        rows.push_back({"other_chunks_skipped",
                        MidiFile()
                            .TrackCount(3)
                            .Raw(alien)
                            .Add(Track().Note(0, 0x90, 0x3C, 0x64).EndOfTrack(0))
                            .Raw(Cat({Ascii("XFKM"), Be32(0)}))
                            .Add(Track().Note(0x10, 0x91, 0x3C, 0x64).EndOfTrack(0))
                            .Raw(alien)
                            .Raw(alien)
                            .Add(Track().Note(0x20, 0x92, 0x3C, 0x64).EndOfTrack(0))
                            .Build(),
                        Format0File(Hex("00 90 3C 64  10 91 3C 64  10 92 3C 64  00 FF 2F 00"))});
    }

    // A header declaring fewer tracks than the file holds: only those are merged.
    rows.push_back({"declared_count_limits_merges",
                    MidiFile()
                        .TrackCount(2)
                        .Add(Track().Note(0, 0x90, 0x3C, 0x64).EndOfTrack(0))
                        .Add(Track().Note(0, 0x91, 0x3C, 0x64).EndOfTrack(0))
                        .Add(Track().Note(0, 0x92, 0x3C, 0x64).EndOfTrack(0))
                        .Build(),
                    Format0File(Hex("00 90 3C 64  00 91 3C 64  00 FF 2F 00"))});
    return rows;
}

class MergeTest : public ConversionTest, public testing::WithParamInterface<MergeRow> {};

TEST_P(MergeTest, ConvertsByteForByte) {
    const MergeRow& row = GetParam();
    ConversionRun run = Run1to0(row.source);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(ToHex(run.output), ToHex(row.expected));
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_TRUE(LeftoverWorkFiles().empty());

    // In parts, a single track left in the source: the same bytes.
    Bytes head;
    std::span<const unsigned char> kept;
    EXPECT_EQ(midi::ConvertType1ToType0Parts(row.source, head, &kept), 1);
    if (!kept.empty()) {
        EXPECT_GE(kept.data(), row.source.data());
        EXPECT_LE(kept.data() + kept.size(), row.source.data() + row.source.size());
    }
    head.insert(head.end(), kept.begin(), kept.end());
    EXPECT_EQ(ToHex(head), ToHex(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Files, MergeTest, testing::ValuesIn(MergeRows()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConversionTest, NotFormat1IsReportedAndLeavesNothing) {
    struct Row {
        std::uint16_t format;
        const char* line;
    } rows[] = {{0, "File is not type 1. Type: 0\n"},
                {2, "File is not type 1. Type: 2\n"},
                {0x01FF, "File is not type 1. Type: 255\n"}};
    for (const Row& row : rows) {
        ConversionRun run = Run1to0(MidiFile().Format(row.format).Add(kEmptyTrack).Build());
        EXPECT_EQ(run.result, 2) << row.format;
        EXPECT_EQ(run.stdoutText, row.line);
        EXPECT_FALSE(run.destinationExists) << row.format;
    }
    // Any file whose tenth byte is not 1, MIDI or not.
    ConversionRun text = Run1to0(Ascii("just some text, not a song"));
    EXPECT_EQ(text.result, 2);
    EXPECT_EQ(text.stdoutText, "File is not type 1. Type: 32\n");  // the space
    EXPECT_TRUE(LeftoverWorkFiles().empty());
}

// Damaged sources: either a clean failure or the intact events and a closing End of Track.
struct DamagedRow {
    std::string name;
    Bytes source;
    int result;
    Bytes expected;  // the converted file when the result is 1
};

void PrintTo(const DamagedRow& row, std::ostream* os) {
    *os << row.name;
}

std::vector<DamagedRow> DamagedRows() {
    const Track note = Track().Note(0, 0x90, 0x3C, 0x64).EndOfTrack(0);
    const Bytes twoTracks =
        MidiFile()
            .Add(note)
            .Add(Track().Note(0x10, 0x91, 0x3D, 0x64).Running(0x10, 0x3E, 0x64).EndOfTrack(0))
            .Build();
    std::vector<DamagedRow> rows = {
        {"empty", {}, 0, {}},
        {"ends_before_format", Bytes(twoTracks.begin(), twoTracks.begin() + 9), 0, {}},
        {"ends_in_track_count", Bytes(twoTracks.begin(), twoTracks.begin() + 11), 0, {}},
        {"ends_in_division", Bytes(twoTracks.begin(), twoTracks.begin() + 13), 0, {}},
        {"header_too_short", MidiFile().HeaderLength(4).Add(note).Build(), 0, {}},
        {"header_length_near_4g", MidiFile().HeaderLength(0xFFFFFFF0).Add(note).Build(), 0, {}},
        {"zero_tracks", MidiFile().TrackCount(0).Add(note).Build(), 0, {}},
        {"no_track_chunk", MidiFile().TrackCount(1).Build(), 0, {}},
        {"first_track_absurd_length",
         MidiFile().Add(Track(note).Length(0x0FFFFFFF)).Add(note).Build(),
         0,
         {}},
        {"first_track_cut", Bytes(twoTracks.begin(), twoTracks.begin() + 14 + 8 + 3), 0, {}},
        // 65535 tracks declared, two present: two merged, and no pass over nothing.
        {"count_beyond_tracks", MidiFile().TrackCount(65535).Add(note).Add(note).Build(), 1,
         Format0File(Hex("00 90 3C 64  00 90 3C 64  00 FF 2F 00"))},
        // A chunk of another type whose length runs past the end: no track follows it.
        {"other_chunk_runs_past_end",
         MidiFile().Add(note).Raw(Cat({Ascii("XFIH"), Be32(100), Bytes(8, 0)})).Add(note).Build(),
         1, Format0File(note.Body())},
        {"only_other_chunks",
         MidiFile().TrackCount(1).Raw(Cat({Ascii("XFIH"), Be32(0)})).Build(),
         0,
         {}},
        // The second track ends inside its second note: its first note stays.
        {"second_track_cut_in_event", Bytes(twoTracks.begin(), twoTracks.end() - 5), 1,
         Format0File(Hex("00 90 3C 64  10 91 3D 64  00 FF 2F 00"))},
        // Cut after a whole event, before its End of Track.
        {"second_track_without_end", Bytes(twoTracks.begin(), twoTracks.end() - 4), 1,
         Format0File(Hex("00 90 3C 64  10 91 3D 64  10 3E 64  00 FF 2F 00"))},
        // A meta event claiming 0x0FFFFFFF bytes: it and the rest of its track are gone.
        {"absurd_meta_length",
         MidiFile()
             .Add(note)
             .Add(Track().Note(0, 0x91, 0x3D, 0x64).Raw(Hex("00 FF 7F FF FF FF 7F 01 02 03")))
             .Build(),
         1, Format0File(Hex("00 90 3C 64  00 91 3D 64  00 FF 2F 00"))},
        // A data byte with no status in force ends its track; the source has lost its place,
        // so the third track is not merged.
        {"data_byte_without_status",
         MidiFile()
             .Add(note)
             .Add(Track().Raw(Hex("00 3C 64")).EndOfTrack(0))
             .Add(Track().Note(0, 0x92, 0x3C, 0x64).EndOfTrack(0))
             .Build(),
         1, Format0File(Hex("00 90 3C 64  00 FF 2F 00"))},
        // The first track has no End of Track: its events and the next track's are merged.
        {"first_track_without_end",
         MidiFile()
             .Add(Track().Note(0, 0x90, 0x3C, 0x64))
             .Add(Track().Note(0x10, 0x91, 0x3C, 0x64).EndOfTrack(0))
             .Build(),
         1, Format0File(Hex("00 90 3C 64  10 91 3C 64  00 FF 2F 00"))},
        // Track 2's note at 20 is cut after its status byte: taken back, its status is not
        // in force, so track 1's note at 100 that relies on 0x90 gets it written.
        {"cut_event_leaves_no_status_in_force",
         Hex("4D 54 68 64 00 00 00 06 00 01 00 02 00 60 "
             "4D 54 72 6B 00 00 00 0B 00 90 3C 64 64 3D 64 00 FF 2F 00 "
             "4D 54 72 6B 00 00 00 08 0A C0 05 0A 90 3C"),
         1, Format0File(Hex("00 90 3C 64  0A C0 05  5A 90 3D 64  00 FF 2F 00"), 0x60)},
        // A meta event cut short leaves the output status valid: nothing came between the
        // two notes of track 1 in the output.
        {"cut_meta_leaves_the_status_valid",
         MidiFile()
             .TrackCount(2)
             .Add(Track().Note(0, 0x90, 0x3C, 0x64).Running(0x64, 0x3D, 0x64).EndOfTrack(0))
             .Raw(Hex("4D 54 72 6B 00 00 00 08 0A FF 51 03 07"))
             .Build(),
         1, Format0File(Hex("00 90 3C 64  64 3D 64  00 FF 2F 00"))},
    };
    return rows;
}

class DamagedTest : public ConversionTest, public testing::WithParamInterface<DamagedRow> {};

TEST_P(DamagedTest, StopsCleanly) {
    const DamagedRow& row = GetParam();
    ConversionRun run = Run1to0(row.source);
    EXPECT_EQ(run.result, row.result);
    if (row.result == 1) {
        EXPECT_EQ(ToHex(run.output), ToHex(row.expected));
    } else {
        EXPECT_FALSE(run.destinationExists);
    }
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_TRUE(LeftoverWorkFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedTest, testing::ValuesIn(DamagedRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace midi_test
