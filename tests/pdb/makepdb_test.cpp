// The song database builder: the databases byte for byte, the order of the records, large
// songs split into the Big Chunks folder, the names written in the handheld's character set,
// and every failure with its one message, leaving no database, temporary file or changed
// working directory behind.
#include "pdb/makepdb.h"

#include <unistd.h>

#include <functional>
#include <memory>

#include "pdb/chunk_list_event.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_names.h"
#include "pdb/pdb_reader.h"
#include "pdb/song_builder.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "ui/message_box.h"

namespace pdb_test {
namespace {

using midi_test::Ascii;
using midi_test::Cat;
using midi_test::ToHex;

// The values run through all of 0 to 250 before they repeat, so a block that is shifted or lost
// shows up, and seeds tell songs apart: seed 1 starts 1, 8, 15. This is not MIDI data, which does
// for songs that are copied whole.
Bytes Pattern(std::size_t size, unsigned seed = 0) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
    return out;
}

// Make has to run before Database, because it records the two clock readings that Database holds
// the file's dates against.
class MakePdbTest : public PdbFixture {
  protected:
    // Runs the builder and checks that its dates are the clock's at the time.
    int Make(int type, const std::string& book, const std::vector<std::string>& order) {
        before_ = pdb::PalmTimeNow();
        int result = pdb::MakePdb(type, Places(book), order);
        after_ = pdb::PalmTimeNow();
        return result;
    }

    // The database file, with its stored dates checked and returned in `date`.
    Bytes Database(const std::string& path, std::uint32_t& date) {
        Bytes pdb = Read(path);
        date = StoredDate(pdb);
        // Both bounds are inclusive, since Palm dates count whole seconds and a quick build starts
        // and ends within the same one.
        EXPECT_GE(date, before_);
        EXPECT_LE(date, after_);
        // The modification date takes bytes 40 to 43, so a shorter file is not read for it.
        if (pdb.size() >= 44) {
            EXPECT_EQ(Be32At(pdb, 40), date) << "modified differs from created";
        }
        return pdb;
    }

