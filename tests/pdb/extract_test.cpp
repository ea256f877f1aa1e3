// The way back from the handheld: Books built, extracted into a folder and built again; the
// naming of songs from record names; damaged databases.
#include "pdb/extract.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "midi/smf_reader.h"
#include "pdb/big.h"
#include "pdb/build_book.h"
#include "pdb/chunk_list_event.h"
#include "pdb/database_builder.h"
#include "pdb/free_song_names.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "pdb/song_database.h"
#include "pdb/song_order.h"
#include "platform/copy_rename.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace pdb_test {
namespace {

using midi_test::Append;
using midi_test::Ascii;
using midi_test::Cat;
using midi_test::Hex;
using midi_test::Vlq;

using Songs = std::map<std::string, Bytes>;  // file name -> bytes

class ExtractTest : public PdbFixture {
  protected:
    // Makes the Book with these songs and builds its two databases.
    void BuildBook(const std::string& book, const Songs& songs) {
        MakeBook(book);
        for (const auto& [name, bytes] : songs) AddSong(book, name, bytes);
        ASSERT_EQ(
            pdb::BuildBookDatabases(Places(book), pdb::SongTitlesInListOrder(Places(book).folder)),
            pdb::BuildResult::Built)
            << host_.Describe();
    }
    // Extracts the Book's song database into a folder of that name under `home`.
    pdb::ExtractOutcome ExtractInto(const std::string& book, const std::string& home,
                                    const std::string& bigChunks = "") {
        test::MakeDirs(home + "/" + book);
        return pdb::ExtractSongDatabase(Places(book).songDatabasePath, bigChunks,
                                        home + "/" + book);
    }
    std::string Lines(const pdb::ExtractOutcome& outcome) {
        std::string text = outcome.error;
        for (const std::string& p : outcome.problems) text += "\n" + p;
        return text + "\n" + host_.Describe();
    }
};

// A split song of one track of `events` (made larger than one record by a SysEx message),
// ending with `end`: every quantity in its shortest form unless the events say otherwise.
Bytes SplitSong(const Bytes& events, const Bytes& end = {0x00, 0xFF, 0x2F, 0x00}) {
    const Bytes body = Cat({{0x00, 0xF0}, Vlq(70000), Bytes(69999, 0x22), {0xF7}, events, end});
    return Cat({Ascii("MThd"), midi_test::Be32(6), midi_test::Be16(0), midi_test::Be16(1),
                midi_test::Be16(96), Ascii("MTrk"),
                midi_test::Be32(static_cast<std::uint32_t>(body.size())), body});
}

// The manual's promise of the way back: a Book built, extracted into an empty folder and built
// again gives the same two databases, byte for byte but for their dates, when its names are
// record names that come back as they are (at most 11 characters of the handheld's character
// set, no "." or control character, not spaces only, none alike but for letter case), no song
// is empty or opens as a further chunk does, and every split song is a whole format 0 file of
// one track with its quantities in their shortest form and nothing after its End of Track.
// Each way of breaking a condition changes the databases.
TEST_F(ExtractTest, ABookBuiltExtractedAndBuiltAgainGivesTheSameDatabasesExactlyAsPromised) {
    struct Case {
        std::string book;
        Songs songs;
        bool same;  // the promise holds for it
    };
    const Bytes cut = SongOfSize(300);
    const std::vector<Case> cases = {
        {"Rock", {{"Small.mid", SongOfSize(1000)}, {"Exact.mid", SongOfSize(60000)}}, true},
        {"Long",
         {{"Two.mid", SongOfSize(60001)},
          {"Five.mid", SongOfSize(290000)},
          {"Tiny.mid", SongOfSize(100)}},
         true},
        {"All Songs List", {{"A.mid", SongOfSize(500)}, {"Big.mid", SongOfSize(130000)}}, true},
        // Letters of the handheld's character set come back as the same letters.
        {"Café", {{"Café Noir.mid", SongOfSize(300)}, {"Ærø €.mid", SongOfSize(70000)}}, true},
        {"Odd",
         {// Names with the characters Copy As refuses, and spaces around.
          {" Rock,Roll .mid", SongOfSize(200)},
          // A song that is no song, one cut short, one that only looks split: as stored.
          {"Text.MID", Ascii("not a song at all")},
          {"Cut.mid", Bytes(cut.begin(), cut.end() - 7)},
          {"Looks.mid", midi_test::MidiFile()
                            .Format(0)
                            .Add(midi_test::Track()
                                     .Raw(Cat({{0x00}, pdb::BuildChunkListEvent(2, 1001, 1000)}))
                                     .EndOfTrack())
                            .Build()},
          // Split songs: running status across the cut, a delta time of five bytes, an End of
          // Track that carries data, the longest song there is.
          {"Running.mid", midi_test::SongOfAtLeast(150000)},
          {"Far.mid", SplitSong(Cat({Vlq(0x1FFFFFFE), {0x90, 0x3C, 0x64}}))},
          {"Ends.mid", SplitSong({}, Hex("00 FF 2F 01 07"))},
          {"Longest.mid", SongOfSize(2460000)},
          {"Varied.mid", VariedSong(20000, 3)}},
         true},
        {"Name", {{"A Very Long Song.mid", SongOfSize(200)}}, false},  // cut to 11
        {"Case", {{"Blue.mid", SongOfSize(200)}, {"blue.mid", SongOfSize(300)}}, false},
        {"Greek", {{"Ωmega.mid", SongOfSize(200)}, {"Blue.mid", SongOfSize(300)}}, false},
        {"Control", {{"Lo\x01ng.mid", SongOfSize(200)}}, false},
        {"Spaces", {{"   .mid", SongOfSize(200)}}, false},
        {"Dot", {{"Mr. Blue.mid", SongOfSize(200)}, {"Mr A.mid", SongOfSize(300)}}, false},
        {"Empty", {{"Empty.mid", {}}, {"A.mid", SongOfSize(300)}}, false},
        {"Chunk", {{"Chunk.mid", Cat({{0x00}, pdb::BuildChunkListEvent(2, 1001, 1000)})}}, false},
        {"Delta", {{"Varied.mid", VariedSong(200000, 7)}}, false},
        {"Length", {{"Long.mid", SplitSong(Hex("00 FF 01 80 05 68 65 6C 6C 6F"))}}, false},
        {"Format",
         {{"Two.mid",
           [] {
               Bytes song = SplitSong({});
               song[9] = 2;  // format 2, one track
               return song;
           }()}},
         false},
        // Bytes after the End of Track are not stored: the song comes back in fewer chunks.
        {"After", {{"After.mid", Cat({SplitSong({}), Bytes(60000, 0)})}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        BuildBook(c.book, c.songs);
        const Bytes songDb = WithoutDates(Read(Places(c.book).songDatabasePath));
        const Bytes chunkDb = WithoutDates(Read(Places(c.book).bigChunksDatabasePath));

        const std::string second = home_ / ("second-" + std::to_string(&c - cases.data()));
        pdb::ExtractOutcome outcome = ExtractInto(c.book, second);
        if (c.same) {
            for (const auto& [name, bytes] : c.songs) {
                const std::string file = platform::FileTitle(name) + ".mid";
                EXPECT_EQ(Read(second + "/" + c.book + "/" + file), bytes) << name;
            }
        }
        const workspace::BookPlaces again = workspace::BookPlaces::Of(second, c.book);
        pdb::BuildBookDatabases(again, pdb::SongTitlesInListOrder(again.folder));
        const bool same = WithoutDates(Read(again.songDatabasePath)) == songDb &&
                          WithoutDates(Read(again.bigChunksDatabasePath)) == chunkDb;
        EXPECT_EQ(same, c.same) << Difference(WithoutDates(Read(again.songDatabasePath)), songDb)
                                << " / "
                                << Difference(WithoutDates(Read(again.bigChunksDatabasePath)),
                                              chunkDb)
                                << "\n"
                                << Lines(outcome);
    }
}

// Delta times written longer than needed come back in their shortest form from a split song;
// every event is there at the same time as before.
TEST_F(ExtractTest, ASplitSongComesBackWithTheSameEventsAtTheSameTimes) {
    const Bytes varied = VariedSong(200000, 7);
    BuildBook("Mix", {{"Varied.mid", varied}, {"Plain.mid", VariedSong(20000, 3)}});
    pdb::ExtractOutcome outcome = ExtractInto("Mix", home_ / "back");
    ASSERT_TRUE(outcome.Whole()) << Lines(outcome);
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"Plain", "Varied"}));
    const Bytes back = Read(home_ / "back/Mix/Varied.mid");
    EXPECT_EQ(TimedEvents(back), TimedEvents(varied));
    EXPECT_LT(back.size(), varied.size());
    // An unsplit song is the record's bytes as they are.
    EXPECT_EQ(Read(home_ / "back/Mix/Plain.mid"), VariedSong(20000, 3));
}

