// The selection rules of the two lists and the Refresh command.
#include <gtest/gtest.h>

#include <filesystem>

#include "main_window_fixture.h"
#include "resources/resource.h"

namespace {

using Names = std::vector<std::string>;

class SelectionTest : public test::MainWindowTest {
  protected:
    // All songs in the Books are empty, so the size text shows only what a test adds later. Books,
    // setting and files are written first because the window reads them as it opens.
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeBook("Rock", {{"a.mid", ""}, {"b.mid", ""}, {"c.mid", ""}});
        MakeBook("Jazz", {{"blue.mid", ""}});
        PutSetting("Current Book Name", "Rock");
        test::WriteFile(home_.Songs() + "/one.mid", "1");
        test::WriteFile(home_.Songs() + "/two.SYX", "2");
        OpenWindow();
    }
    void ExpectButtons(bool add, bool del, bool rename) {
        EXPECT_EQ(test::IsEnabled(Dlg(), IDC_ADD), add);
        EXPECT_EQ(test::IsEnabled(Dlg(), IDC_DELETE), del);
        EXPECT_EQ(test::IsEnabled(Dlg(), IDC_RENAME), rename);
    }
};

struct Step {
    int list;
    // The indices that make up the whole new selection; an empty list clears it.
    std::vector<int> select;
    bool add, del, rename;
    int filesSelected, songsSelected;
};