    // Palm times around the last build. A test that writes a database without Make has to set both
    // itself before it calls Database.
    std::uint32_t before_ = 0;
    std::uint32_t after_ = 0;
};

TEST_F(MakePdbTest, OneSongBookByteForByte) {
    MakeBook("X");
    Bytes song = Pattern(1000);
    AddSong("X", "A.mid", song);
    ASSERT_EQ(Make(pdb::kSongDatabase, "X", {"A"}), 0) << host_.Describe();
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    std::uint32_t date = 0;
    Bytes pdb = Database(home_ / "X/X.pdb", date);
    // 78 bytes of header, 8 of record entry, 8 of record header and the 1000 of the song.
    ASSERT_EQ(pdb.size(), 1094u);
    Bytes expected =
        Cat({HeaderBytes("X", date, 1), EntryBytes(86, 0),  // record 0 right after the list
             RecordHeaderBytes("A"),                        // "PMrc" 08 00 'A' 00
             song});
    EXPECT_EQ(ToHex(pdb), ToHex(expected));
}

TEST_F(MakePdbTest, CancelBetweenSongsLeavesNoDatabase) {
    MakeBook("Tri");
    for (const char* name : {"A.mid", "B.mid", "C.mid"}) AddSong("Tri", name, Pattern(900));
    // The builder gets as far as announcing the second song, and the third label never appears. A
    // cancel gives -1 like a failure but shows no message.
    host_.CancelProgressAfter(2);
    EXPECT_EQ(Make(pdb::kSongDatabase, "Tri", {"A", "B", "C"}), -1);
    EXPECT_EQ(host_.ProgressLabels(), (std::vector<std::string>{"1/3 A.mid", "2/3 B.mid"}));
    EXPECT_FALSE(test::FileExists(home_ / "Tri/Tri.pdb"));
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
}

TEST_F(MakePdbTest, TwoSongsFollowTheListsOrder) {
    MakeBook("Duo");
    Bytes jazz = Pattern(700, 1);
    Bytes b = Pattern(500, 2);
    AddSong("Duo", "B.mid", b);
    AddSong("Duo", "Jazz.mid", jazz);
    // The list puts Jazz before B, against their alphabetical order, so a build that merely sorted
    // the folder would fail here.
    ASSERT_EQ(Make(pdb::kSongDatabase, "Duo", {"Jazz", "B"}), 0) << host_.Describe();
    std::uint32_t date = 0;
    Bytes pdb = Database(home_ / "Duo/Duo.pdb", date);
    // The second record starts 6 + name length + 1 + the first file's length after the first.
    const std::uint32_t first = 78 + 16;
    // 94 + 6 + 4 + 1 + 700 = 805. A wrong length for the first song would move this offset and
    // everything after it.
    const std::uint32_t second = first + 6 + 4 + 1 + 700;
    Bytes expected = Cat({HeaderBytes("Duo", date, 2), EntryBytes(first, 0), EntryBytes(second, 1),
                          RecordHeaderBytes("Jazz"), jazz, RecordHeaderBytes("B"), b});
    EXPECT_EQ(ToHex(pdb), ToHex(expected));
}

TEST_F(MakePdbTest, LargeSongsGoToTheBigChunksFolderAndDatabase) {
    MakeBook("Big");
    Bytes a = SongOfSize(130000);  // three chunks: ids 1000 and 1001
    Bytes small = Pattern(3000);
    Bytes c = SongOfSize(70000);  // two chunks: id 1002
    AddSong("Big", "A.mid", a);
    AddSong("Big", "B.mid", small);
    AddSong("Big", "C.mid", c);
    ASSERT_EQ(Make(pdb::kSongDatabase, "Big", {"A", "B", "C"}), 0) << host_.Describe();
    // The first chunk of a split song stays in the song database, so three chunks and two chunks
    // leave 2 + 1 files, numbered on from one song to the next.
    EXPECT_EQ(test::ListNames(home_ / "Big/bigchunks"),
              (std::vector<std::string>{"1000.mid", "1001.mid", "1002.mid"}));

    // A local called pdb does not hide the namespace in pdb::ParsePdb: the lookup of a name before
    // :: passes over variables.
    Bytes pdb = Read(home_ / "Big/Big.pdb");
    std::string error;
    std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), &error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->records.size(), 3u);
    // What each record should hold. An empty chunkIds means a song stored whole, for which no
    // chunk list may be found and songId is not looked at.
    struct Expect {
        const char* name;
        std::uint32_t songId;
        std::vector<std::uint32_t> chunkIds;
    };
    const Expect expects[] = {{"A", 1001, {1000, 1001}}, {"B", 0, {}}, {"C", 1003, {1002}}};
    for (std::size_t j = 0; j < 3; ++j) {
        const pdb::PdbRecord& r = file->records[j];
        std::optional<pdb::MidiRecordView> view =
            pdb::ParseMidiRecord(&pdb[r.entry.offset], r.size);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->name, expects[j].name);
        const unsigned char* midi = &pdb[r.entry.offset + view->dataOffset];
        // The search gets only the MIDI data, so the record header is taken off both the start and
        // the length.
        std::optional<pdb::ChunkList> list = pdb::FindChunkList(midi, r.size - view->dataOffset);
        if (expects[j].chunkIds.empty()) {
            EXPECT_FALSE(list);
            EXPECT_EQ(ToHex(Bytes(midi, midi + r.size - view->dataOffset)), ToHex(small));
            continue;
        }
        ASSERT_TRUE(list) << "record " << j;
        EXPECT_EQ(list->songId, expects[j].songId);
        // The list leaves out the first chunk, which is the data of this very record.
        EXPECT_EQ(list->furtherChunkIds, expects[j].chunkIds);
    }

    // This build packs the files the song build above left in bigchunks, so it has to come second;
    // it needs no song order.
    ASSERT_EQ(Make(pdb::kBigChunksDatabase, "Big", {}), 0) << host_.Describe();
    std::uint32_t date = 0;
    Bytes chunks = Database(home_ / "Big/Big       data.pdb", date);
    Bytes c1000 = Read(home_ / "Big/bigchunks/1000.mid");
    Bytes c1001 = Read(home_ / "Big/bigchunks/1001.mid");
    Bytes c1002 = Read(home_ / "Big/bigchunks/1002.mid");
    // Three entries put the first record at 78 + 24 = 102. Each record header is 6 bytes, a
    // 4-digit name and a NUL, so 11 bytes, and the third record comes after two of them, hence the
    // 22.
    std::uint32_t at = 78 + 24;
    Bytes expected =
        Cat({HeaderBytes("Big       data", date, 3), EntryBytes(at, 0),
             EntryBytes(at + 11 + c1000.size(), 1),
             EntryBytes(at + 22 + c1000.size() + c1001.size(), 2), RecordHeaderBytes("1000"), c1000,
             RecordHeaderBytes("1001"), c1001, RecordHeaderBytes("1002"), c1002});
    EXPECT_EQ(Difference(chunks, expected), "");
    // Its size was known before it was written.
    EXPECT_EQ(pdb::BigChunksDatabaseSize(home_ / "Big/bigchunks", nullptr), chunks.size());
}