// A song that ends early keeps the time of its own End of Track, and a header that says more
// than one track is made to say what the file is.
TEST_F(ExtractTest, TheEndOfTrackKeepsItsTimeAndTheHeaderSaysFormatZero) {
    Bytes body;
    for (int i = 0; i < 70; ++i)
        Append(body, Cat({Vlq(10), {0xF0}, Vlq(1000), Bytes(999, 0x11), {0xF7}}));
    Append(body, {0x83, 0x60, 0xFF, 0x2F, 0x00});  // End of Track 480 ticks later
    Bytes song = Cat({Ascii("MThd"), midi_test::Be32(6), midi_test::Be16(2), midi_test::Be16(3),
                      midi_test::Be16(96), Ascii("MTrk"),
                      midi_test::Be32(static_cast<std::uint32_t>(body.size())), body});
    // Three chunks by the file's size; the events of the last are gone before it.
    Append(song, Bytes(125000 - song.size(), 0x00));
    BuildBook("Odd", {{"Odd.mid", song}});
    pdb::ExtractOutcome outcome = ExtractInto("Odd", home_ / "back");
    ASSERT_TRUE(outcome.Whole()) << Lines(outcome);
    Bytes back = Read(home_ / "back/Odd/Odd.mid");
    midi::SmfFile smf = midi::ReadSmf(back);
    ASSERT_TRUE(smf.Whole()) << smf.FirstProblem();
    EXPECT_EQ(smf.format, 0);
    EXPECT_EQ(smf.trackCount, 1);
    ASSERT_EQ(smf.tracks[0].events.size(), 71u);
    EXPECT_EQ(smf.tracks[0].events.back().time, 70u * 10 + 480);
}

