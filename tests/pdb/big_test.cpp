// The Big Chunks splitter: chunk counts at the size limits, the chunk-list event byte for byte,
// how chunks end, events kept whole, a split song reassembled, damaged songs, and every way the
// split can fail.
#include "pdb/big.h"

#include <unistd.h>

#include <functional>

#include "pdb/chunk_list_event.h"
#include "pdb/pdb_fixture.h"
#include "pdb/song_builder.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace pdb_test {
namespace {

using midi_test::Append;
using midi_test::Cat;
using midi_test::Hex;
using midi_test::ToHex;

// Four bytes, delta 0 and the End of Track event. Tests append it to close a song and compare
// chunk ends against it, and CheckAndJoin takes its size off a chunk body to undo a chunk end.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// The size test must come first: for data shorter than the tail, the iterator arithmetic would
// step before the start of the buffer.
bool EndsWith(const Bytes& data, const Bytes& tail) {
    return data.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), data.end() - static_cast<long>(tail.size()));
}

// Each note is exactly 4 bytes, a one-byte delta 0 plus a full status and two data bytes, so the
// tests can place the 60000-byte chunk size by arithmetic: 15000 notes fill a chunk and 14999 stop
// at 59996.
Bytes Notes(std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) Append(out, {0x00, 0x90, 0x3C, 0x64});
    return out;
}

// Puts 22 bytes before the body: the 14-byte file header, then the track tag at offset 14 and its
// big-endian length at offset 18. The length is taken from the body, so the body has to bring its
// own End of Track.
Bytes SongWithBody(const Bytes& body) {
    return Cat({Hex("4D546864 00000006 0000 0001 0060 4D54726B"),
                midi_test::Be32(static_cast<std::uint32_t>(body.size())), body});
}

// Holds the three paths a split works with. The source and the first chunk lie in the songs
// folder, and the further chunks go to the Book's bigchunks folder, so a test can check each place
// separately.
class SplitTest : public PdbFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because the paths below are built from home_ and MakeBook.
        PdbFixture::SetUp();
        source_ = home_.Songs() + "/source.mid";
        first_ = home_.Songs() + "/first.mid";
        folder_ = MakeBook("Book") + "/bigchunks";
    }

    // Writes the song to source_ and hands back the splitter's raw result: the number of chunks
    // when it is 2 or more, otherwise a code. The tests expect -1 for a song that needs no split,
    // -2 for a missing source, -3 for a folder that can't be entered, -4 for a song that is too
    // large, and 0 when a folder or file can't be made.
    int Split(const Bytes& song, std::uint32_t songId = 1001, std::uint32_t firstId = 1000) {
        EXPECT_TRUE(midi_test::WriteFileBytes(source_, song));
        return pdb::SplitBigChunks(source_, first_, folder_, songId, firstId);
    }

    // The first chunk, then the chunk files in id order.
    std::vector<Bytes> Chunks(int count, std::uint32_t firstId = 1000) {
        std::vector<Bytes> chunks{Read(first_)};
        // The first chunk is not in the folder, so count 3 reads 1000.mid and 1001.mid. The names
        // are plain decimal sums without the id wrap, so firstId has to stay well below the id
        // modulus.
        for (int k = 0; k + 1 < count; ++k) {
            std::string path = folder_ + "/" + std::to_string(firstId + k) + ".mid";
            EXPECT_TRUE(test::FileExists(path)) << path << " is missing";
            chunks.push_back(Read(path));
        }
        return chunks;
    }

    std::vector<std::string> ChunkNames() const { return test::ListNames(folder_); }

    std::string source_;
    std::string first_;
    std::string folder_;
};

// What follows the opening delta 0 and chunk-list event of a chunk.
Bytes ChunkBody(const Bytes& chunk, bool first, std::size_t eventSize) {
    // Only the first chunk carries the file and track headers, and the further chunks start
    // straight at the delta. The extra 1 skips that delta byte: with two chunks the body starts at
    // 22 + 1 + 13 = 36 in the first chunk and at 14 in the second. The chunk must be at least that
    // long.
    std::size_t at = first ? AfterTrackHeaderOffset(chunk) : 0;
    return Bytes(chunk.begin() + static_cast<long>(at + 1 + eventSize), chunk.end());
}