// The size of a Big Chunks database comes from its chunk files without reading them (these are
// sparse, far larger than a database may be); a file that cannot be looked at gives none.
TEST_F(MakePdbTest, TheBigChunksDatabaseSizeComesFromTheChunkFiles) {
    const std::string folder = home_ / "chunks";
    test::MakeDirs(folder);
    for (const char* name : {"1000.mid", "1001.mid"}) {
        ASSERT_TRUE(midi_test::WriteFileBytes(folder + "/" + name, {}));
        // Growing an empty file with truncate sets its size without writing data, so two files of
        // 314,572,800 bytes cost almost no disk. The database size expected below is 629,145,716.
        ASSERT_EQ(::truncate((folder + "/" + name).c_str(), off_t{300} << 20), 0);
    }
    // The header, two entries, two records of a 4-letter name and 300 MiB.
    EXPECT_EQ(pdb::BigChunksDatabaseSize(folder, nullptr),
              78u + 2 * 8 + 2 * (6 + 4 + 1 + (std::uint64_t{300} << 20)));

    // A link to nothing is listed in the folder, but its size cannot be read. The whole result is
    // then empty rather than a sum without that file, and the file's name comes back through the
    // pointer.
    ASSERT_EQ(::symlink("nowhere", (folder + "/1002.mid").c_str()), 0);
    std::string unreadable;
    EXPECT_EQ(pdb::BigChunksDatabaseSize(folder, &unreadable), std::nullopt);
    EXPECT_EQ(unreadable, "1002.mid");
}

// A database holds at most 10,000 records: the files past them are not taken, by the build or
// by the size it is known to have before.
TEST_F(MakePdbTest, AtMost10000FilesBecomeRecords) {
    MakeBook("Many");
    const std::string folder = home_ / "Many/bigchunks";
    test::MakeDirs(folder);
    // Both ends are included, which makes 10,001 files, one more than the limit. They are empty,
    // so each record is just its header.
    for (int id = 1000; id <= 11000; ++id)
        ASSERT_TRUE(midi_test::WriteFileBytes(folder + "/" + std::to_string(id) + ".mid", {}));
    ASSERT_EQ(Make(pdb::kBigChunksDatabase, "Many", {}), 0) << host_.Describe();
    Bytes pdb = Read(home_ / "Many/Many      data.pdb");
    std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->records.size(), 10000u);
    // Names of four and five digits give records of 11 and 12 bytes, so the two sizes agree only
    // if both leave out a file with a name of the same length.
    EXPECT_EQ(pdb::BigChunksDatabaseSize(folder, nullptr), pdb.size());
}