// A sync tool's copies may carry other file names; the Big Chunks database is then the one
// beside whose stored name is the Book's Big Chunks name.
TEST_F(ExtractTest, TheBigChunksDatabaseIsFoundBesideByFileNameOrByStoredName) {
    BuildBook("Rock", {{"Long.mid", SongOfSize(70000)}});
    const std::string backup = home_ / "backup";
    test::MakeDirs(backup);
    ASSERT_TRUE(
        platform::CopyFileNoOverwrite(Places("Rock").songDatabasePath, backup + "/ROCK.PDB"));
    ASSERT_TRUE(platform::CopyFileNoOverwrite(Places("Rock").bigChunksDatabasePath,
                                              backup + "/rock      DATA.pdb"));
    EXPECT_EQ(pdb::FindBigChunksBeside(backup + "/ROCK.PDB", "Rock"),
              backup + "/rock      DATA.pdb");
    ASSERT_TRUE(
        platform::MoveFileNoOverwrite(backup + "/rock      DATA.pdb", backup + "/Rock_data-1.pdb"));
    midi_test::WriteFileBytes(backup + "/Other.pdb", Database("Other      data", {}));
    EXPECT_EQ(pdb::FindBigChunksBeside(backup + "/ROCK.PDB", "Rock"), backup + "/Rock_data-1.pdb");
    ASSERT_TRUE(platform::DeleteFile(backup + "/Rock_data-1.pdb"));
    EXPECT_EQ(pdb::FindBigChunksBeside(backup + "/ROCK.PDB", "Rock"), std::nullopt);
}

