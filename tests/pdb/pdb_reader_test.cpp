// Reading databases back: bad headers each with their exact error, a database cut at every
// length, and the account the inspect command prints.
#include "pdb/pdb_reader.h"

#include <gtest/gtest.h>

#include <ostream>

#include "pdb/big.h"
#include "pdb/chunk_list_event.h"
#include "pdb/pdb_bytes.h"
#include "pdb/pdb_describe.h"
#include "pdb/song_builder.h"

namespace pdb_test {
namespace {

using midi_test::Ascii;
using midi_test::Be32;
using midi_test::Cat;
using midi_test::Hex;

// 2023-11-14 22:13:20 UTC on the handheld's clock.
constexpr std::uint32_t kDate = 1700000000u + 2082844800u;

// A song database of two records: a whole song and the first chunk of a split one.
Bytes TwoRecordDatabase() {
    Bytes blue = SongOfSize(40);
    // The first of 3 chunks of song 1002. The two others are numbered on from 1000, so the list
    // reads 1000 1001. The event takes 16 bytes, which makes the chunk 14 + 8 + 1 + 16 + 4 + 4 =
    // 47 bytes.
    Bytes chunk = Cat({Hex("4D546864 00000006 0000 0001 0060 4D54726B 00000020 00"),
                       pdb::BuildChunkListEvent(3, 1002, 1000), Hex("00 90 3C 64 00 FF 2F 00")});
    // The header's 78 bytes and two entries of 8 put the first record at 94. A record header is 6
    // bytes, the name and its NUL, so 11 for "Blue", and the second record starts at 94 + 11 + 40
    // = 145. The tests below spell these offsets out, so a change here must be carried over to
    // them.
    std::uint32_t first = 78 + 16;
    std::uint32_t second = first + 11 + static_cast<std::uint32_t>(blue.size());
    return Cat({HeaderBytes("Jazz", kDate, 2), EntryBytes(first, 0), EntryBytes(second, 1),
                RecordHeaderBytes("Blue"), blue, RecordHeaderBytes("Long"), chunk});
}

struct BadRow {
    const char* name;
    Bytes bytes;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadRow's namespace. A
// failure then shows the row's name, not a dump of its bytes.
void PrintTo(const BadRow& row, std::ostream* os) {
    *os << row.name;
}

class BadDatabaseTest : public testing::TestWithParam<BadRow> {};

TEST_P(BadDatabaseTest, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(pdb::ParsePdb(GetParam().bytes.data(), GetParam().bytes.size(), &error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(pdb::LooksLikePdb(GetParam().bytes.data(), GetParam().bytes.size()));
}

// Overwrites the start of its own copy, so the length stays the same and `field` must not be
// longer than `pdb`. Thirty-two letters fill the whole name field and leave no room for a NUL.
Bytes WithNameField(Bytes pdb, const Bytes& field) {
    std::copy(field.begin(), field.end(), pdb.begin());
    return pdb;
}

// A list ends at 78 plus 8 bytes an entry: a count of 3 needs 102 bytes where one entry gives 86,
// and a count of 2 ends at 94. Offsets 100 and 99 lie past that list and inside the 114-byte file,
// so only their order is at fault. The row names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Headers, BadDatabaseTest,
    testing::Values(
        BadRow{"empty", {}, "shorter than a database header (0 of 78 bytes)"},
        BadRow{"one_byte_short", Bytes(77, 0), "shorter than a database header (77 of 78 bytes)"},
        BadRow{"name_without_nul", WithNameField(HeaderBytes("", kDate, 0), Bytes(32, 'A')),
               "the database name has no NUL"},
        BadRow{"record_list_past_the_end", Cat({HeaderBytes("X", kDate, 3), EntryBytes(86, 0)}),
               "the record list of 3 entries ends at 102, past the end of the file (86 bytes)"},
        BadRow{"record_past_the_end", Cat({HeaderBytes("X", kDate, 1), EntryBytes(87, 0)}),
               "record 0 starts at 87, past the end of the file"},
        BadRow{
            "records_out_of_order",
            Cat({HeaderBytes("X", kDate, 2), EntryBytes(100, 0), EntryBytes(99, 1), Bytes(20, 0)}),
            "record 1 starts before record 0"},
        // A database left by a build killed before it wrote its record list.
        BadRow{"records_inside_the_header",
               Cat({HeaderBytes("X", kDate, 2), EntryBytes(0, 0), EntryBytes(0, 1), Bytes(20, 0)}),
               "record 0 starts at 0, inside the database header (78 bytes)"},
        BadRow{
            "record_inside_the_record_list",
            Cat({HeaderBytes("X", kDate, 2), EntryBytes(86, 0), EntryBytes(100, 1), Bytes(20, 0)}),
            "record 0 starts at 86, inside the record list (which ends at 94)"},
        BadRow{
            "records_that_overlap",
            Cat({HeaderBytes("X", kDate, 2), EntryBytes(94, 0), EntryBytes(94, 1), Bytes(20, 0)}),
            "record 1 starts where record 0 does: the two overlap"}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

// The full database is 145 + 11 + 47 = 203 bytes. A cut ends in the header or list, before record
// 1, or inside record 1; only the last kind may be read, with a shorter last record.
TEST(PdbReaderTest, ACutDatabaseIsRefusedOrReadWithinItsBytes) {
    Bytes full = TwoRecordDatabase();
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // A copy of exactly `cut` bytes, so that the sanitizers see any read past it.
        std::vector<unsigned char> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        std::string error;
        std::optional<pdb::PdbFile> file = pdb::ParsePdb(bytes.data(), bytes.size(), &error);
        // Described within its bytes, as the sanitizers see.
        if (file) {
            EXPECT_FALSE(pdb::DescribePdb(*file, bytes.data()).empty());
        }
        if (cut < 78 + 16) {
            EXPECT_FALSE(file);
            continue;
        }
        // From 94 bytes on the list is whole and record 0 starts within the file, so record 1 is
        // the only one left to complain about.
        if (!file) {
            EXPECT_EQ(error, "record 1 starts at 145, past the end of the file");
            continue;
        }
        std::size_t end = 0;
        // Keeps the end of the last record, whose size runs to the end of the file as no later
        // record bounds it: at a cut of 150 it is 145 + 5.
        for (const pdb::PdbRecord& r : file->records) end = r.entry.offset + r.size;
        EXPECT_EQ(end, cut);
    }
}

TEST(PdbReaderTest, SongRecordHeaders) {
    // The record is a 4-byte signature, the data offset (08), a zero byte, then the name and its
    // NUL: 4 + 1 + 1 + 2 = 8, so the data is the single byte FF.
    EXPECT_EQ(pdb::ParseMidiRecord(Hex("504D7263 08 00 41 00 FF").data(), 9)->name, "A");
    EXPECT_EQ(pdb::ParseMidiRecord(Hex("504D7263 08 00 41 00 FF").data(), 9)->dataOffset, 8u);
    // Each refused record departs from the good one in one respect: here the signature's last byte
    // is 64, not 63.
    EXPECT_FALSE(pdb::ParseMidiRecord(Hex("504D7264 08 00 41 00").data(), 8)) << "signature";
    EXPECT_FALSE(pdb::ParseMidiRecord(Hex("504D7263 09 00 41 00").data(), 8)) << "offset past end";
    EXPECT_FALSE(pdb::ParseMidiRecord(Hex("504D7263 08 00 41 42").data(), 8)) << "no NUL";
    EXPECT_FALSE(pdb::ParseMidiRecord(Hex("504D7263 06 00").data(), 6)) << "too short";
}

TEST(PdbDescribeTest, HeaderRecordsAndChunkList) {
    Bytes pdb = TwoRecordDatabase();
    std::string error;
    const std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), &error);
    ASSERT_TRUE(file) << error;
    // A record's size counts its own header: 11 + 40 = 51 and 11 + 47 = 58.
    EXPECT_EQ(pdb::DescribePdb(*file, pdb.data()),
              "name:              \"Jazz\"\n"
              "attributes:        0x0008 (backup)\n"
              "version:           1\n"
              "created:           2023-11-14 22:13:20 UTC\n"
              "modified:          2023-11-14 22:13:20 UTC\n"
              "last backup:       never\n"
              "modification no.:  0\n"
              "app info offset:   0\n"
              "sort info offset:  0\n"
              "type:              \"smfr\"\n"
              "creator:           \"QRZ7\"\n"
              "unique id seed:    0\n"
              "next record list:  0\n"
              "records:           2\n"
              "record 0: offset 94, attributes 0x40, unique id 0, name \"Blue\", size 51 "
              "(MIDI 40 bytes)\n"
              "record 1: offset 145, attributes 0x40, unique id 1, name \"Long\", size 58 "
              "(MIDI 47 bytes)\n"
              "  chunk list: song id 1002, further chunks 1000 1001\n");
    EXPECT_TRUE(pdb::LooksLikePdb(pdb.data(), pdb.size()));
    // 200 bytes are more than a database header needs, so the song is not turned down for its
    // length.
    EXPECT_FALSE(pdb::LooksLikePdb(SongOfSize(200).data(), 200));
}

TEST(PdbDescribeTest, TheOneRecordBigChunksDatabaseAndHandheldCharacters) {
    // The only entry gives offset 78, its own position, so the record is the entry itself: 86 - 78
    // = 8 bytes. With two entries, an offset inside the list is refused above. The id bytes 515200
    // read as 5329408, and the name's single bytes E9 and 80 must come out as UTF-8 é and €.
    Bytes pdb = Cat({HeaderBytes("Caf\xE9 \x80      data", kDate, 1), Hex("0000004E 40 515200")});
    const std::optional<pdb::PdbFile> file = pdb::ParsePdb(pdb.data(), pdb.size(), nullptr);
    ASSERT_TRUE(file);
    const std::string text = pdb::DescribePdb(*file, pdb.data());
    EXPECT_TRUE(text.starts_with("name:              \"Café €      data\"\n")) << text;
    EXPECT_TRUE(
        text.ends_with("record 0: offset 78, attributes 0x40, unique id 5329408, size 8 "
                       "(not a song record)\n"))
        << text;
}

}  // namespace
}  // namespace pdb_test