// The steps build on each other: every row starts from the selection the row before it left. In
// the second row, picking a song must bring the file count from 1 back to 0, and in the fourth,
// picking two files must clear two songs.
TEST_F(SelectionTest, EachListClearsTheOtherAndSetsTheCommands) {
    ASSERT_EQ(AvailableFiles(), (Names{"one.mid", "two.SYX"}));
    ASSERT_EQ(Songs(), (Names{"a", "b", "c"}));
    ExpectButtons(false, false, false);
    const Step steps[] = {
        {IDC_FILELIST, {0}, true, false, false, 1, 0},
        {IDC_SONGLIST, {1}, false, true, true, 0, 1},
        {IDC_SONGLIST, {0, 2}, false, true, false, 0, 2},  // Rename wants exactly one
        {IDC_FILELIST, {0, 1}, true, false, false, 2, 0},
        {IDC_FILELIST, {}, false, false, false, 0, 0},
        {IDC_SONGLIST, {2}, false, true, true, 0, 1},
        {IDC_SONGLIST, {}, false, false, false, 0, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        // Names the row in a failure message, since all rows share the same check lines.
        SCOPED_TRACE("step " + std::to_string(n++));
        test::SelectItems(Dlg(), s.list, s.select);
        ExpectButtons(s.add, s.del, s.rename);
        EXPECT_EQ(Dlg().m_fileList.SelectedCount(), s.filesSelected);
        EXPECT_EQ(Dlg().m_songList.SelectedCount(), s.songsSelected);
    }
}

// The commands keep the state that the last selection gave them. Filling the list anew, by F5 or
// by another Book, doesn't switch Delete and Rename off, so code behind them can't take an enabled
// button as proof of a selected song.
TEST_F(SelectionTest, RefillingTheSongListLeavesTheCommandsAsTheyWere) {
    test::SelectItems(Dlg(), IDC_SONGLIST, {0});
    ExpectButtons(false, true, true);
    Dlg().PressKey(ui::Key::F5);
    ExpectButtons(false, true, true);
    test::SelectInCombo(Dlg(), IDC_BOOKCOMBO, 0);  // "Jazz"
    ExpectButtons(false, true, true);
}

struct RefreshKey {
    const char* name;
    ui::Key key;
    int modifiers;
};

// Each key runs on a fresh window from SelectionTest's SetUp, so both are checked against the same
// starting files.
class RefreshTest : public SelectionTest, public ::testing::WithParamInterface<RefreshKey> {};

// One change is made for each thing that is read again: a song, a Book and a file in the open
// folder. The other songs are empty, so 1024 bytes give exactly 1.00 kbytes. The current Book and
// folder stay selected although new entries join them.
TEST_P(RefreshTest, ReadsSongsFilesAndBooksAgain) {
    test::WriteFile(home_ / "Rock/new.mid", std::string(1024, 'x'));
    test::MakeDirs(home_ / "Pop");
    test::WriteFile(home_.Songs() + "/three.mid", "3");
    EXPECT_TRUE(Dlg().PressKey(GetParam().key, GetParam().modifiers));
    EXPECT_EQ(Songs(), (Names{"a", "b", "c", "new"}));
    EXPECT_EQ(SizeText(), "  1.00 kbytes");
    EXPECT_EQ(Items(IDC_BOOKCOMBO), (Names{"Jazz", "Pop", "Rock"}));
    EXPECT_EQ(SelectedBook(), "Rock");
    EXPECT_EQ(AvailableFiles(), (Names{"one.mid", "three.mid", "two.SYX"}));
    EXPECT_EQ(SelectedFolder(), startDir_);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefreshTest,
                         ::testing::Values(RefreshKey{"F5", ui::Key::F5, 0},
                                           RefreshKey{"CtrlR", ui::Key::R, ui::kCtrl}),
                         [](const auto& info) { return std::string(info.param.name); });

// The new song serves as the probe: had the key refreshed anything, "new" would be in the list.
// PressKey returns false here and true for the two refresh keys.
TEST_F(SelectionTest, RAloneIsNoRefresh) {
    test::WriteFile(home_ / "Rock/new.mid", "");
    EXPECT_FALSE(Dlg().PressKey(ui::Key::R));
    EXPECT_EQ(Songs(), (Names{"a", "b", "c"}));
}

// The current Book's name outlives its folder. The songs and the size fall to nothing, the
// selector finds no match and shows no selection, and the user isn't disturbed by a box.
TEST_F(SelectionTest, RefreshAfterTheCurrentBookWasRemoved) {
    std::filesystem::remove_all(home_ / "Rock");
    Dlg().PressKey(ui::Key::F5);
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    EXPECT_EQ(Dlg().m_strCurrentBook, "Rock");  // kept, though its folder is gone
    EXPECT_EQ(Items(IDC_BOOKCOMBO), Names{"Jazz"});
    EXPECT_EQ(Dlg().m_bookCombo.CurrentSelection(), -1);
    EXPECT_TRUE(host_.Boxes().empty());
}

// The selector is matched by the beginning of the name, so "Rock" finds "Rockabilly" once "Rock"
// itself is gone. The current Book doesn't follow: the selector and m_strCurrentBook differ after
// this, and code must not take one for the other.
TEST_F(SelectionTest, RefreshSelectsABookThatBeginsWithTheCurrentName) {
    std::filesystem::remove_all(home_ / "Rock");
    MakeBook("Rockabilly");
    Dlg().PressKey(ui::Key::F5);
    EXPECT_EQ(SelectedBook(), "Rockabilly");
    EXPECT_EQ(Dlg().m_strCurrentBook, "Rock");
}

// Refresh reads the disk again but keeps the window's own state.
TEST_F(SelectionTest, RefreshKeepsScrollColoursChangedBooksAndReadsNoSetting) {
    Dlg().m_folderTree.UserScrolled(ui::ScrollBar::Horizontal, 3);
    Dlg().m_folderTree.UserScrolled(ui::ScrollBar::Vertical, 4);
    Dlg().MarkBookChanged("Rock", true);
    // Written to the file behind the window's back. "Jazz" is a real Book, so a refresh that read
    // the setting could switch to it; the checks below show that it doesn't.
    PutSetting("Current Book Name", "Jazz");
    Dlg().PressKey(ui::Key::F5);
    EXPECT_EQ(Dlg().m_folderTree.ScrollPos(ui::ScrollBar::Horizontal), 3);
    EXPECT_EQ(Dlg().m_folderTree.ScrollPos(ui::ScrollBar::Vertical), 4);
    EXPECT_EQ(Dlg().m_installButton.FaceColor(), ui::RGB(0, 255, 0));
    EXPECT_EQ(Dlg().ChangedBooks(), Names{"Rock"});
    EXPECT_EQ(Dlg().m_strCurrentBook, "Rock");
    EXPECT_EQ(SelectedBook(), "Rock");
}

}  // namespace