TEST_F(ExtractTest, RecordNamesBecomeSongNamesByTheBooksRules) {
    struct Row {
        std::string record;  // as stored
        std::string song;
    };
    const std::vector<Row> rows = {
        {"Jazz", "Jazz"},
        {"A Very Long Son", "A Very Long"},  // the record's 15 bytes, the song's 11 letters
        {"Caf\xE9 \x80", "Café €"},
        {" Blue ", " Blue "},  // kept as adding a song keeps them
        {"   ", "Song"},
        {"a/b\x01", "a_b_"},
        {".hidden", "_hidden"},
        {"", "Song"},
        {"\x81", "?"},  // a code the character set leaves unassigned
    };
    for (const Row& row : rows)
        EXPECT_EQ(pdb::SongNameOfRecord(row.record), row.song) << row.record;
}

// A name taken in the folder (by anything whose name ends in ".mid", in any letter case) or by
// a song written before gets the first free number; the numbers a name has used up are not
// looked at again, and a name that was not taken stays free.
TEST_F(ExtractTest, ClashingNamesGetTheFirstFreeNumber) {
    const std::string folder = home_ / "names";
    test::MakeDirs(folder + "/Rock 2.MID");  // a folder holds the name as a file would
    for (const char* file : {"JAZZ.mid", "A VERY LONG.mid", "A VERY LO 2.mid", "ROCK, ROLL.mid",
                             "Blues 3.Mid", "notes.txt"})
        midi_test::WriteFileBytes(folder + "/" + file, Ascii("x"));
    pdb::FreeSongNames names(folder);
    // Each name wanted, in order, and the name it gets; every name given is taken.
    const std::vector<std::pair<std::string, std::string>> wanted = {
        {"Blues", "Blues"},
        {"jazz", "jazz 2"},
        {"A Very Long", "A Very Lo 3"},
        {"Rock, Roll", "Rock_ Rol 2"},  // a name Copy As takes: none of the characters it refuses
        {"Rock", "Rock"},
        {"rock", "rock 3"},
        {"notes", "notes"},
        {"Blues", "Blues 2"},
        {"BLUES", "BLUES 4"},
        // Names that are one once cut share their numbers.
        {"A Very Lon", "A Very Lon"},
        {"A Very Lon", "A Very Lo 4"},
        {"A Very Long", "A Very Lo 5"},
    };
    for (const auto& [name, given] : wanted) {
        EXPECT_EQ(names.Free(name), given) << name;
        names.Take(given);
    }
    for (int i = 5; i <= 9; ++i) names.Take(names.Free("Blues"));
    EXPECT_EQ(names.Free("Blues"), "Blues 10");
    names.Take("Blues 10");
    EXPECT_EQ(names.Free("A Very Long Song"), "A Very Long Song");  // not cut when free
    names.Take("A Very Long Song");
    EXPECT_EQ(names.Free("A Very Long Song"), "A Very Lo 6");
    // Not taken (its song could not be written): the next song gets it.
    EXPECT_EQ(names.Free("Blues"), "Blues 11");
    EXPECT_EQ(names.Free("blues"), "blues 11");
}

// Names that clash once cut, or with a song already in the folder (letter case ignored), get
// free names; nothing in the folder is replaced.
TEST_F(ExtractTest, ClashesGetFreeNamesAndNothingIsReplaced) {
    BuildBook("Long", {{"A Very Long Song Name.mid", SongOfSize(200)},
                       {"A Very Long Tune.mid", SongOfSize(300)},
                       {"Blue.mid", SongOfSize(400)}});
    test::MakeDirs(home_ / "back/Long");
    midi_test::WriteFileBytes(home_ / "back/Long/blue.mid", Ascii("mine"));
    pdb::ExtractOutcome outcome = ExtractInto("Long", home_ / "back");
    ASSERT_TRUE(outcome.Whole()) << Lines(outcome);
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"A Very Long", "A Very Lo 2", "Blue 2"}));
    EXPECT_EQ(Read(home_ / "back/Long/A Very Long.mid"), SongOfSize(200));
    EXPECT_EQ(Read(home_ / "back/Long/A Very Lo 2.mid"), SongOfSize(300));
    EXPECT_EQ(Read(home_ / "back/Long/blue.mid"), Ascii("mine"));
    EXPECT_EQ(Read(home_ / "back/Long/Blue 2.mid"), SongOfSize(400));

    // Again: every song comes back once more, beside the first.
    outcome = ExtractInto("Long", home_ / "back");
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"A Very Lo 3", "A Very Lo 4", "Blue 3"}));
}

