// Databases made to hurt the way back: records that share one name, chunks named twice or by
// two songs, songs that only look split, chunk lists of another maker, delta times of five
// bytes. Each extract says what it found, and never writes more than the records hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "midi/1to0.h"
#include "pdb/build_book.h"
#include "pdb/chunk_list_event.h"
#include "pdb/database_builder.h"
#include "pdb/extract.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_names.h"
#include "pdb/song_builder.h"
#include "pdb/song_order.h"
#include "workspace/globals.h"

namespace pdb_test {
namespace {

using midi_test::Append;
using midi_test::Ascii;
using midi_test::Be16;
using midi_test::Be32;
using midi_test::Cat;
using midi_test::Hex;

using RecordList = std::vector<std::pair<std::string, Bytes>>;

const Bytes kPlayerMaker = Hex("00 53 56");
const Bytes kChunkEnd = Hex("00 FF 2F 00");

Bytes Be24(std::uint32_t value) {
    Bytes bytes = Be32(value);
    return Bytes(bytes.begin() + 1, bytes.end());
}

// A chunk-list event naming `ids` as the further chunks of song `songId`.
Bytes ListEvent(std::uint32_t songId, const std::vector<std::uint32_t>& ids,
                const Bytes& maker = kPlayerMaker) {
    Bytes event = {0xFF, 0x7F, static_cast<unsigned char>(3 * ids.size() + 7)};
    Append(event, Cat({maker, {0x01}, Be24(songId)}));
    for (std::uint32_t id : ids) Append(event, Be24(id));
    return event;
}

// `count` notes at delta 0 from `key` up, each with its status.
Bytes Notes(int count, int key) {
    Bytes notes;
    for (int i = 0; i < count; ++i)
        Append(notes, {0x00, 0x90, static_cast<unsigned char>(key + i), 0x40});
    return notes;
}

Bytes Header() {
    return Cat({Ascii("MThd"), Be32(6), Be16(0), Be16(1), Be16(96)});
}

// A whole song of one track: `events`, then End of Track.
Bytes Song(const Bytes& events) {
    const Bytes track = Cat({events, kChunkEnd});
    return Cat({Header(), Ascii("MTrk"), Be32(static_cast<std::uint32_t>(track.size())), track});
}

// A first chunk: the header, a track whose length counts the chunks after it too, the chunk
// list, `events`, and the chunk end.
Bytes FirstChunk(const Bytes& list, const Bytes& events) {
    const Bytes track = Cat({{0x00}, list, events, kChunkEnd});
    return Cat(
        {Header(), Ascii("MTrk"), Be32(static_cast<std::uint32_t>(track.size() + 1000)), track});
}

Bytes FurtherChunk(const Bytes& list, const Bytes& events) {
    return Cat({{0x00}, list, events, kChunkEnd});
}

std::size_t MidiBytes(const RecordList& records) {
    std::size_t bytes = 0;
    for (const auto& record : records) bytes += record.second.size();
    return bytes;
}

class HostileDatabaseTest : public PdbFixture {
  protected:
    pdb::ExtractOutcome Extract(const RecordList& songs, const std::optional<RecordList>& chunks) {
        folder_ = home_ / ("out" + std::to_string(++runs_));
        std::optional<Bytes> chunkDb;
        if (chunks)
            chunkDb = Database("Rock      data", *chunks);
        return ExtractDatabases("Rock", Database("Rock", songs), chunkDb, home_ / "from", folder_);
    }

