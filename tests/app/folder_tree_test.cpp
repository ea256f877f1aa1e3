// The folder tree and the available-files list: lazy filling, collapse, hidden "bigchunks",
// the saved folder, and what selecting a folder does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "main_window_fixture.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "resources/resource.h"

namespace {

using Names = std::vector<std::string>;

class FolderTreeTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Built on startDir_, the system's own spelling of the path, so that it compares equal to
        // the paths the tree and the working directory give back.
        music_ = startDir_ + "/Music";
        // "bigchunks" and "BigChunks" side by side need a file system that tells letter case
        // apart; elsewhere both would be one folder.
        for (const char* dir : {"Music/beta", "Music/Alpha/inner", "Music/gamma", "Music/bigchunks",
                                "Music/BigChunks/x"})
            test::MakeDirs(startDir_ + "/" + dir);
        // "c.txt" is there to be left out of the list. The last name has 16 + 4 = 20 characters
        // and sets the list's horizontal extent.
        for (const char* file : {"a.MID", "b.syx", "c.txt", "abcdefghijklmnop.mid"})
            test::WriteFile(music_ + "/" + file, "x");
    }
    CDirTreeCtrl& Tree() { return Dlg().m_folderTree; }
    std::string music_;
};

// InitTree starts over on a tree that OpenWindow has already filled: still one root, now closed
// and with no selection. A single placeholder child means "not read yet", whereas Names{} means no
// children at all.
TEST_F(FolderTreeTest, InitTreeShowsTheRootAloneWithAPlaceholder) {
    OpenWindow();
    EXPECT_EQ(Tree().InitTree(), 1);
    ASSERT_EQ(Tree().Roots().size(), 1u);
    const ui::TreeItem* root = Tree().Roots()[0].get();
    EXPECT_EQ(root->text, "/");
    EXPECT_EQ(ChildTexts(root), Names{""});  // nothing read below the root yet
    EXPECT_FALSE(root->expanded);
    EXPECT_EQ(Tree().SelectedItem(), nullptr);
    EXPECT_EQ(Tree().GetItemPath(root), "/");
}

// Nothing is expanded by hand: opening the window on the saved folder opens each level down to it.
// Byte order would give Alpha, BigChunks, beta, gamma; ignoring case puts "beta" before
// "BigChunks".
TEST_F(FolderTreeTest, ExpandingReadsTheSubfoldersSortedIgnoringCase) {
    PutSetting("Current Folder", music_);
    OpenWindow();
    ui::TreeItem* music = TreeItemOf(music_);
    // TreeItemOf gives nullptr for a path that isn't open, and ChildTexts doesn't check its
    // argument, so the test has to stop here.
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Tree().SelectedItem(), music);
    EXPECT_TRUE(music->expanded);
    // "bigchunks" is the splitter's folder and never shows; "BigChunks" is anybody's.
    EXPECT_EQ(ChildTexts(music), (Names{"Alpha", "beta", "BigChunks", "gamma"}));
    EXPECT_EQ(ChildTexts(TreeItemOf(music_ + "/Alpha")), Names{""});  // has a sub-folder
    EXPECT_EQ(ChildTexts(TreeItemOf(music_ + "/beta")), Names{});     // has none
    EXPECT_EQ(Tree().GetItemPath(TreeItemOf(music_ + "/beta")), music_ + "/beta");
}