class DamagedDatabaseTest : public ExtractTest {
  protected:
    void SetUp() override {
        ExtractTest::SetUp();
        // Three chunks of a song made of long SysEx messages, and a small song.
        Bytes body;
        for (int i = 0; i < 130; ++i)
            Append(body, Cat({Vlq(static_cast<std::uint32_t>(i)),
                              {0xF0},
                              Vlq(1000),
                              Bytes(999, static_cast<unsigned char>(i)),
                              {0xF7}}));
        Append(body, {0x00, 0xFF, 0x2F, 0x00});
        long_ = Cat({Ascii("MThd"), midi_test::Be32(6), midi_test::Be16(0), midi_test::Be16(1),
                     midi_test::Be16(96), Ascii("MTrk"),
                     midi_test::Be32(static_cast<std::uint32_t>(body.size())), body});
        BuildBook("Rock", {{"A.mid", SongOfSize(200)}, {"Long.mid", long_}});
        songDb_ = Read(Places("Rock").songDatabasePath);
        chunkDb_ = Read(Places("Rock").bigChunksDatabasePath);
    }
    // Writes the two databases as given into a folder of their own and extracts them.
    pdb::ExtractOutcome ExtractBytes(const Bytes& songs, const std::optional<Bytes>& chunks) {
        folder_ = home_ / ("out" + std::to_string(++runs_));
        return ExtractDatabases("Rock", songs, chunks, home_ / "from", folder_);
    }

    Bytes long_;
    Bytes songDb_;
    Bytes chunkDb_;
    std::string folder_;
    int runs_ = 0;
};

TEST_F(DamagedDatabaseTest, AMissingChunkIsSaidAndTheWholeChunksBeforeItAreWritten) {
    auto chunks = Records(chunkDb_);
    ASSERT_EQ(chunks.size(), 2u);
    pdb::ExtractOutcome outcome = ExtractBytes(songDb_, Database("Rock      data", {chunks[0]}));
    ASSERT_TRUE(outcome.opened) << outcome.error;
    EXPECT_EQ(outcome.problems, (std::vector<std::string>{
                                    "'Long': chunk 1001 (3 of 3) is missing from the Big "
                                    "Chunks database; only its first 2 chunks of 3 came back"}));
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"A", "Long"}));
    std::vector<std::string> whole = TimedEvents(long_);
    std::vector<std::string> back = TimedEvents(Read(folder_ + "/Long.mid"));
    ASSERT_GT(back.size(), 2u);
    ASSERT_LT(back.size(), whole.size());
    // The events of the two chunks, then an End of Track.
    EXPECT_EQ(std::vector<std::string>(back.begin(), back.end() - 1),
              std::vector<std::string>(whole.begin(), whole.begin() + (back.size() - 1)));
    EXPECT_TRUE(back.back().ends_with(" FF 2F 00")) << back.back();
}

