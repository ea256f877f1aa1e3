// Our databases read by Debian's Palm::PDB (package libpalm-pdb-perl), a reader nobody here
// wrote: a one-song Book, and a Book with a split song in both of its databases. Skipped when
// perl or the module is missing.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pdb/big.h"
#include "pdb/build_book.h"
#include "pdb/chunk_list_event.h"
#include "pdb/pdb_fixture.h"
#include "pdb/pdb_format.h"
#include "pdb/song_builder.h"

namespace pdb_test {
namespace {

using midi_test::Be32;
using midi_test::Cat;

// Two lower-case digits for each byte, high half first, so 0xE9 gives "e9"; the dump is compared
// as text, so the case of the digits counts.
std::string Hex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// The exit status is dropped and a pipe that cannot be opened gives an empty string, so a failure
// shows only in the text the caller compares.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The newline that ends the text adds no empty last line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class IndependentReaderTest : public PdbFixture {
  protected:
    void SetUp() override {
        // The one-statement program exits with 0 only when perl starts and loads both modules; the
        // skip returns before the base fixture sets anything up.
        if (std::system("perl -MPalm::PDB -MPalm::Raw -e 1 >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Palm::PDB (libpalm-pdb-perl) is not installed";
        }
        PdbFixture::SetUp();
    }

    std::vector<std::string> Dump(const std::string& path) {
        std::string script = std::string(SORVANE_SOURCE_DIR) + "/tests/pdb/palm_pdb_dump.pl";
        // Standard error joins the output, so a Perl error turns up as a mismatch in the lines.
        // The quotes keep the run of spaces in "Jazz      data.pdb" inside one argument.
        return Lines(RunCommand("perl '" + script + "' '" + path + "' 2>&1"));
    }

    // The header lines Palm::PDB gives for one of our databases.
    std::vector<std::string> HeaderLines(const std::string& name, const Bytes& pdb,
                                         std::size_t records) {
        // The date comes from the file itself, so no clock is involved; expecting it for both
        // times also requires the stored modification date to equal the creation date.
        std::string unixDate = std::to_string(pdb::FromPalmTime(StoredDateOf(pdb)));
        return {"name=" + name,      "backup=1",          "version=1",
                "ctime=" + unixDate, "mtime=" + unixDate, "modnum=0",
                "type=smfr",         "creator=QRZ7",      "records=" + std::to_string(records)};
    }

    // The creation date follows the 32-byte name, two bytes of attributes and two of version: 32 +
    // 2 + 2 = 36.
    static std::uint32_t StoredDateOf(const Bytes& pdb) { return Be32At(pdb, 36); }
};

std::string RecordLine(int index, std::size_t offset, const std::string& name,
                       const std::string& midiHex) {
    // The MIDI data starts after the 4-byte signature, two more bytes, the name and its NUL: at 8
    // for "A", at 11 for "Blue".
    return "record " + std::to_string(index) + " offset=" + std::to_string(offset) +
           " id=" + std::to_string(index) +
           " dirty=1 category=0 sig=PMrc dataoffset=" + std::to_string(name.size() + 7) +
           " name=" + Hex(Bytes(name.begin(), name.end())) + " midi=" + midiHex;
}

TEST_F(IndependentReaderTest, OneSongBook) {
    MakeBook("X");
    Bytes song = SongOfSize(1000);
    AddSong("X", "A.mid", song);
    ASSERT_EQ(pdb::BuildBookDatabases(Places("X"), {"A"}), pdb::BuildResult::Built) << host_.Describe();
    Bytes pdb = Read(home_ / "X/X.pdb");
    std::vector<std::string> expected = HeaderLines("X", pdb, 1);
    expected.push_back(RecordLine(0, 86, "A", Hex(song)));
    EXPECT_EQ(Dump(home_ / "X/X.pdb"), expected);
}

TEST_F(IndependentReaderTest, BookWithASplitSong) {
    MakeBook("Jazz");
    Bytes small = SongOfSize(500);
    Bytes large = SongOfSize(130000);  // three chunks
    AddSong("Jazz", "Blue.mid", small);
    AddSong("Jazz", "Long.mid", large);
    ASSERT_EQ(pdb::BuildBookDatabases(Places("Jazz"), {"Blue", "Long"}), pdb::BuildResult::Built)
        << host_.Describe();

    // The song database: Blue whole, then Long's first chunk, which opens with the song's
    // header, the longer track length and the chunk-list event.
    Bytes songs = Read(home_ / "Jazz/Jazz.pdb");
    std::vector<std::string> dump = Dump(home_ / "Jazz/Jazz.pdb");
    std::vector<std::string> expected = HeaderLines("Jazz", songs, 2);
    std::size_t first = 78 + 16;
    // With "Blue" and its NUL taking 5 bytes, this is 94 + 6 + 5 + 500 = 605.
    std::size_t second = first + 6 + 5 + small.size();
    expected.push_back(RecordLine(0, first, "Blue", Hex(small)));
    // The last record is compared only by its beginning, hence one line more than expected;
    // stopping here also keeps dump.end() - 1 valid below.
    ASSERT_EQ(dump.size(), expected.size() + 1) << (dump.empty() ? "" : dump[0]);
    EXPECT_EQ(std::vector<std::string>(dump.begin(), dump.end() - 1), expected);
    // The first 18 bytes are the 14-byte header chunk and "MTrk". The track length at 18 grows by
    // 48, and the 0x00 is the delta time before the event.
    Bytes chunkStart = Cat({Bytes(large.begin(), large.begin() + 18),
                            Be32(Be32At(large, 18) + 3 * 16),
                            {0x00},
                            pdb::BuildChunkListEvent(3, 1002, 1000)});
    EXPECT_TRUE(dump.back().starts_with(RecordLine(1, second, "Long", Hex(chunkStart))))
        << dump.back().substr(0, 200);

    // The Big Chunks database: one record per chunk file, named by its id.
    Bytes chunks = Read(home_ / "Jazz/Jazz      data.pdb");
    Bytes c1000 = Read(home_ / "Jazz/bigchunks/1000.mid");
    Bytes c1001 = Read(home_ / "Jazz/bigchunks/1001.mid");
    expected = HeaderLines("Jazz      data", chunks, 2);
    expected.push_back(RecordLine(0, 94, "1000", Hex(c1000)));
    expected.push_back(RecordLine(1, 94 + 11 + c1000.size(), "1001", Hex(c1001)));
    EXPECT_EQ(Dump(home_ / "Jazz/Jazz      data.pdb"), expected);
}

}  // namespace
}  // namespace pdb_test