TEST_F(MakePdbTest, TheSongsOfTheFolderEachOnceInTheListsOrder) {
    MakeBook("Mixed");
    for (const char* name : {"A.mid", "C.mid", "D.MID", "e.mid", "Zed.mid"}) {
        // Each file holds its own name as its data, which the builder copies without looking into
        // it.
        AddSong("Mixed", name, Ascii(name));
    }
    test::MakeDirs(home_ / "Mixed/folder.mid");  // a folder is not a song
    // B has gone from the folder, C is listed twice, "d" finds D.MID, e and Zed were added
    // behind the list's back.
    ASSERT_EQ(Make(pdb::kSongDatabase, "Mixed", {"C", "B", "A", "C", "d"}), 0) << host_.Describe();
    Bytes pdb = Read(home_ / "Mixed/Mixed.pdb");
    std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
    ASSERT_TRUE(file);
    std::vector<std::string> names;
    for (const pdb::PdbRecord& r : file->records) {
        // A record that does not parse counts as an empty name, so the comparison below fails
        // instead of an empty optional being read.
        names.push_back(pdb::ParseMidiRecord(&pdb[r.entry.offset], r.size)
                            .value_or(pdb::MidiRecordView{})
                            .name);
    }
    // The list gives C, A and D: B is missing, the second C is dropped, and "d" matches without
    // regard to case but the record is named after the file. The rest follow in byte order, where
    // 'Z' (0x5A) comes before 'e' (0x65).
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "D", "Zed", "e"}));
}

TEST_F(MakePdbTest, NamesAreWrittenInTheHandheldsCharacterSet) {
    MakeBook("Café");
    AddSong("Café", "Señor.mid", Pattern(10));
    AddSong("Café", "日本.mid", Pattern(10));
    AddSong("Café", "A-very-long-song-name.mid", Pattern(10));  // copied in from outside
    AddSong("Café", "two.dots.mid", Pattern(10));
    // With an empty list, all four songs are taken as files the list does not know.
    ASSERT_EQ(Make(pdb::kSongDatabase, "Café", {}), 0) << host_.Describe();
    Bytes pdb = Read(home_ / "Café/Café.pdb");
    // The é is two bytes in UTF-8 but the single byte E9 here, and the rest of the 32-byte field
    // has to match as well.
    EXPECT_EQ(ToHex(Bytes(pdb.begin(), pdb.begin() + 32)), ToHex(NameField("Caf\xE9")));
    std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
    ASSERT_TRUE(file);
    std::vector<std::string> names;
    for (const pdb::PdbRecord& r : file->records) {
        std::optional<pdb::MidiRecordView> view =
            pdb::ParseMidiRecord(&pdb[r.entry.offset], r.size);
        ASSERT_TRUE(view);
        // The offset counts the name as converted: "Señor" is 5 bytes in the record, not 6, so its
        // data starts at 12.
        EXPECT_EQ(view->dataOffset, view->name.size() + 7);
        EXPECT_EQ(r.size, view->dataOffset + 10);
        names.push_back(view->name);
    }
    // Files the list lacks come in byte order of their UTF-8 names.
    EXPECT_EQ(names, (std::vector<std::string>{"A-very-long-son", "Se\xF1or", "two", "??"}));
}

TEST_F(MakePdbTest, InvalidTypesAreRefused) {
    MakeBook("X");
    AddSong("X", "A.mid", Pattern(10));
    for (int type : {0, 2}) {
        // The host keeps its messages from one round to the next, so they are cleared for each
        // type to be checked alone.
        host_.ClearBoxes();
        EXPECT_EQ(Make(type, "X", {"A"}), -1);
        EXPECT_EQ(BoxLines(),
                  std::vector<std::string>{"[ERROR] Invalid pdb_type in module 'makepdb'"});
    }
    // The type is refused with no file left behind: the song is still the only thing in the
    // folder.
    EXPECT_EQ(test::ListNames(home_ / "X"), std::vector<std::string>{"A.mid"});
}

TEST_F(MakePdbTest, NoSongsFound) {
    MakeBook("Empty");
    for (int type : {pdb::kSongDatabase, pdb::kBigChunksDatabase}) {
        host_.ClearBoxes();
        // The listed song does not exist and there is no bigchunks folder either; both types end
        // in the same message.
        EXPECT_EQ(Make(type, "Empty", {"Gone"}), -1);
        EXPECT_EQ(BoxLines(), std::vector<std::string>{"[Error] No *.mid files found"});
    }
    // Neither a database nor a bigchunks folder appears.
    EXPECT_EQ(test::ListNames(home_ / "Empty"), std::vector<std::string>{});
}