TEST_F(DamagedDatabaseTest, EachDamageIsSaidPlainly) {
    auto songs = Records(songDb_);
    auto chunks = Records(chunkDb_);
    // The chunk list of the first chunk names 4242 in place of 1000.
    Bytes renamed = songs[1].second;
    std::size_t list = AfterTrackHeaderOffset(renamed) + 1 + 10;
    ASSERT_EQ(renamed[list + 2], 1000 & 0xFF);
    renamed[list + 1] = 4242 >> 8;
    renamed[list + 2] = 4242 & 0xFF;
    Bytes otherSong = chunks[0].second;
    otherSong[1 + 9] ^= 1;  // the song id's last byte
    Bytes cutChunk(chunks[1].second.begin(), chunks[1].second.end() - 100);
    // An End of Track in place of the first event after the chunk list (its delta time at 17,
    // after delta 0 and the 16 bytes of the list): the rest of the chunk follows it.
    auto endedEarly = [](Bytes chunk, std::size_t list) {
        const std::size_t at = list + 1 + 16 + 1;
        chunk[at] = 0xFF;
        chunk[at + 1] = 0x2F;
        chunk[at + 2] = 0x00;
        return chunk;
    };
    const Bytes chunkEndedEarly = endedEarly(chunks[0].second, 0);
    const Bytes firstEndedEarly =
        endedEarly(songs[1].second, AfterTrackHeaderOffset(songs[1].second));
    auto after = [](const Bytes& chunk, std::size_t list) {
        return std::to_string(chunk.size() - (list + 1 + 16 + 1 + 3));
    };

    struct Row {
        std::string name;
        Bytes songs;
        std::optional<Bytes> chunks;
        std::vector<std::string> problems;
        std::vector<std::string> written;
    };
    const std::string only1 = "; only its first 1 chunk of 3 came back";
    const std::vector<Row> rows = {
        {"an id that no record has",
         Database("Rock", {songs[0], {"Long", renamed}}),
         chunkDb_,
         {"'Long': chunk 4242 (2 of 3) is missing from the Big Chunks database" + only1},
         {"A", "Long"}},
        {"no Big Chunks database",
         songDb_,
         std::nullopt,
         {"'Long': chunk 1000 (2 of 3) is missing (there is no Big Chunks database)" + only1},
         {"A", "Long"}},
        {"a damaged Big Chunks database",
         songDb_,
         Bytes(chunkDb_.begin(), chunkDb_.begin() + 80),
         {"'Long': chunk 1000 (2 of 3) is missing (the Big Chunks database is damaged: the "
          "record list of 2 entries ends at 94, past the end of the file (80 bytes))" +
          only1},
         {"A", "Long"}},
        {"a chunk of another song",
         songDb_,
         Database("Rock      data", {{"1000", otherSong}, chunks[1]}),
         {"'Long': chunk 1000 (2 of 3) belongs to another song (song id 1003)" + only1},
         {"A", "Long"}},
        {"a chunk cut short",
         songDb_,
         Database("Rock      data", {chunks[0], {"1001", cutChunk}}),
         {"'Long': chunk 1001 (3 of 3) is damaged (ends inside the event at offset 9054); only "
          "its first 2 chunks of 3 came back"},
         {"A", "Long"}},
        {"an End of Track early in a chunk",
         songDb_,
         Database("Rock      data", {{"1000", chunkEndedEarly}, chunks[1]}),
         {"'Long': chunk 1000 (2 of 3) is damaged (" + after(chunkEndedEarly, 0) +
          " bytes after End of Track)" + only1},
         {"A", "Long"}},
        {"an End of Track early in a first chunk",
         Database("Rock", {songs[0], {"Long", firstEndedEarly}}),
         chunkDb_,
         {"'Long': its first chunk is damaged (" +
          after(firstEndedEarly, AfterTrackHeaderOffset(firstEndedEarly)) +
          " bytes after End of Track); nothing of it came back"},
         {"A"}},
        {"a first chunk cut short",
         Database("Rock", {songs[0], {"Long", Bytes(renamed.begin(), renamed.begin() + 5000)}}),
         chunkDb_,
         {"'Long': its first chunk is damaged (ends inside the event at offset 4055); nothing of "
          "it came back"},
         {"A"}},
        {"a first chunk with too short a header",
         Database("Rock", {{"Bad", Cat({Ascii("MThd"),
                                        midi_test::Be32(0),
                                        Ascii("MTrk"),
                                        midi_test::Be32(20),
                                        {0x00},
                                        pdb::BuildChunkListEvent(2, 1, 1000),
                                        {0x00, 0xFF, 0x2F, 0x00}})}}),
         chunkDb_,
         {"'Bad': its first chunk is damaged (header length 0 is less than 6); nothing of it "
          "came back"},
         {}},
        {"a song cut short",
         Database("Rock", {{"A", Bytes(songs[0].second.begin(), songs[0].second.end() - 10)}}),
         chunkDb_,
         {"'A': it is damaged (track 1: ends inside the event at offset 188; length 178 runs past "
          "the end); it is kept as stored"},
         {"A"}},
        {"records that are no songs",
         Database("Rock", {{"", {}}, chunks[0]}),
         std::nullopt,
         {"record 0: it holds no MIDI bytes; nothing of it came back",
          "'1000': it is a further chunk of a split song, not a song (is this a Big Chunks "
          "database?); nothing of it came back"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pdb::ExtractOutcome outcome = ExtractBytes(row.songs, row.chunks);
        ASSERT_TRUE(outcome.opened) << outcome.error;
        EXPECT_EQ(outcome.problems, row.problems);
        EXPECT_EQ(outcome.written, row.written);
        EXPECT_FALSE(outcome.Whole());
        EXPECT_EQ(test::ListNames(folder_).size(), row.written.size())
            << test::DescribeTree(folder_);
    }
}

TEST_F(DamagedDatabaseTest, AFileThatIsNoSongDatabaseIsRefused) {
    struct Row {
        Bytes bytes;
        std::string error;
    };
    const std::vector<Row> rows = {
        {{}, "shorter than a database header (0 of 78 bytes)"},
        {Database("Addresses", {}, "DATA"),
         "it is a database of type \"DATA\", not a song database (\"smfr\")"},
        {Bytes(songDb_.begin(), songDb_.begin() + 90),
         "the record list of 2 entries ends at 94, past the end of the file (90 bytes)"},
    };
    for (const Row& row : rows) {
        pdb::ExtractOutcome outcome = ExtractBytes(row.bytes, std::nullopt);
        EXPECT_FALSE(outcome.opened);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(test::ListNames(folder_), std::vector<std::string>{});
    }
    // Files that are not there, or not files, or too large to be databases of this program:
    // each refused with what it is, at once (a FIFO is not waited on).
    ASSERT_EQ(::mkfifo((home_ / "pipe.pdb").c_str(), 0600), 0);
    test::MakeDirs(home_ / "folder.pdb");
    ASSERT_TRUE(midi_test::WriteFileBytes(home_ / "huge.pdb", {}));
    ASSERT_EQ(::truncate((home_ / "huge.pdb").c_str(), (512 << 20) + 1), 0);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"nothing.pdb", "it cannot be opened (No such file or directory)"},
        {"pipe.pdb", "it is a FIFO, not a file"},
        {"folder.pdb", "it is a folder"},
        {"huge.pdb", "it is larger than 512 MB"},
    };
    for (const auto& [file, error] : files) {
        pdb::ExtractOutcome songs = pdb::ExtractSongDatabase(home_ / file, "", home_ / "out");
        EXPECT_FALSE(songs.opened) << file;
        EXPECT_FALSE(songs.bigChunksUnreadable) << file;
        EXPECT_EQ(songs.error, error);
        pdb::ExtractOutcome named =
            pdb::ExtractSongDatabase(Places("Rock").songDatabasePath, home_ / file, home_ / "out");
        EXPECT_FALSE(named.opened) << file;
        EXPECT_TRUE(named.bigChunksUnreadable) << file;
        EXPECT_EQ(named.error, error);
    }
    EXPECT_FALSE(platform::Exists(home_ / "out"));
}