// Every chunk opens with delta 0 and `event`, reads as whole events, and ends with an End of
// Track; the events, joined without the chunk-end bytes the splitter added, are returned.
ParsedTrack CheckAndJoin(const std::vector<Bytes>& chunks, const Bytes& event,
                         const Bytes& source) {
    Bytes joined;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const Bytes& chunk = chunks[k];
        SCOPED_TRACE("chunk " + std::to_string(k));
        std::size_t at = k == 0 ? AfterTrackHeaderOffset(chunk) : 0;
        if (k == 0) {
            // The comparison stops at 18 bytes, the file header and the track tag, because the
            // track length that follows differs from the source's.
            EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + 18, source.begin()))
                << "the first chunk keeps the source's header";
        }
        EXPECT_EQ(ToHex(Bytes(chunk.begin() + static_cast<long>(at),
                              chunk.begin() + static_cast<long>(at + 1 + event.size()))),
                  ToHex(Cat({{0x00}, event})));
        Bytes body = ChunkBody(chunk, k == 0, event.size());
        ParsedTrack track = ReadEvents(body);
        // Comparing the bytes used with the body size also catches anything written after the End
        // of Track, which the other two flags would not show.
        EXPECT_TRUE(track.complete && track.endOfTrack && track.used == body.size())
            << "the chunk does not end with its End of Track (" << track.used << " of "
            << body.size() << " bytes read)";
        // Only an end with delta 0 is taken off. An end with another delta, such as 05 FF 2F 00,
        // holds time from the source and stays in the joined bytes.
        if (!track.events.empty() && track.events.back().bytes == Bytes{0xFF, 0x2F, 0x00} &&
            track.events.back().delta == 0 && EndsWith(body, kEnd)) {
            // The cut-chunk end, or the source's own End of Track: the last chunk that still
            // carries events keeps it, the others drop it.
            body.resize(body.size() - kEnd.size());
        }
        Append(joined, body);
    }
    // Puts back one End of Track for those removed above, so the joined list can equal that of a
    // source whose own end has delta 0.
    Append(joined, kEnd);
    return ReadEvents(joined);
}

// The result is a chunk count when it is 2 or more, otherwise the code for a song that is not
// split.
struct SizeRow {
    const char* name;
    std::size_t size;
    int result;
};

// GoogleTest finds this overload by the argument's type and shows the row by its name in failure
// messages instead of dumping its bytes.
void PrintTo(const SizeRow& row, std::ostream* os) {
    *os << row.name;
}

class SplitSizeTest : public SplitTest, public testing::WithParamInterface<SizeRow> {};

// Runs one song size through the split. Rows without a split must leave no file at all; the others
// are checked from the declared length and the list event down to the joined events.
TEST_P(SplitSizeTest, ChunkCountEventAndTrackLength) {
    const SizeRow& row = GetParam();
    Bytes song = SongOfSize(row.size);
    ASSERT_EQ(song.size(), row.size);
    EXPECT_EQ(Split(song), row.result);
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    if (row.result < 2) {
        EXPECT_FALSE(test::FileExists(first_)) << "nothing is written";
        EXPECT_EQ(ChunkNames(), std::vector<std::string>{});
        return;
    }
    const int n = row.result;
    std::vector<Bytes> chunks = Chunks(n);
    EXPECT_EQ(ChunkNames().size(), static_cast<std::size_t>(n - 1));
    std::uint32_t trackLength = Be32At(song, 18);
    // The first chunk's length field is not its own byte count: it is the source's track length
    // plus n copies of the list event. For two chunks that adds 2 * 13 = 26. The opening deltas
    // and the added chunk ends are not part of the sum.
    EXPECT_EQ(Be32At(chunks[0], 18), trackLength + n * (3 * n + 7));
    // The event starts at 23, after 22 header bytes and the delta. Its size is 3 bytes of status,
    // type and length, 3 of maker id, 1 more byte, 3 of song id and 3 for each of the n - 1
    // further chunks, which makes 3n + 7.
    Bytes event(chunks[0].begin() + 23, chunks[0].begin() + 23 + 3 * n + 7);
    EXPECT_EQ(event[0], 0xFF);
    EXPECT_EQ(event[1], 0x7F);
    // The data length has to fit in one byte of 7 bits. 41 chunks give 3 * 41 + 4 = 127, the
    // largest such value; 42 would give 130.
    EXPECT_EQ(event[2], 3 * n + 4);
    std::optional<pdb::ChunkList> list = pdb::ParseChunkListEvent(event.data(), event.size());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->songId, 1001u);
    // This has to be an ASSERT, since the loop below indexes the list up to n - 2.
    ASSERT_EQ(list->furtherChunkIds.size(), static_cast<std::size_t>(n - 1));
    for (int k = 0; k < n - 1; ++k) EXPECT_EQ(list->furtherChunkIds[k], 1000u + k);
    ParsedTrack joined = CheckAndJoin(chunks, event, song);
    EXPECT_EQ(joined.events, ReadEvents(AfterTrackHeader(song)).events);
}

