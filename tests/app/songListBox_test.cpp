// The song list: byte order, titles, the size text and the horizontal extent.
#include <gtest/gtest.h>

#include <filesystem>

#include "main_window_fixture.h"
#include "platform/fault.h"
#include "resources/resource.h"

namespace {

using Names = std::vector<std::string>;

class SongListTest : public test::MainWindowTest {
  protected:
    // Everything is on disk before the window opens, as its start-up fills the list and adds up
    // the size. A test that needs more Books must make them before calling this.
    void OpenOnRock(const std::vector<std::pair<std::string, std::string>>& files) {
        MakeBook("Rock", files);
        PutSetting("Current Book Name", "Rock");
        OpenWindow();
    }
};

// Byte order puts digits first, then capitals, then small letters, then anything beyond ASCII, so
// "Zed" comes before "a". The ending matches in any letter case and only the last one is cut off.
TEST_F(SongListTest, ByteOrderAndTitles) {
    test::MakeDirs(home_ / "Rock/sub.mid");  // a folder that matches is listed too
    // The literal with accents is split because a hex escape takes every hex digit that follows:
    // "\xAFc" would be read as one escape, and the same goes for the "d".
    OpenOnRock({
        {"b.mid", std::string(10, 'x')},
        {"B.mid", std::string(20, 'x')},
        {"a.mid", ""},
        {"x.y.mid", std::string(3, 'x')},  // listed as x.y
        {"LOUD.MID", std::string(4, 'x')},
        {"Zed.Mid", ""},
        {"10.mid", ""},
        {"\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB6"
         "d\xC3\xA9.mid",
         ""},  // Ünïcödé: 7 characters
        {"readme.txt", std::string(1000, 'x')},
        {"notes.midi", std::string(1000, 'x')},
        {".partial.mid", std::string(1000, 'x')},  // hidden: no song, no bytes
        {".mid", std::string(1000, 'x')},
    });
    EXPECT_EQ(Songs(), (Names{"10", "B", "LOUD", "Zed", "a", "b", "sub", "x.y",
                              "\xC3\x9Cn\xC3\xAF"
                              "c\xC3\xB6"
                              "d\xC3\xA9"}));
    // 10 + 20 + 3 + 4 = 37: the listed songs alone count, and the folder "sub.mid" adds nothing.
    EXPECT_EQ(Dlg().m_nBookBytes, 37);
    // The longest title has 7 characters but 11 bytes in UTF-8. 7 * 5 = 35, so the width goes by
    // characters; bytes would give 55.
    EXPECT_EQ(Dlg().m_songList.HorizontalExtent(), 35);  // 5 pixels per character
}

struct SizeRow {
    const char* name;
    std::vector<std::size_t> sizes;
    const char* text;
};
void PrintTo(const SizeRow& row, std::ostream* os) {
    *os << row.name;
}

const SizeRow kSizeRows[] = {
    {"empty_book", {}, "  0.00 kbytes"},
    {"one_and_a_half", {1536}, "  1.50 kbytes"},
    {"summed", {1000, 536}, "  1.50 kbytes"},
    {"one_byte", {1}, "  0.00 kbytes"},
    {"rounded", {1019}, "  1.00 kbytes"},
    {"a_thousand_kbytes_widen_the_field", {1024000}, "1000.00 kbytes"},
};

class SizeTextTest : public SongListTest, public ::testing::WithParamInterface<SizeRow> {};

// The file names are numbered so that the files of one row don't overwrite each other.
TEST_P(SizeTextTest, ShowsKbytes) {
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < GetParam().sizes.size(); ++i)
        files.push_back(
            {"song" + std::to_string(i) + ".mid", std::string(GetParam().sizes[i], 'x')});
    OpenOnRock(files);
    EXPECT_EQ(SizeText(), GetParam().text);
    EXPECT_EQ(Dlg().m_strBookSize, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, SizeTextTest, ::testing::ValuesIn(kSizeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The total is a 32-bit count, as the size field is: it wraps, and never overflows.
TEST_F(SongListTest, HugeBooksWrapTheByteCount) {
    MakeBook("Rock");
    for (const char* name : {"big1.mid", "big2.mid"}) {
        test::WriteFile(home_ / ("Rock/" + std::string(name)), "");
        // Each file is 1,610,612,736 bytes long. Two make 3,221,225,472, past the largest signed
        // 32-bit value of 2,147,483,647.
        std::filesystem::resize_file(home_ / ("Rock/" + std::string(name)), 0x60000000);  // sparse
    }
    PutSetting("Current Book Name", "Rock");
    OpenWindow();
    // As a signed number this is -1,073,741,824, so the byte count can be negative for a very
    // large Book.
    EXPECT_EQ(Dlg().m_nBookBytes, static_cast<std::int32_t>(0xC0000000u));
    EXPECT_EQ(Songs(), (Names{"big1", "big2"}));
}

// The result is the index where the name went. From B, a: the new "a" goes in at 1, ahead of the
// old one, "A" at 0 and "C" at 2, which leaves A, B, C, a, a. "zz" then follows at 5.
TEST_F(SongListTest, InsertSortedPutsANewNameBeforeItsEqual) {
    OpenOnRock({{"B.mid", ""}, {"a.mid", ""}});
    CSongListBox& songs = Dlg().m_songList;
    EXPECT_EQ(songs.InsertSorted("a"), 1);
    EXPECT_EQ(songs.InsertSorted("A"), 0);
    EXPECT_EQ(songs.InsertSorted("C"), 2);
    EXPECT_EQ(songs.InsertSorted("zz"), 5);
    EXPECT_EQ(songs.InsertSorted("\xC3\xA9"), 6);  // bytes above 0x7F come last
    EXPECT_EQ(Songs(), (Names{"A", "B", "C", "a", "a", "zz", "\xC3\xA9"}));
    songs.Clear();
    EXPECT_EQ(songs.InsertSorted("only"), 0);
}

// Spaces and inner dots stay in the title. The 200 characters of the longest one give 200 * 5 =
// 1000 pixels.
TEST_F(SongListTest, OddNamesAreListed) {
    const std::string longTitle(200, 'L');
    OpenOnRock({
        {"my song.mid", ""},
        {"a.b.c.mid", ""},
        {longTitle + ".mid", ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC.mid", ""},
    });
    EXPECT_EQ(Songs(), (Names{longTitle, "a.b.c", "my song", "\xE6\x97\xA5\xE6\x9C\xAC"}));
    EXPECT_EQ(Dlg().m_songList.HorizontalExtent(), 1000);
}

TEST_F(SongListTest, BookFolderThatCannotBeListedShowsNothing) {
    MakeBook("Rock", {{"a.mid", "1234"}});
    PutSetting("Current Book Name", "Rock");
    const std::string rock = home_ / "Rock";
    // In place before the window opens, so the very first reading of the Book fails. It must end
    // as an empty list and a zero size, not as a message.
    platform::ScopedFault fault([rock](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::List && path == rock;
    });
    OpenWindow();
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    EXPECT_TRUE(host_.Boxes().empty());
}

// The setting is read from the file while the window is still open, so it was saved by the choice
// itself and not on leaving.
TEST_F(SongListTest, ChoosingABookShowsItsSongsAndSavesItAtOnce) {
    MakeBook("Jazz", {{"blue.mid", std::string(2048, 'x')}});
    OpenOnRock({{"loud.mid", ""}});
    test::SelectInCombo(Dlg(), IDC_BOOKCOMBO, 0);  // "Jazz"
    EXPECT_EQ(Dlg().m_strCurrentBook, "Jazz");
    EXPECT_EQ(Songs(), Names{"blue"});
    EXPECT_EQ(SizeText(), "  2.00 kbytes");
    EXPECT_EQ(Setting("Current Book Name"), "Jazz");
}

}  // namespace