// Cut at every length, either database reads to a clear end: a song said to be whole is the
// song that was stored, what is kept of a damaged record is no more than the record held, and
// a split song cut short holds the events of its first chunks at their times.
TEST_F(DamagedDatabaseTest, DatabasesCutAtEveryLengthEndCleanly) {
    // One SysEx message fills the first chunk, so that reading each cut stays cheap; the
    // second chunk holds notes.
    Bytes body = Cat({{0x00, 0xF0}, Vlq(60000), Bytes(59999, 0x22), {0xF7}});
    for (int i = 0; i < 100; ++i) Append(body, {0x05, 0x90, static_cast<unsigned char>(i), 0x40});
    Append(body, {0x00, 0xFF, 0x2F, 0x00});
    const Bytes split = Cat({Ascii("MThd"), midi_test::Be32(6), midi_test::Be16(0),
                             midi_test::Be16(1), midi_test::Be16(96), Ascii("MTrk"),
                             midi_test::Be32(static_cast<std::uint32_t>(body.size())), body});
    BuildBook("Cut", {{"A.mid", SongOfSize(200)}, {"Long.mid", split}});
    const Bytes songDb = Read(Places("Cut").songDatabasePath);
    const Bytes chunkDb = Read(Places("Cut").bigChunksDatabasePath);
    ASSERT_EQ(Records(chunkDb).size(), 1u);

    const std::vector<Bytes> stored = {SongOfSize(200), split};
    std::vector<Bytes> records;
    for (const auto& record : Records(songDb)) records.push_back(record.second);
    const midi::SmfTrack whole = midi::ReadSmf(split).tracks.at(0);
    auto check = [&](const Bytes& songs, const Bytes& chunks, std::size_t cut) {
        std::string error;
        std::optional<pdb::SongDatabaseReader> reader =
            pdb::SongDatabaseReader::Open(songs, &chunks, &error);
        if (!reader) {
            ASSERT_FALSE(error.empty()) << cut;
            return;
        }
        for (std::size_t i = 0; i < reader->SongCount(); ++i) {
            pdb::DatabaseSong song = reader->Song(i);
            if (song.problem.empty()) {
                ASSERT_EQ(song.midi, stored.at(i)) << cut;
            } else if (!song.split) {
                ASSERT_LE(song.midi.size(), records.at(i).size()) << cut;
                ASSERT_TRUE(std::equal(song.midi.begin(), song.midi.end(), records.at(i).begin()))
                    << cut;
            } else if (!song.midi.empty()) {
                midi::SmfFile back = midi::ReadSmf(song.midi);
                ASSERT_TRUE(back.Whole()) << cut << ": " << back.FirstProblem();
                const std::vector<midi::SmfEvent>& events = back.tracks.at(0).events;
                ASSERT_LT(events.size(), whole.events.size()) << cut;
                for (std::size_t e = 0; e + 1 < events.size(); ++e) {
                    ASSERT_EQ(events[e].time, whole.events[e].time) << cut;
                    ASSERT_EQ(events[e].data, whole.events[e].data) << cut;
                }
            }
        }
    };
    for (std::size_t cut = 0; cut <= songDb.size(); ++cut)
        check(Bytes(songDb.begin(), songDb.begin() + cut), chunkDb, cut);
    for (std::size_t cut = 0; cut <= chunkDb.size(); ++cut)
        check(songDb, Bytes(chunkDb.begin(), chunkDb.begin() + cut), cut);
}