// The count follows from the whole file size, headers included, rounded up to blocks of 60000:
// 60001 gives 2, and 2460000 is exactly 41 blocks. One byte more would need a 42nd chunk.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitSizeTest,
    testing::Values(SizeRow{"exactly_60000_stays_whole", 60000, -1},
                    // 13-byte event, data length 10, one chunk id, track length L + 26
                    SizeRow{"60001_gives_two_chunks", 60001, 2},
                    // 130-byte event with data length 127
                    SizeRow{"2460000_gives_41_chunks", 2460000, 41},
                    SizeRow{"2460001_is_refused", 2460001, -4}),
    [](const testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

TEST_F(SplitTest, EventForSong1003FromChunk1000) {
    Bytes song = SongOfSize(150000);
    ASSERT_EQ(Split(song, 1003, 1000), 3);
    // The length 0D is 13: 3 bytes of maker id, the 01, and three ids of 3 bytes each, high byte
    // first. Song 1003 is 0003EB, and the further chunks 1000 and 1001 are 0003E8 and 0003E9.
    Bytes expected =
        Cat({Hex("FF 7F 0D"), Bytes(pdb::PlayerMakerId.begin(), pdb::PlayerMakerId.end()),
             Hex("01 0003EB 0003E8 0003E9")});
    EXPECT_EQ(ToHex(pdb::BuildChunkListEvent(3, 1003, 1000)), ToHex(expected));
    EXPECT_EQ(ChunkNames(), (std::vector<std::string>{"1000.mid", "1001.mid"}));
    std::vector<Bytes> chunks = Chunks(3);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        // Each chunk, not just the first, carries the same list event. 17 bytes are the delta 0
        // and the 16-byte event of a three-chunk song.
        std::size_t at = k == 0 ? 22 : 0;
        EXPECT_EQ(ToHex(Bytes(chunks[k].begin() + at, chunks[k].begin() + at + 17)),
                  ToHex(Cat({{0x00}, expected})))
            << "chunk " << k;
    }
}

TEST_F(SplitTest, ChunkIdsWrapAtTheIdModulus) {
    std::vector<unsigned char> event = pdb::BuildChunkListEvent(3, 1001, 0xFFFFFE);
    // Skipping 10 bytes leaves just the further chunk ids. The id after FFFFFE is 000000, so the
    // modulus is 0xFFFFFF and not 0x1000000, and the value FFFFFF is not used as a chunk id here.
    EXPECT_EQ(ToHex(Bytes(event.begin() + 10, event.end())), ToHex(Hex("FFFFFE 000000")));
}

TEST_F(SplitTest, CutChunksEndWithEndOfTrackAndTheLastWithTheSourcesOwn) {
    Bytes song = SongOfSize(150000);
    song[song.size() - 4] = 0x05;  // the source's End of Track comes 5 ticks after the last note
    ASSERT_EQ(Split(song), 3);
    std::vector<Bytes> chunks = Chunks(3);
    EXPECT_TRUE(EndsWith(chunks[0], kEnd));
    EXPECT_TRUE(EndsWith(chunks[1], kEnd));
    EXPECT_TRUE(EndsWith(chunks[2], Hex("05 FF 2F 00")));
    // A chunk is closed by the event that brings its counted bytes to 60000.
    for (int k = 0; k < 2; ++k) {
        ParsedTrack track = ReadEvents(ChunkBody(chunks[k], k == 0, 16));
        std::size_t counted = 0;
        for (std::size_t i = 0; i + 1 < track.events.size(); ++i) {
            // Counts what the splitter counts: the delta in its shortest form plus the event's
            // bytes. The list event at the front is already skipped, with its size of 16 for three
            // chunks, and the loop stops before the closing End of Track.
            counted += midi_test::Vlq(track.events[i].delta).size() + track.events[i].bytes.size();
        }
        // The last event before the End of Track; the 1 is its one-byte delta. The count must be
        // below 60000 without this event and at least 60000 with it, so the chunk closes neither
        // early nor late.
        std::size_t last = 1 + track.events[track.events.size() - 2].bytes.size();
        EXPECT_GE(counted, 60000u) << "chunk " << k;
        EXPECT_LT(counted - last, 60000u) << "chunk " << k;
    }
}

