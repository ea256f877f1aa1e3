// The tree view model: the expand and collapse notifications the folder tree is built on.
#include "ui/tree_view.h"

#include <gtest/gtest.h>

namespace {

// Records the notifications instead of sending them to a dialog.
class RecordingTree : public ui::TreeView {
  public:
    std::vector<std::string> log_;

  protected:
    // The parentheses matter: + binds tighter than ?:, so without them the text would be joined to
    // "collapsed " alone.
    void OnItemExpanded(ui::TreeItem* item, bool expanded) override {
        log_.push_back((expanded ? "expanded " : "collapsed ") + item->text);
    }
    // item is null when the selection is cleared, and is then logged as "none".
    void OnSelChanged(ui::TreeItem* item) override {
        log_.push_back("selected " + (item ? item->text : std::string("none")));
    }
};

class TreeViewTest : public ::testing::Test {
  protected:
    // Builds "/" with the children music and empty, and jazz below music. Parents come first
    // because their pointers are passed on, and the order of insertion is the sibling order that
    // the navigation test expects.
    TreeViewTest() {
        root_ = tree_.InsertItem("/", 0, 1);
        music_ = tree_.InsertItem("music", 2, 3, root_);
        jazz_ = tree_.InsertItem("jazz", 2, 3, music_);
        empty_ = tree_.InsertItem("empty", 2, 3, root_);
    }
    RecordingTree tree_;
    // These point at items held by tree_. Once a test drops an item from the tree, its pointer
    // here must no longer be followed.
    ui::TreeItem *root_, *music_, *jazz_, *empty_;
};

TEST_F(TreeViewTest, ExpandAndCollapseNotifyOnlyOnAChange) {
    tree_.Expand(empty_, ui::ExpandAction::Expand);  // no children: nothing to open
    tree_.Expand(music_, ui::ExpandAction::Expand);
    tree_.Expand(music_, ui::ExpandAction::Expand);  // already open
    EXPECT_TRUE(music_->expanded);
    EXPECT_TRUE(music_->expandedOnce);
    tree_.Expand(music_, ui::ExpandAction::Collapse);
    tree_.Expand(music_, ui::ExpandAction::Collapse);  // already closed
    EXPECT_FALSE(music_->expanded);
    // An ordinary collapse keeps expandedOnce; CollapseReset, in the next test, clears it.
    EXPECT_TRUE(music_->expandedOnce);
    EXPECT_EQ(tree_.log_, (std::vector<std::string>{"expanded music", "collapsed music"}));
    EXPECT_FALSE(empty_->expanded);
}

TEST_F(TreeViewTest, CollapseResetDropsChildrenAndTheExpandedOnceStateSilently) {
    tree_.Expand(music_, ui::ExpandAction::Expand);
    tree_.SelectItem(jazz_);
    // Expanding and selecting have already logged entries, so the log is emptied to leave only
    // what CollapseReset itself would send.
    tree_.log_.clear();
    tree_.Expand(music_, ui::ExpandAction::CollapseReset);
    // Silence covers the selection as well: it changes from jazz to none without a "selected none"
    // entry.
    EXPECT_TRUE(tree_.log_.empty());
    EXPECT_FALSE(music_->expanded);
    EXPECT_FALSE(music_->expandedOnce);
    EXPECT_FALSE(tree_.HasChildren(music_));
    EXPECT_EQ(tree_.SelectedItem(), nullptr);  // the selected child went with it
}

// The tree moves a selection that a collapse hides up to the collapsed item.
TEST_F(TreeViewTest, CollapsingAroundTheSelectionSelectsTheItem) {
    tree_.Expand(root_, ui::ExpandAction::Expand);
    tree_.Expand(music_, ui::ExpandAction::Expand);
    tree_.SelectItem(jazz_);
    tree_.log_.clear();
    // jazz lies two levels below the root, so the selection must jump past music to the item being
    // collapsed.
    tree_.UserExpand(root_, false);
    EXPECT_EQ(tree_.SelectedItem(), root_);
    // The order counts: the selection moves before the collapse is reported, so a handler for the
    // collapse already finds the root selected.
    EXPECT_EQ(tree_.log_, (std::vector<std::string>{"selected /", "collapsed /"}));
    // Collapsing an item beside the selection leaves it alone.
    tree_.Expand(root_, ui::ExpandAction::Expand);
    tree_.SelectItem(empty_);
    tree_.log_.clear();
    // music is still open here, because collapsing the root did not close the items below it;
    // otherwise there would be no change to log.
    tree_.UserExpand(music_, false);
    EXPECT_EQ(tree_.SelectedItem(), empty_);
    EXPECT_EQ(tree_.log_, std::vector<std::string>{"collapsed music"});
}

TEST_F(TreeViewTest, SelectionNotifiesOnChangeOnly) {
    tree_.SelectItem(music_);
    tree_.SelectItem(music_);
    // A selection made through UserSelect is reported the same way as one made through SelectItem.
    tree_.UserSelect(empty_);
    tree_.SelectItem(nullptr);
    EXPECT_EQ(tree_.log_,
              (std::vector<std::string>{"selected music", "selected empty", "selected none"}));
}

TEST_F(TreeViewTest, NavigationAndDeletion) {
    // A null parent stands for the top level, so this returns the first root.
    EXPECT_EQ(tree_.FirstChild(nullptr), root_);
    EXPECT_EQ(tree_.FirstChild(root_), music_);
    EXPECT_EQ(tree_.NextSibling(music_), empty_);
    EXPECT_EQ(tree_.NextSibling(empty_), nullptr);
    // Removes what is below the root but keeps the root itself, which only DeleteAllItems takes
    // away at the end.
    tree_.DeleteChildren(root_);
    EXPECT_EQ(tree_.FirstChild(root_), nullptr);
    // A negative position is clamped to 0.
    tree_.SetScrollPos(ui::ScrollBar::Vertical, -4);
    EXPECT_EQ(tree_.ScrollPos(ui::ScrollBar::Vertical), 0);
    tree_.SetScrollPos(ui::ScrollBar::Horizontal, 7);
    EXPECT_EQ(tree_.ScrollPos(ui::ScrollBar::Horizontal), 7);
    tree_.DeleteAllItems();
    EXPECT_TRUE(tree_.Roots().empty());
}

}  // namespace