TEST_F(DamagedDatabaseTest, ASongThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Copy && path.ends_with("/A.mid");
    });
    pdb::ExtractOutcome outcome = ExtractBytes(songDb_, chunkDb_);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.problems, (std::vector<std::string>{"'A': '" + folder_ +
                                                          "/A.mid' could not be written "
                                                          "(Input/output error)"}));
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"Long"}));
    EXPECT_EQ(test::ListNames(folder_), std::vector<std::string>{"Long.mid"});
}

// Killed while the second song is written: the folder holds what it held and the first song,
// whole, and nothing else (no half-written song, no hidden leftover).
TEST_F(DamagedDatabaseTest, AKilledExtractLeavesTheSongsWrittenBeforeItWhole) {
    const std::string folder = home_ / "out";
    test::MakeDirs(folder);
    test::WriteFile(folder + "/Mine.mid", "mine");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SetFaultHook([](platform::FileOp op, const std::string& path) {
            if (op == platform::FileOp::Copy && path.ends_with("/Long.mid"))
                ::_exit(9);
            return false;
        });
        ExtractDatabases("Rock", songDb_, chunkDb_, home_ / "from", folder);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    EXPECT_EQ(test::ListNames(folder), (std::vector<std::string>{"A.mid", "Mine.mid"}))
        << test::DescribeTree(folder);

    const std::string whole = home_ / "whole";
    test::MakeDirs(whole);
    EXPECT_TRUE(ExtractDatabases("Rock", songDb_, chunkDb_, home_ / "from", whole).Whole());
    EXPECT_EQ(test::ReadFile(folder + "/A.mid"), test::ReadFile(whole + "/A.mid"));
}

TEST_F(DamagedDatabaseTest, CancelStopsBetweenSongsAndKeepsThoseWritten) {
    const std::size_t before = host_.ProgressLabels().size();  // the build's
    host_.CancelProgressAfter(static_cast<int>(before) + 1);
    pdb::ExtractOutcome outcome = ExtractBytes(songDb_, chunkDb_);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.Whole());
    EXPECT_EQ(outcome.written, (std::vector<std::string>{"A"}));
    EXPECT_EQ(std::vector<std::string>(host_.ProgressLabels().begin() + before,
                                       host_.ProgressLabels().end()),
              (std::vector<std::string>{"1/2 A"}));
}

}  // namespace
}  // namespace pdb_test