TEST_F(SplitTest, EventAcrossTheChunkSizeStaysInTheEarlierChunk) {
    Bytes sysex = Hex("00 F0 05 01 02 03 04 F7");  // counted bytes 59996 .. 60004
    // 14999 notes make 59996 bytes, and the 8-byte event takes the count to 60004. It starts below
    // the limit, so it belongs whole to the first chunk, and the next chunk has to open with a
    // note.
    Bytes song = SongWithBody(Cat({Notes(14999), sysex, Notes(1000), kEnd}));
    ASSERT_EQ(Split(song), 2);
    std::vector<Bytes> chunks = Chunks(2);
    EXPECT_TRUE(EndsWith(chunks[0], Cat({sysex, kEnd})));
    // The headers, the opening delta, the 13-byte list event, the notes, the whole sysex event and
    // the added chunk end.
    EXPECT_EQ(chunks[0].size(), 22 + 1 + 13 + 59996 + sysex.size() + kEnd.size());
    EXPECT_EQ(ToHex(Bytes(chunks[1].begin() + 14, chunks[1].begin() + 18)), "00 90 3C 64");
}

// Where the chunk size falls among events copied many at a time and one by one: the chunk
// takes the event that reaches or crosses it and nothing after.
TEST_F(SplitTest, ChunksEndAtTheEventThatReachesTheChunkSize) {
    // A note-off, unlike the notes before the limit, so an event that lands in the wrong chunk
    // shows up in the comparison.
    const Bytes marker = Hex("00 80 3C 00");
    // With 14999 notes the count stands at 59996. A three-byte delta makes a 6-byte event and ends
    // at 60002, a four-byte one ends at 60003. The delta 80 00 is a padded 0, written as 00, so
    // that event counts 4 and lands exactly on 60000. In the last row 59992 + 4 leaves room for
    // one more event, which crosses to 60003.
    const struct {
        const char* name;
        std::size_t notes;  // of 4 bytes each, before `last`
        const char* last;
        const char* written;  // `last` as the chunk holds it
    } rows[] = {
        {"notes that fill it exactly", 15000, "", ""},
        {"a three-byte delta across it", 14999, "81 80 00 90 3C 64", "81 80 00 90 3C 64"},
        {"a four-byte delta across it", 14999, "81 80 80 00 90 3C 64", "81 80 80 00 90 3C 64"},
        {"an event copied on its own that fills it", 14999, "80 00 90 3C 64", "00 90 3C 64"},
        {"an event copied on its own, then one across it", 14998,
         "80 00 90 3C 64 81 80 80 00 90 3C 64", "00 90 3C 64 81 80 80 00 90 3C 64"},
    };
    // The list event's size 3n + 7 for n = 2, which is 13.
    constexpr std::size_t kEventSize = 3 * 2 + 7;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes markers;
        for (int i = 0; i < 1000; ++i) Append(markers, marker);
        // The 1000 markers lift the file above 60000 bytes, so it is split at all, and keep it far
        // below the 120000 where a third chunk would begin.
        ASSERT_EQ(Split(SongWithBody(Cat({Notes(row.notes), Hex(row.last), markers, kEnd}))), 2);
        const std::vector<Bytes> chunks = Chunks(2);
        EXPECT_EQ(ToHex(ChunkBody(chunks[0], true, kEventSize)),
                  ToHex(Cat({Notes(row.notes), Hex(row.written), kEnd})));
        EXPECT_EQ(ToHex(ChunkBody(chunks[1], false, kEventSize)), ToHex(Cat({markers, kEnd})));
    }
}