    std::string folder_;
    int runs_ = 0;
};

TEST_F(HostileDatabaseTest, EachChunkGoesIntoOneSongOnceAndSharedNamesAreNumbered) {
    struct Row {
        std::string name;
        RecordList songs;
        RecordList chunks;
        std::vector<std::string> problems;
        RecordList written;  // the songs written, in order, with their bytes
    };
    std::vector<Row> rows;

    const Bytes twice = ListEvent(1, {1000, 1000, 1001});
    rows.push_back(
        {"a chunk list that names a chunk twice",
         {{"S", FirstChunk(twice, Notes(2, 60))}},
         {{"1000", FurtherChunk(twice, Notes(2, 62))}, {"1001", FurtherChunk(twice, Notes(2, 64))}},
         {"'S': chunk 1000 (3 of 4) is chunk 2 of this song already; only its first 2 "
          "chunks of 4 came back"},
         {{"S", Song(Cat({Notes(2, 60), Notes(2, 62)}))}}});

    const Bytes one = ListEvent(1, {1000});
    rows.push_back(
        {"a song record copied",
         {{"A", FirstChunk(one, Notes(2, 60))}, {"B", FirstChunk(one, Notes(2, 60))}},
         {{"1000", FurtherChunk(one, Notes(2, 62))}},
         {"'B': chunk 1000 (2 of 2) is a chunk of 'A' (record 0) already; only its first "
          "1 chunk of 2 came back"},
         {{"A", Song(Cat({Notes(2, 60), Notes(2, 62)}))}, {"B", Song(Notes(2, 60))}}});

    // A chunk that a song names but does not take stays free for the song it belongs to.
    const Bytes ofB = ListEvent(2, {1000});
    rows.push_back({"a chunk named by a song it does not belong to",
                    {{"A", FirstChunk(one, Notes(2, 60))}, {"B", FirstChunk(ofB, Notes(2, 64))}},
                    {{"1000", FurtherChunk(ofB, Notes(2, 66))}},
                    {"'A': chunk 1000 (2 of 2) belongs to another song (song id 2); only its first "
                     "1 chunk of 2 came back"},
                    {{"A", Song(Notes(2, 60))}, {"B", Song(Cat({Notes(2, 64), Notes(2, 66)}))}}});

    // Forty records of one name, each naming one chunk forty times: without the rule, 1,600
    // copies of the chunk.
    const Bytes forty = ListEvent(7, std::vector<std::uint32_t>(40, 1000));
    Row many{"forty songs naming one chunk forty times",
             {},
             {{"1000", FurtherChunk(forty, Notes(100, 20))}},
             {"'Same': chunk 1000 (3 of 41) is chunk 2 of this song already; only its first 2 "
              "chunks of 41 came back"},
             {{"Same", Song(Cat({Notes(2, 60), Notes(100, 20)}))}}};
    for (int i = 1; i <= 40; ++i) {
        many.songs.emplace_back("Same", FirstChunk(forty, Notes(2, 60)));
        if (i == 1)
            continue;
        many.problems.push_back(
            "'Same': chunk 1000 (2 of 41) is a chunk of 'Same' (record 0) "
            "already; only its first 1 chunk of 41 came back");
        many.written.emplace_back("Same " + std::to_string(i), Song(Notes(2, 60)));
    }
    rows.push_back(many);

    const Bytes tiny = Song(Notes(1, 60));
    Row shared{"records that share one name", {}, {}, {}, {}};
    for (const char* name :
         {"Blues 3", "Blues", "blues", "BLUES", "Blues", "Blues", "Blues", "Blues", "Blues",
          "Blues", "Blues", "A Very Long Nam", "A Very Long Nam", "A Very Long Nam"})
        shared.songs.emplace_back(name, tiny);
    for (const char* name :
         {"Blues 3", "Blues", "blues 2", "BLUES 4", "Blues 5", "Blues 6", "Blues 7", "Blues 8",
          "Blues 9", "Blues 10", "Blues 11", "A Very Long", "A Very Lo 2", "A Very Lo 3"})
        shared.written.emplace_back(name, tiny);
    rows.push_back(shared);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pdb::ExtractOutcome outcome = Extract(row.songs, row.chunks);
        ASSERT_TRUE(outcome.opened) << outcome.error;
        EXPECT_EQ(outcome.problems, row.problems);
        std::vector<std::string> names;
        std::vector<std::string> files;
        for (const auto& [name, bytes] : row.written) {
            names.push_back(name);
            files.push_back(name + ".mid");
            EXPECT_EQ(Read(folder_ + "/" + name + ".mid"), bytes) << name;
        }
        EXPECT_EQ(outcome.written, names);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(test::ListNames(folder_), files);
        EXPECT_LE(BytesIn(folder_), MidiBytes(row.songs) + MidiBytes(row.chunks));
    }
}

// A song whose first event has the shape of a chunk list, but that the Big Chunks database does
// not split, is a song like any other: it comes back byte for byte.
TEST_F(HostileDatabaseTest, ASongThatOnlyLooksSplitComesBackAsStored) {
    const Bytes ofNone = Hex("FF 7F 07 00 53 56 01 00 03 E9");  // song 1001 of one chunk
    const Bytes of1000 = ListEvent(1001, {1000});
    const std::vector<std::pair<std::string, Bytes>> songs = {
        {"a list of no further chunk", Song(Cat({{0x00}, ofNone, Notes(2, 60)}))},
        {"a list of a chunk there is not", Song(Cat({{0x00}, of1000, Notes(2, 60)}))},
    };
    const std::vector<std::pair<std::string, std::optional<RecordList>>> chunkDbs = {
        {"no Big Chunks database", std::nullopt},
        {"one without that chunk", RecordList{{"999", FurtherChunk(of1000, Notes(1, 70))}}},
        {"one whose chunk opens otherwise",
         RecordList{{"1000", FurtherChunk(ListEvent(5, {1000}), Notes(1, 70))}}},
    };
    ASSERT_EQ(songs[0].second.size(), 45u);
    for (const auto& [songCase, song] : songs) {
        for (const auto& [chunkCase, chunks] : chunkDbs) {
            SCOPED_TRACE(songCase + ", " + chunkCase);
            pdb::ExtractOutcome outcome = Extract({{"Odd", song}}, chunks);
            EXPECT_EQ(outcome.problems, std::vector<std::string>{});
            EXPECT_EQ(outcome.written, std::vector<std::string>{"Odd"});
            EXPECT_EQ(Read(folder_ + "/Odd.mid"), song);
        }
    }
}

// Another program's chunk lists carry another maker id; the chunks of one song carry the same.
TEST_F(HostileDatabaseTest, ChunkListsOfAnotherMakerAreRead) {
    const Bytes theirs = ListEvent(3, {1000}, Hex("00 00 41"));
    pdb::ExtractOutcome outcome = Extract({{"Theirs", FirstChunk(theirs, Notes(2, 60))}},
                                          RecordList{{"1000", FurtherChunk(theirs, Notes(2, 62))}});
    EXPECT_TRUE(outcome.Whole()) << outcome.problems.front();
    EXPECT_EQ(Read(folder_ + "/Theirs.mid"), Song(Cat({Notes(2, 60), Notes(2, 62)})));

    outcome = Extract({{"Mixed", FirstChunk(theirs, Notes(2, 60))}},
                      RecordList{{"1000", FurtherChunk(ListEvent(3, {1000}), Notes(2, 62))}});
    EXPECT_EQ(outcome.problems,
              std::vector<std::string>{"'Mixed': chunk 1000 (2 of 2) does not open with the song's "
                                       "chunk list; only its first 1 chunk of 2 came back"});

    // A Book this program built, its maker id changed in every chunk: the same songs come back.
    MakeBook("Long");
    const Bytes big = SongOfSize(130000);
    AddSong("Long", "Big.mid", big);
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Long"), {"Big"}), pdb::BuildResult::Built) << host_.Describe();
    RecordList songs = Records(Read(Places("Long").songDatabasePath));
    RecordList chunks = Records(Read(Places("Long").bigChunksDatabasePath));
    ASSERT_EQ(chunks.size(), 2u);
    for (RecordList* records : {&songs, &chunks}) {
        for (auto& record : *records) {
            Bytes& midi = record.second;
            std::optional<pdb::ChunkList> list = pdb::FindChunkList(midi.data(), midi.size());
            ASSERT_TRUE(list);
            midi[list->eventOffset + 5] = 0x41;  // maker id 00 53 56 becomes 00 53 41
        }
    }
    outcome = Extract(songs, chunks);
    EXPECT_TRUE(outcome.Whole());
    EXPECT_EQ(Read(folder_ + "/Big.mid"), big);
}

// A valid format 1 song whose merge holds a delta time of five bytes (two times of 28 bits
// around text events that the merge drops) comes back whole, split or not.
TEST_F(HostileDatabaseTest, DeltaTimesOfFiveBytesComeBack) {
    auto merged = [](std::size_t sysexBytes) {
        midi_test::Track conductor;
        conductor.Tempo(0, 500000).EndOfTrack(0);
        midi_test::Track piano;
        piano.Meta(0x0FFFFFFF, 0x01, "verse").Note(0x0FFFFFFF, 0x90, 60, 100);
        if (sysexBytes > 0)
            piano.Sysex(0, midi_test::SysexMessage(Bytes(sysexBytes, 0x11)));
        piano.EndOfTrack(0);
        const Bytes source = midi_test::MidiFile().Format(1).Add(conductor).Add(piano).Build();
        Bytes out;
        EXPECT_EQ(midi::ConvertType1ToType0(source, out), midi::kConverted);
        return out;
    };
    const Bytes small = merged(0);
    const Bytes large = merged(70000);
    const Bytes fiveBytes = Hex("81 FF FF FF 7E");  // 0x1FFFFFFE
    ASSERT_NE(std::search(small.begin(), small.end(), fiveBytes.begin(), fiveBytes.end()),
              small.end())
        << "the merge wrote no five-byte delta time: " << midi_test::ToHex(small);
    MakeBook("Far");
    AddSong("Far", "Small.mid", small);
    AddSong("Far", "Large.mid", large);
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Far"), pdb::SongTitlesInListOrder(Places("Far").folder)),
              pdb::BuildResult::Built)
        << host_.Describe();
    test::MakeDirs(home_ / "back");
    pdb::ExtractOutcome outcome =
        pdb::ExtractSongDatabase(Places("Far").songDatabasePath, "", home_ / "back");
    EXPECT_TRUE(outcome.Whole()) << (outcome.problems.empty() ? "" : outcome.problems.front());
    EXPECT_EQ(Read(home_ / "back/Small.mid"), small);
    EXPECT_EQ(Read(home_ / "back/Large.mid"), large);
}

}  // namespace
}  // namespace pdb_test