// Hidden means a leading dot. The choice affects two things: which children are listed, and
// whether a folder such as "beta", whose one sub-folder is hidden, gets a placeholder.
TEST_F(FolderTreeTest, HiddenFoldersShowOnlyWhenAskedAndTheChoiceIsKept) {
    test::MakeDirs(music_ + "/.cache/deep");
    test::MakeDirs(music_ + "/beta/.git");
    PutSetting("Current Folder", music_);
    OpenWindow();
    ui::TreeItem* music = TreeItemOf(music_);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(ChildTexts(music), (Names{"Alpha", "beta", "BigChunks", "gamma"}));
    EXPECT_EQ(ChildTexts(TreeItemOf(music_ + "/beta")), Names{});  // only a hidden sub-folder

    // The context menu's one entry, checked while hidden folders show.
    ASSERT_EQ(Tree().ContextActions().size(), 1u);
    const ui::TreeView::ContextAction& entry = Tree().ContextActions()[0];
    EXPECT_EQ(entry.text, "Show Hidden Folders");
    EXPECT_FALSE(entry.checked());
    // Switching rebuilds the tree, so the item held in "music" must not be used from here on; the
    // checks below look the folder up by path again.
    Tree().UserContextAction(0);
    EXPECT_TRUE(Tree().ContextActions()[0].checked());
    EXPECT_EQ(Setting("Show Hidden Folders"), "1");
    // The tree is built anew around the selected folder.
    EXPECT_EQ(SelectedFolder(), music_);
    EXPECT_EQ(ChildTexts(TreeItemOf(music_)),
              (Names{".cache", "Alpha", "beta", "BigChunks", "gamma"}));
    EXPECT_EQ(ChildTexts(TreeItemOf(music_ + "/beta")), Names{""});

    // The next start remembers it; switching it off hides them again.
    CloseWindow();
    OpenWindow();
    // Looking at the first child is enough, since a dot sorts before letters.
    EXPECT_EQ(ChildTexts(TreeItemOf(music_)).front(), ".cache");
    Tree().UserContextAction(0);
    EXPECT_EQ(Setting("Show Hidden Folders"), "0");
    EXPECT_EQ(ChildTexts(TreeItemOf(music_)), (Names{"Alpha", "beta", "BigChunks", "gamma"}));
}

// The setting is off here, yet the saved folder lies under ".cache", so that one folder has to
// appear or the path could not be followed.
TEST_F(FolderTreeTest, AFolderInsideAHiddenOneStillOpens) {
    test::MakeDirs(music_ + "/.cache/deep");
    test::WriteFile(music_ + "/.cache/deep/d.mid", "x");
    PutSetting("Current Folder", music_ + "/.cache/deep");
    OpenWindow();
    EXPECT_EQ(SelectedFolder(), music_ + "/.cache/deep");
    EXPECT_EQ(AvailableFiles(), Names{"d.mid"});
    // Only the hidden folder on the way shows.
    test::MakeDirs(music_ + "/.other");
    // ".other" was made after the window opened, so it could not show before the disk is read
    // again. After the refresh it is still left out, while ".cache" stays.
    Dlg().OnRefresh();
    EXPECT_EQ(ChildTexts(TreeItemOf(music_)),
              (Names{".cache", "Alpha", "beta", "BigChunks", "gamma"}));
}

// Closing a folder drops its children and leaves one placeholder without looking at the disk;
// opening it reads the sub-folders afresh. That is how the tree picks up changes made outside the
// program.
TEST_F(FolderTreeTest, CollapseLeavesOnePlaceholderAndExpandingReadsTheDiskAgain) {
    PutSetting("Current Folder", music_);
    OpenWindow();
    ui::TreeItem* alpha = TreeItemOf(music_ + "/Alpha");
    ASSERT_NE(alpha, nullptr);
    Tree().UserExpand(alpha, true);
    EXPECT_EQ(ChildTexts(alpha), Names{"inner"});

    // This removes a directory only when it is empty, which "inner" is. It goes while its parent
    // is open, so the tree still holds an item for it.
    std::filesystem::remove(music_ + "/Alpha/inner");
    Tree().UserExpand(alpha, false);
    EXPECT_EQ(ChildTexts(alpha), Names{""});  // an expand button, though nothing is left
    Tree().UserExpand(alpha, true);
    EXPECT_EQ(ChildTexts(alpha), Names{});

    // A folder made after its parent was opened shows once the parent is opened again.
    ui::TreeItem* music = TreeItemOf(music_);
    test::MakeDirs(music_ + "/delta");
    EXPECT_EQ(TreeItemOf(music_ + "/delta"), nullptr);
    // The selection is on this very folder, so closing it moves nothing. The items below it are
    // dropped, "alpha" among them, and that pointer must not be used again.
    Tree().UserExpand(music, false);
    Tree().UserExpand(music, true);
    EXPECT_EQ(ChildTexts(music), (Names{"Alpha", "beta", "BigChunks", "delta", "gamma"}));
}