TEST_F(SplitTest, DeltaTimesAreWrittenInTheirShortestForm) {
    // The 15000 notes fill the first chunk exactly, so the padded delta 80 80 07 opens the second
    // chunk's events, where it must appear as the single byte 07.
    Bytes song = SongWithBody(Cat({Notes(15000), Hex("80 80 07 90 3C 64"), Notes(10), kEnd}));
    ASSERT_EQ(Split(song), 2);
    EXPECT_TRUE(EndsWith(Read(folder_ + "/1000.mid"), Cat({Hex("07 90 3C 64"), Notes(10), kEnd})));
}

struct RoundTripRow {
    std::size_t size;
    unsigned seed;
};

void PrintTo(const RoundTripRow& row, std::ostream* os) {
    *os << row.size << " bytes, seed " << row.seed;
}

class SplitRoundTripTest : public SplitTest, public testing::WithParamInterface<RoundTripRow> {};

TEST_P(SplitRoundTripTest, ReassembledChunksGiveBackTheSongsEvents) {
    Bytes song = VariedSong(GetParam().size, GetParam().seed);
    ParsedTrack original = ReadEvents(AfterTrackHeader(song));
    ASSERT_TRUE(original.complete && original.endOfTrack);
    // A first id other than the default shows that both the file names and the list event follow
    // the argument. Chunks and BuildChunkListEvent must be given the same 2000.
    int n = Split(song, 1001, 2000);
    ASSERT_EQ(n, static_cast<int>(pdb::ChunkCount(song.size())));
    std::vector<Bytes> chunks = Chunks(n, 2000);
    ParsedTrack joined = CheckAndJoin(chunks, pdb::BuildChunkListEvent(n, 1001, 2000), song);
    ASSERT_EQ(joined.events.size(), original.events.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing two lists of many thousand
    // events. The sizes are asserted first, so a lost or extra event is still reported by number.
    EXPECT_TRUE(joined.events == original.events);
}

INSTANTIATE_TEST_SUITE_P(Songs, SplitRoundTripTest,
                         testing::Values(RoundTripRow{61000, 1}, RoundTripRow{130000, 2},
                                         RoundTripRow{400000, 3}, RoundTripRow{1500000, 4}));

// Songs whose events end before their last chunk: each chunk named in the chunk-list event is
// still written and ends with an End of Track.
TEST_F(SplitTest, BytesAfterTheEndOfTrackGiveAnEmptyLastChunk) {
    // The file is 59000 + 2000 = 61000 bytes, which means two chunks, yet all events up to the End
    // of Track fit in the first. The second is already named in the list event, so it has to
    // exist, holding only that event and an end.
    Bytes song = Cat({SongOfSize(59000), Notes(500)});  // what follows the track is not read
    ASSERT_EQ(Split(song), 2);
    Bytes event = pdb::BuildChunkListEvent(2, 1001, 1000);
    EXPECT_TRUE(EndsWith(Read(first_), kEnd));
    EXPECT_EQ(ToHex(Read(folder_ + "/1000.mid")), ToHex(Cat({{0x00}, event, kEnd})));
}

TEST_F(SplitTest, ALargeEventLeavesTheLastChunksWithoutEvents) {
    // The length 61000 written below includes the closing F7, so the payload is 61000 bytes with
    // F7 as its last one.
    Bytes big(61000, 0x22);
    big.back() = 0xF7;
    Bytes song = SongWithBody(
        Cat({Notes(14997), {0x00, 0xF0}, midi_test::Vlq(61000), big, Hex("10 FF 2F 00")}));
    // The large event starts at 59988, still below the limit, so the first chunk takes all 61005
    // bytes of it. The file of 121019 bytes counts as three chunks, which leaves the second only
    // the source's End of Track with its delta 0x10 and the third nothing but an added end.
    ASSERT_EQ(Split(song), 3);
    Bytes event = pdb::BuildChunkListEvent(3, 1001, 1000);
    EXPECT_EQ(ToHex(Read(folder_ + "/1000.mid")), ToHex(Cat({{0x00}, event, Hex("10 FF 2F 00")})));
    EXPECT_EQ(ToHex(Read(folder_ + "/1001.mid")), ToHex(Cat({{0x00}, event, kEnd})));
}

// A song cut short at many lengths: no byte is made up, an unfinished event is left out, and
// every chunk still ends with an End of Track.
TEST_F(SplitTest, TruncatedSongsNeverGainBytes) {
    Bytes full = VariedSong(130000, 9);
    ParsedTrack original = ReadEvents(AfterTrackHeader(full));
    std::vector<std::size_t> lengths;
    // The cuts cover the smallest sizes that are split, the step from two chunks to three just
    // above 120000, a coarse walk over the rest, and the last 8 bytes, where the final events and
    // the End of Track are cut.
    for (std::size_t cut = 60001; cut < 60040; ++cut) lengths.push_back(cut);
    for (std::size_t cut = 119990; cut < 120010; ++cut) lengths.push_back(cut);
    for (std::size_t cut = 60100; cut < full.size(); cut += 1973) lengths.push_back(cut);
    for (std::size_t cut = full.size() - 8; cut < full.size(); ++cut) lengths.push_back(cut);
    for (std::size_t cut : lengths) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Bytes song(full.begin(), full.begin() + static_cast<long>(cut));
        int n = Split(song);
        ASSERT_EQ(n, static_cast<int>(pdb::ChunkCount(cut)));
        std::vector<Bytes> chunks = Chunks(n);
        ParsedTrack joined = CheckAndJoin(chunks, pdb::BuildChunkListEvent(n, 1001, 1000), song);
        // The events that lie whole before the cut, then the End of Track.
        ParsedTrack expected = ReadEvents(AfterTrackHeader(song));
        // CheckAndJoin always closes the joined bytes with an End of Track at delta 0, while the
        // cut song has lost its own, so the expected list gets one too.
        expected.events.push_back({0, {0xFF, 0x2F, 0x00}});
        ASSERT_EQ(joined.events.size(), expected.events.size());
        EXPECT_TRUE(joined.events == expected.events);
        // Leaves out the End of Track added above. The rest must be the beginning of the uncut
        // song's event list.
        EXPECT_TRUE(std::equal(expected.events.begin(), expected.events.end() - 1,
                               original.events.begin()));
        // The cuts do not only grow: after those near 120000 the walk restarts at 60100 with fewer
        // chunks. A leftover file could otherwise pass for one that this split should have
        // written.
        for (const std::string& name : ChunkNames()) platform::DeleteFile(folder_ + "/" + name);
    }
}