TEST_F(MakePdbTest, ASongOverTheSizeLimitStopsTheBuild) {
    MakeBook("X");
    AddSong("X", "A.mid", SongOfSize(70000));
    AddSong("X", "B.mid", SongOfSize(2460001));
    // Had the build gone on to this song, its second chunk would have added 1001.mid to the folder
    // checked below.
    AddSong("X", "C.mid", SongOfSize(70000));
    EXPECT_EQ(Make(pdb::kSongDatabase, "X", {"A", "B", "C"}), -1);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{
                              test::BoxLine(ui::AppTitle(),
                                            "MIDI file 'B.mid' \n is over the size limit (2.4 "
                                            "MB).\n\n Please delete it from the Book.")});
    // A was split; C was never reached; the unfinished database is gone.
    EXPECT_EQ(test::ListNames(home_ / "X/bigchunks"), std::vector<std::string>{"1000.mid"});
    EXPECT_FALSE(test::FileExists(home_ / "X/X.pdb"));
}

// A failure: what to set up, the one message, and no database left behind.
struct FailureRow {
    const char* name;
    int type;
    const char* song;  // size "small" or "large"
    // A function rather than a finished hook, because the rows are made when the tests are
    // registered, before the book and temporary folders of a test are known.
    std::function<platform::FaultHook(const std::string& book, const std::string& tmp)> fault;
    std::string box;  // "<tmp>" stands for the folder of temporary files; matched as a prefix
                      // when it ends with "*"
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown by its name and
// not as the raw bytes of the struct.
void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class MakePdbFailureTest : public MakePdbTest, public testing::WithParamInterface<FailureRow> {};

// Fails each `op` on exactly this path, however often it is tried. The lambda holds copies because
// it outlives the call.
platform::FaultHook FailOn(platform::FileOp op, std::string path) {
    return [op, path](platform::FileOp o, const std::string& p) { return o == op && p == path; };
}

// Fails the `nth` operation `op` on paths beginning with `prefix` (1 for the first).
platform::FaultHook FailNth(platform::FileOp op, std::string prefix, int nth) {
    // The count sits behind a shared pointer because copies of a hook have to count together, and
    // because a lambda that captures by value cannot change its own copies.
    auto seen = std::make_shared<int>(0);
    return [=](platform::FileOp o, const std::string& p) {
        // The count is raised last, so only operations of the right kind and prefix are counted;
        // those after the `nth` succeed again.
        return o == op && p.starts_with(prefix) && ++*seen == nth;
    };
}

TEST_P(MakePdbFailureTest, ReportsOnceAndLeavesNothing) {
    const FailureRow& row = GetParam();
    std::string book = home_ / "X";
    MakeBook("X");
    test::MakeDirs(book + "/bigchunks");
    // The conversion to std::string makes this compare the text; two plain character pointers
    // would be compared as addresses.
    AddSong("X", "A.mid", std::string(row.song) == "large" ? SongOfSize(70000) : Pattern(100));
    // Gives the Big Chunks rows a file to pack. It is there before the listing is taken, so it
    // does not count as something left behind.
    AddSong("X", "bigchunks/1000.mid", Pattern(100));
    std::vector<std::string> before = test::ListNames(book);
    int result;
    {
        // The block ends the fault before the checks, so they run with file operations working
        // normally.
        platform::ScopedFault fault(row.fault(book, tmpDir_));
        result = Make(row.type, "X", {"A"});
    }
    EXPECT_EQ(result, -1);
    // Works on a copy, as the row is const. The folder of temporary files is only known now, so
    // its path replaces the 5 characters of "<tmp>".
    std::string box = row.box;
    if (std::size_t at = box.find("<tmp>"); at != std::string::npos)
        box.replace(at, 5, tmpDir_);
    // Exactly one message is demanded first, which also makes taking element 0 below valid.
    ASSERT_EQ(host_.Boxes().size(), 1u) << host_.Describe();
    std::string shown = BoxLines()[0];
    // The end of a temporary file's name cannot be known beforehand, so such a row gives only the
    // beginning; the star itself is cut off before comparing.
    if (box.ends_with("*")) {
        EXPECT_TRUE(shown.starts_with(box.substr(0, box.size() - 1))) << shown;
    } else {
        EXPECT_EQ(shown, box);
    }
    EXPECT_EQ(test::ListNames(book), before) << test::DescribeTree(book);
}

// The last argument names each test after its row, so the row names have to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, MakePdbFailureTest,
    testing::Values(FailureRow{"database_not_created", pdb::kSongDatabase, "small",
                               [](const std::string& book, const std::string&) {
                                   return FailOn(platform::FileOp::Open, book + "/X.pdb");
                               },
                               "[ERROR] Unable to open output file 'X.pdb' in module 'makepdb'"},
                    FailureRow{"song_not_opened", pdb::kSongDatabase, "small",
                               [](const std::string& book, const std::string&) {
                                   return FailOn(platform::FileOp::Open, book + "/A.mid");
                               },
                               "[ERROR] Unable to open file 'A.mid' in module 'makepdb'"},
                    FailureRow{"song_gone_for_the_splitter", pdb::kSongDatabase, "large",
                               [](const std::string& book, const std::string&) {
                                   // The builder opens it to learn its size; the splitter's
                                   // open fails.
                                   return FailNth(platform::FileOp::Open, book + "/A.mid", 2);
                               },
                               "[ERROR] Input file to module 'BIG' does not exist"},
                    FailureRow{"chunk_folder_not_entered", pdb::kSongDatabase, "large",
                               [](const std::string& book, const std::string&) {
                                   // The folder does exist, as the test made it; the splitter
                                   // reports a refused change into it in the same words as a
                                   // missing one.
                                   return FailOn(platform::FileOp::ChangeDir, book + "/bigchunks");
                               },
                               "[ERROR] Output directory to module 'BIG' doesn't exist"},
                    FailureRow{"first_chunk_not_reopened", pdb::kSongDatabase, "large",
                               [](const std::string&, const std::string& tmp) {
                                   // The second open below the temporary folder is the one that
                                   // reads the first chunk back; the first, which creates it, is
                                   // left to succeed.
                                   return FailNth(platform::FileOp::Open, tmp + "/", 2);
                               },
                               "[ERROR] Unable to open temp file '<tmp>/sorvanetmp*"},
                    FailureRow{"first_chunk_not_created", pdb::kSongDatabase, "large",
                               [](const std::string&, const std::string& tmp) {
                                   return FailNth(platform::FileOp::Open, tmp + "/", 1);
                               },
                               "[ERROR] Unable to open output file '<tmp>/sorvanetmp*"},
                    FailureRow{"chunk_file_not_opened", pdb::kBigChunksDatabase, "small",
                               [](const std::string& book, const std::string&) {
                                   return FailOn(platform::FileOp::Open,
                                                 book + "/bigchunks/1000.mid");
                               },
                               "[ERROR] Unable to open file '1000.mid' in module 'makepdb'"},
                    FailureRow{"folder_not_entered_finds_nothing", pdb::kSongDatabase, "small",
                               [](const std::string& book, const std::string&) {
                                   // A book folder that cannot be entered yields no songs, so it
                                   // ends like an empty one instead of with a message of its own.
                                   return FailOn(platform::FileOp::ChangeDir, book);
                               },
                               "[Error] No *.mid files found"}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// A full disk: the database file and a chunk file are links to /dev/full, where every write
// fails once the stream's buffer is flushed.
TEST_F(MakePdbTest, AFullDiskIsAFailure) {
    if (!platform::Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    MakeBook("X");
    AddSong("X", "A.mid", Pattern(50000));
    ASSERT_EQ(::symlink("/dev/full", (home_ / "X/X.pdb").c_str()), 0);
    EXPECT_EQ(Make(pdb::kSongDatabase, "X", {"A"}), -1);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{
                              "[ERROR] Unable to write output file 'X.pdb' in module 'makepdb'"});
    // The failed database is removed by its name, which takes away the link and not the device it
    // leads to.
    EXPECT_EQ(test::ListNames(home_ / "X"), std::vector<std::string>{"A.mid"});

    host_.ClearBoxes();
    // Replaces A.mid with a song large enough to be split. X.pdb is no longer a link, so this time
    // the failure comes from the chunk file.
    AddSong("X", "A.mid", SongOfSize(150000));
    test::MakeDirs(home_ / "X/bigchunks");
    // Chunk files are numbered from 1000, so the first one written goes through this link even
    // though the name is already taken.
    ASSERT_EQ(::symlink("/dev/full", (home_ / "X/bigchunks/1000.mid").c_str()), 0);
    EXPECT_EQ(Make(pdb::kSongDatabase, "X", {"A"}), -1);
    EXPECT_EQ(BoxLines(),
              std::vector<std::string>{"[ERROR] Unable to write output file '" +
                                       (home_ / "X/bigchunks/1000.mid") + "' in module 'big'"});
    EXPECT_EQ(test::ListNames(home_ / "X/bigchunks"), std::vector<std::string>{});
}

// Only a song to be split needs a temporary file; one that fits a record is copied as it is.
TEST_F(MakePdbTest, NoTemporaryNameStopsTheBuildOfASongToBeSplit) {
    MakeBook("X");
    AddSong("X", "A.mid", Pattern(100));
    // A folder whose path leaves no room for a temporary name within 260 characters.
    std::string deep = home_.Songs() + "/deep";
    // Adds folders of at most 40 letters until the path has 255 or 256 characters; from 250 it
    // adds a slash and 5 letters. With "/sorvanetmp" alone taking 11 more, no temporary name fits
    // into 260.
    while (deep.size() < 255)
        deep += "/" + std::string(std::min<std::size_t>(40, 255 - deep.size()), 'd');
    test::MakeDirs(deep);
    env_.Set("TMP", deep);
    int small = Make(pdb::kSongDatabase, "X", {"A"});
    // Takes away the first build's database, so that the check at the end speaks for the second
    // build alone.
    ASSERT_TRUE(platform::DeleteFile(home_ / "X/X.pdb"));
    // A song left in the folder would be built even though the second list does not name it.
    ASSERT_TRUE(platform::DeleteFile(home_ / "X/A.mid"));
    AddSong("X", "B.mid", SongOfSize(70000));
    int large = Make(pdb::kSongDatabase, "X", {"B"});
    // The results are kept in variables so that TMP can be put back before they are checked.
    env_.Set("TMP", tmpDir_);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(large, -1);
    EXPECT_EQ(BoxLines(),
              std::vector<std::string>{"[ERROR] Failed to create temp files in module 'makepdb'"});
    EXPECT_FALSE(test::FileExists(home_ / "X/X.pdb"));
}

TEST_F(MakePdbTest, ADatabaseNameLongerThanTheFieldIsRefused) {
    const std::string book = "A Book Folder Made Elsewhere 31";  // 31 bytes fit
    MakeBook(book);
    AddSong(book, "A.mid", Pattern(10));
    ASSERT_EQ(Make(pdb::kSongDatabase, book, {"A"}), 0) << host_.Describe();
    // 31 bytes of name fill positions 0 to 30 of the 32-byte field, so its last byte has to be 0.
    EXPECT_EQ(Read(home_ / (book + "/" + book + ".pdb"))[31], 0) << "the name keeps its NUL";

    // The é takes two bytes in UTF-8 and one in the database, which gives 32 and leaves no room
    // for the NUL. The message shows the name as the folder has it.
    const std::string longer = book + "é";  // 32 bytes in the handheld's character set
    MakeBook(longer);
    AddSong(longer, "A.mid", Pattern(10));
    EXPECT_EQ(Make(pdb::kSongDatabase, longer, {"A"}), -1);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{"[ERROR] The database name '" + longer +
                                                   "' is longer than 31 characters in module "
                                                   "'makepdb'"});
    EXPECT_EQ(test::ListNames(home_ / longer), std::vector<std::string>{"A.mid"});
}

// The working directory is the folder the user browses; the build does not need it.
TEST_F(MakePdbTest, AWorkingDirectoryThatIsGoneDoesNotMatter) {
    MakeBook("X");
    AddSong("X", "A.mid", Pattern(10));
    AddSong("X", "B.mid", SongOfSize(70000));
    std::string gone = home_.Songs() + "/gone";
    test::MakeDirs(gone);
    ASSERT_TRUE(platform::SetWorkingDir(gone));
    // A process may stay in a folder that has been removed; from then on relative paths lead
    // nowhere, so a build that relied on them would fail.
    ASSERT_TRUE(platform::RemoveDir(gone));
    int songs = pdb::MakePdb(pdb::kSongDatabase, Places("X"), {"A", "B"});
    // Packs the chunk that splitting B has just written, so it has to follow the song build.
    int chunks = pdb::MakePdb(pdb::kBigChunksDatabase, Places("X"), {});
    // Returns to a folder that exists before anything is checked.
    ASSERT_TRUE(platform::SetWorkingDir(scratchCwd_));
    EXPECT_EQ(songs, 0);
    EXPECT_EQ(chunks, 0);
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    EXPECT_EQ(test::ListNames(home_ / "X/bigchunks"), std::vector<std::string>{"1000.mid"});
}

TEST_F(MakePdbTest, EmptyBigChunksDatabaseIs88Bytes) {
    MakeBook("Jazz");
    std::string path = home_ / "Jazz/Jazz      data.pdb";
    // The file is written without Make, so the clock readings that Database compares with are
    // taken here.
    before_ = pdb::PalmTimeNow();
    ASSERT_TRUE(pdb::WriteEmptyBigChunksPdb(path, workspace::BigChunksDatabaseName("Jazz")));
    after_ = pdb::PalmTimeNow();
    std::uint32_t date = 0;
    Bytes pdb = Database(path, date);
    // One entry pointing at itself: offset 78, attributes 0x40, unique id 0x51 0x52 0x00; then
    // the two bytes a reader takes for the record list's padding.
    Bytes expected =
        Cat({HeaderBytes("Jazz      data", date, 1), midi_test::Hex("0000004E 40 515200 0000")});
    EXPECT_EQ(ToHex(pdb), ToHex(expected));

    // From here on, opening this one path fails. The path of the next call is not affected, so
    // that call fails because of its name: 32 letters leave no room for the NUL.
    platform::ScopedFault fault(FailOn(platform::FileOp::Open, path));
    EXPECT_FALSE(pdb::WriteEmptyBigChunksPdb(path, "Jazz      data"));
    EXPECT_FALSE(pdb::WriteEmptyBigChunksPdb(home_ / "Jazz/long.pdb", std::string(32, 'n')));
    EXPECT_FALSE(test::FileExists(home_ / "Jazz/long.pdb"));
}

TEST(RecordNameTest, UpToTheFirstDotInTheHandheldsCharacterSetAtMost15Bytes) {
    EXPECT_EQ(pdb::RecordNameBytes("Jazz.mid"), "Jazz");
    EXPECT_EQ(pdb::RecordNameBytes("1003.mid"), "1003");
    EXPECT_EQ(pdb::RecordNameBytes("a.b.mid"), "a");
    EXPECT_EQ(pdb::RecordNameBytes("Señor.mid"), "Se\xF1or");
    // The euro sign is three bytes in UTF-8 and the single byte 0x80 here. The escape ends before
    // the 'u' because that is no hex digit; a letter from a to f would be read as part of it.
    EXPECT_EQ(pdb::RecordNameBytes("€uro.mid"), "\x80uro");
    // Sixteen letters are 32 bytes in UTF-8 but 16 once converted. Fifteen remain, so the limit
    // counts converted bytes; counted in UTF-8 it would leave only seven letters.
    EXPECT_EQ(pdb::RecordNameBytes("ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ.mid"), std::string(15, '\xC5'));
}

}  // namespace
}  // namespace pdb_test