// Opening the saved folder reads it from disk once, for its expand button, its sub-folders and
// its files; selecting it again later reads it anew.
TEST_F(FolderTreeTest, TheFolderOpenedAtStartIsReadOnce) {
    test::MakeDirs(music_ + "/beta/.hidden");
    test::WriteFile(music_ + "/beta/tune.mid", "x");
    ASSERT_EQ(::symlink((music_ + "/Alpha").c_str(), (music_ + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink((music_ + "/a.MID").c_str(), (music_ + "/linked.mid").c_str()), 0);
    ASSERT_EQ(::symlink((music_ + "/Alpha").c_str(), (music_ + "/gamma/toAlpha").c_str()), 0);
    // A twin of "Music" in other letter case is not read in its place.
    test::MakeDirs(startDir_ + "/music/inner");
    struct Case {
        std::string saved, folder;
        Names children, files;
    };
    const Case cases[] = {
        {music_,
         music_,
         {"Alpha", "beta", "BigChunks", "gamma", "linked"},
         {"a.MID", "abcdefghijklmnop.mid", "b.syx", "linked.mid"}},
        {platform::ToUpper(startDir_) + "/Music",
         music_,
         {"Alpha", "beta", "BigChunks", "gamma", "linked"},
         {"a.MID", "abcdefghijklmnop.mid", "b.syx", "linked.mid"}},
        // Only a hidden sub-folder: no expand button.
        {music_ + "/beta", music_ + "/beta", {}, {"tune.mid"}},
        // Only a link to a folder: an expand button all the same.
        {music_ + "/gamma", music_ + "/gamma", {"toAlpha"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        PutSetting("Current Folder", c.saved);
        int reads = 0;
        platform::ScopedFault count([&](platform::FileOp op, const std::string& path) {
            reads += op == platform::FileOp::List && path == c.folder;
            return false;
        });
        OpenWindow();
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(SelectedFolder(), c.folder);
        EXPECT_EQ(ChildTexts(TreeItemOf(c.folder)), c.children);
        EXPECT_EQ(AvailableFiles(), c.files);

        test::WriteFile(c.folder + "/zz.mid", "x");
        Tree().UserSelect(TreeItemOf(startDir_));
        Tree().UserSelect(TreeItemOf(c.folder));
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(AvailableFiles().back(), "zz.mid");
        std::filesystem::remove(c.folder + "/zz.mid");
        CloseWindow();
    }
}

// The whole path is changed, the folders above "Music" included, so the search has to ignore case
// at every level and not just the last. Afterwards the tree, the working directory and the setting
// hold the spelling on disk.
TEST_F(FolderTreeTest, SavedFolderInOtherLetterCaseIsFound) {
    PutSetting("Current Folder", platform::ToUpper(music_));
    OpenWindow();
    EXPECT_EQ(SelectedFolder(), music_);
    EXPECT_EQ(WorkingDir(), music_);
    EXPECT_EQ(Setting("Current Folder"), music_);  // written as the folder is spelled
    EXPECT_EQ(AvailableFiles(), (Names{"a.MID", "abcdefghijklmnop.mid", "b.syx"}));
}

// A missing folder is no reason to overwrite the setting or leave the working directory, so the
// folder is found again if it returns. The scroll positions are restored even with nothing
// selected.
TEST_F(FolderTreeTest, SavedFolderThatIsGoneSelectsNothing) {
    PutSetting("Current Folder", startDir_ + "/gone");
    PutSetting("Scroll HPos", "3");
    PutSetting("Scroll VPos", "4");
    OpenWindow();
    EXPECT_EQ(Tree().SelectedItem(), nullptr);
    EXPECT_TRUE(AvailableFiles().empty());
    EXPECT_EQ(WorkingDir(), startDir_);
    EXPECT_EQ(Setting("Current Folder"), startDir_ + "/gone");
    EXPECT_EQ(Tree().ScrollPos(ui::ScrollBar::Horizontal), 3);
    EXPECT_EQ(Tree().ScrollPos(ui::ScrollBar::Vertical), 4);
}

// With no saved folder the tree opens at the working directory. Each selection then moves three
// things together: the setting, the working directory and the list of files.
TEST_F(FolderTreeTest, SelectingAFolderListsItsSongsAndMakesItCurrent) {
    OpenWindow();
    ASSERT_EQ(SelectedFolder(), startDir_);
    Tree().UserExpand(TreeItemOf(startDir_), true);
    ui::TreeItem* music = TreeItemOf(music_);
    ASSERT_NE(music, nullptr);
    Tree().UserSelect(music);
    EXPECT_EQ(Setting("Current Folder"), music_);
    EXPECT_EQ(WorkingDir(), music_);
    // Any letter case of ".mid" and ".syx"; sorted as the list sorts, ignoring case.
    EXPECT_EQ(AvailableFiles(), (Names{"a.MID", "abcdefghijklmnop.mid", "b.syx"}));
    EXPECT_EQ(Dlg().m_fileList.HorizontalExtent(), 100);  // 20 characters, 5 pixels each

    Tree().UserSelect(TreeItemOf(music_ + "/beta"));
    EXPECT_TRUE(AvailableFiles().empty());
    // The extent falls back to 0 with the list; otherwise an empty list could still be scrolled as
    // far as the last folder's longest name.
    EXPECT_EQ(Dlg().m_fileList.HorizontalExtent(), 0);

    Tree().UserSelect(TreeItemOf("/"));
    EXPECT_EQ(Setting("Current Folder"), "/");
    EXPECT_EQ(WorkingDir(), "/");
}

// Closing a folder that holds the selection selects the folder, so the list, the working
// directory and the setting follow it.
TEST_F(FolderTreeTest, CollapsingAroundTheSelectionSelectsTheCollapsedFolder) {
    // A song that only this folder has, so the list can't pass the check below by still showing
    // the files of "Music".
    test::WriteFile(startDir_ + "/top.mid", "x");
    PutSetting("Current Folder", music_);
    OpenWindow();
    Tree().UserExpand(TreeItemOf(startDir_), false);
    EXPECT_EQ(SelectedFolder(), startDir_);
    EXPECT_EQ(WorkingDir(), startDir_);
    EXPECT_EQ(Setting("Current Folder"), startDir_);
    EXPECT_EQ(AvailableFiles(), Names{"top.mid"});
}

// The parent is opened before the fault is set, so "Music" has an item to select. From then on
// only listing that one path fails, and both selecting and expanding it must do so without a
// message box.
TEST_F(FolderTreeTest, FolderThatCannotBeListedGivesAnEmptyList) {
    PutSetting("Current Folder", startDir_);
    OpenWindow();
    Tree().UserExpand(TreeItemOf(startDir_), true);
    // A lambda can't capture a member by name, so the path is copied to a local and then into the
    // lambda, which keeps its own copy for as long as the fault lasts.
    const std::string music = music_;
    platform::ScopedFault fault([music](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::List && path == music;
    });
    Tree().UserSelect(TreeItemOf(music_));
    EXPECT_TRUE(AvailableFiles().empty());
    Tree().UserExpand(TreeItemOf(music_), true);
    EXPECT_TRUE(host_.Boxes().empty());
}

// Only a leading dot hides a name, so "x.y.z" shows. The names sort with letters first and the
// UTF-8 name last.
TEST_F(FolderTreeTest, OddNamesShow) {
    const std::string odd = startDir_ + "/My Songs \xC3\xBCn\xC3\xAF";  // "My Songs ünï"
    // 240 + 4 = 244 characters, within the 255 bytes that common file systems allow for one name.
    // At 5 pixels each the extent is 1220.
    const std::string longName = std::string(240, 'n') + ".mid";
    test::MakeDirs(odd + "/x.y.z");
    for (const std::string& f :
         {std::string("a b.c.d.mid"), std::string("\xE6\x97\xA5.syx"), longName})
        test::WriteFile(odd + "/" + f, "x");
    PutSetting("Current Folder", odd);
    OpenWindow();
    EXPECT_EQ(SelectedFolder(), odd);
    EXPECT_EQ(TreeItemOf(odd)->text, "My Songs \xC3\xBCn\xC3\xAF");
    EXPECT_EQ(ChildTexts(TreeItemOf(odd)), Names{"x.y.z"});
    EXPECT_EQ(AvailableFiles(), (Names{"a b.c.d.mid", longName, "\xE6\x97\xA5.syx"}));
    EXPECT_EQ(Dlg().m_fileList.HorizontalExtent(), 5 * 244);
}

}  // namespace