// Failures: the result, the one message, and nothing written anywhere.
struct FailureRow {
    const char* name;
    int result;
    // An empty list means that the failure must show no message box, so the result alone reports
    // it.
    std::vector<std::string> boxes;  // with <first> and <folder> standing for the paths
    // Sets up the failure given the first-chunk path and the chunk folder.
    std::function<platform::FaultHook(const std::string&, const std::string&)> fault;
    // Set when the source is simply never written; such a row needs no fault hook.
    bool sourceMissing = false;
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class SplitFailureTest : public SplitTest, public testing::WithParamInterface<FailureRow> {};

// Replaces the first occurrence of each placeholder and leaves text without one as it is. The real
// paths are known only once the fixture is set up, after the rows have been built.
std::string Expand(std::string text, const std::string& first, const std::string& folder) {
    for (auto [key, value] :
         {std::pair{std::string("<first>"), first}, std::pair{std::string("<folder>"), folder}}) {
        if (std::size_t at = text.find(key); at != std::string::npos)
            text.replace(at, key.size(), value);
    }
    return text;
}

TEST_P(SplitFailureTest, FailsAndLeavesNothing) {
    const FailureRow& row = GetParam();
    std::string bookFolder = home_.Path() + "/Book";
    if (row.sourceMissing) {
        // Calls the splitter directly, because Split would first write the source file.
        EXPECT_EQ(pdb::SplitBigChunks(source_, first_, folder_, 1001, 1000), row.result);
    } else {
        ASSERT_TRUE(midi_test::WriteFileBytes(source_, SongOfSize(150000)));
        // The source is written before the hook is installed, so the fault can only meet the split
        // itself. The hook goes away at the end of this block, before the checks look at the
        // folders.
        platform::ScopedFault fault(row.fault ? row.fault(first_, folder_) : platform::FaultHook{});
        EXPECT_EQ(pdb::SplitBigChunks(source_, first_, folder_, 1001, 1000), row.result);
    }
    std::vector<std::string> expected;
    for (const std::string& box : row.boxes) expected.push_back(Expand(box, first_, folder_));
    EXPECT_EQ(BoxLines(), expected);
    EXPECT_FALSE(test::FileExists(first_)) << "the first chunk was left behind";
    EXPECT_EQ(test::ListNames(folder_), std::vector<std::string>{})
        << test::DescribeTree(bookFolder);
    // Only the chunk folder may be in the Book's folder, and it need not be: the loop also accepts
    // an empty listing.
    for (const std::string& name : test::ListNames(bookFolder)) {
        EXPECT_EQ(name, "bigchunks/") << "a file landed in the Book's folder";
    }
}

// The hook returns true for the operation that is to fail, and only for this exact path, so every
// other file operation goes through. It captures by value because it outlives this call.
platform::FaultHook FailOn(platform::FileOp op, std::string path) {
    return [op, path](platform::FileOp o, const std::string& p) { return o == op && p == path; };
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SplitFailureTest,
    testing::Values(FailureRow{"source_missing", -2, {}, nullptr, true},
                    FailureRow{"chunk_folder_neither_entered_nor_made",
                               0,
                               {"[ERROR] Couldn't make Big Chunks directory in module BIG"},
                               [](const std::string&, const std::string& folder) {
                                   // Entering and making the folder both have to fail to get
                                   // result 0 with its message. When only entering fails, as in
                                   // the next row, the result is -3 and no box appears.
                                   return [folder](platform::FileOp op, const std::string& p) {
                                       return p == folder && (op == platform::FileOp::ChangeDir ||
                                                              op == platform::FileOp::MakeDir);
                                   };
                               }},
                    FailureRow{"chunk_folder_made_but_not_entered",
                               -3,
                               {},
                               [](const std::string&, const std::string& folder) {
                                   return FailOn(platform::FileOp::ChangeDir, folder);
                               }},
                    FailureRow{"first_chunk_not_created",
                               0,
                               {"[ERROR] Unable to open output file '<first>' in module 'big'"},
                               [](const std::string& first, const std::string&) {
                                   return FailOn(platform::FileOp::Open, first);
                               }},
                    FailureRow{
                        "second_chunk_file_not_created",
                        0,
                        {"[ERROR] Unable to open output file '<folder>/1001.mid' in module 'big'"},
                        [](const std::string&, const std::string& folder) {
                            // A song of 150000 bytes has three chunks, and 1001.mid is the last of
                            // them. The test's checks then require that neither the first chunk
                            // nor 1000.mid is left behind.
                            return FailOn(platform::FileOp::Open, folder + "/1001.mid");
                        }}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(SplitTest, ChunkFolderThatExistsButCannotBeEntered) {
    // Makes the folder beforehand, so this reaches -3 with a folder that was already there, unlike
    // the table row in which the split has to make it.
    test::MakeDirs(folder_);
    platform::ScopedFault fault(FailOn(platform::FileOp::ChangeDir, folder_));
    EXPECT_EQ(Split(SongOfSize(70000)), -3);
    EXPECT_FALSE(test::FileExists(first_));
    EXPECT_EQ(ChunkNames(), std::vector<std::string>{});
}

TEST_F(SplitTest, TooLargeLeavesNothing) {
    EXPECT_EQ(Split(SongOfSize(2460001)), -4);
    EXPECT_FALSE(test::FileExists(first_));
}

// The working directory is the folder the user browses; the split does not need it.
TEST_F(SplitTest, AWorkingDirectoryThatIsGoneDoesNotMatter) {
    ASSERT_TRUE(midi_test::WriteFileBytes(source_, SongOfSize(70000)));
    std::string gone = home_.Songs() + "/gone";
    test::MakeDirs(gone);
    // The folder is entered and then removed, which leaves the process in a working directory that
    // no longer exists. The source was written before this, and the split is given full paths.
    ASSERT_TRUE(platform::SetWorkingDir(gone));
    ASSERT_TRUE(platform::RemoveDir(gone));
    int result = pdb::SplitBigChunks(source_, first_, folder_, 1001, 1000);
    // Goes back to a folder that exists before anything is checked, so that a failed expectation
    // does not leave the process in the removed one.
    ASSERT_TRUE(platform::SetWorkingDir(scratchCwd_));
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    EXPECT_TRUE(test::FileExists(first_));
    EXPECT_EQ(ChunkNames(), std::vector<std::string>{"1000.mid"});
}

}  // namespace
}  // namespace pdb_test
