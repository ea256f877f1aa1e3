// The tree view, both ways: a folder-like tree that fills its children when expanded, as the
// program's folder tree does, driven through the QTreeWidget.
#include <QScrollBar>
#include <QTreeWidget>

#include "qt_test_support.h"
#include "ui/shell_icons.h"
#include "ui/tree_view.h"

namespace qttest {
namespace {

// Expanding an item reads "its folder": three children, each with a placeholder child;
// collapsing leaves one placeholder.
class FolderTree : public ui::TreeView {
  public:
    int expansions_ = 0;
    void AddPlaceholder(ui::TreeItem* item) { InsertItem("", 0, 0, item); }
    ui::TreeItem* AddFolder(const std::string& text, ui::TreeItem* parent) {
        ui::TreeItem* item = InsertItem(text, ui::kImageFolder, ui::kImageFolderOpen, parent);
        AddPlaceholder(item);
        return item;
    }

  protected:
    void OnItemExpanded(ui::TreeItem* item, bool expanded) override {
        ++expansions_;
        DeleteChildren(item);
        if (!expanded)
            return AddPlaceholder(item);
        for (int i = 1; i <= 3; ++i) AddFolder(item->text + "." + std::to_string(i), item);
    }
};

void ExpectMirrors(const ui::TreeItem& item, QTreeWidgetItem* widget, const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(0).toStdString(), item.text);
    EXPECT_EQ(widget->isExpanded(), item.expanded);
    ASSERT_EQ(widget->childCount(), static_cast<int>(item.children.size()));
    for (int i = 0; i < widget->childCount(); ++i) {
        ExpectMirrors(*item.children[i], widget->child(i), path + "/" + item.children[i]->text);
    }
}

void ExpectMirrors(const ui::TreeView& model, QTreeWidget* tree, const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(model.Roots().size()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        ExpectMirrors(*model.Roots()[i], tree->topLevelItem(i), model.Roots()[i]->text);
    }
    QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (!model.SelectedItem()) {
        EXPECT_TRUE(selected.isEmpty());
    } else {
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0]->text(0).toStdString(), model.SelectedItem()->text);
    }
}

class TreeTest : public QtHostTest {
  protected:
    FolderTree folders_;
    TestDialog dialog_;
    void SetUp() override {
        QtHostTest::SetUp();
        // The member takes over the dialog's own control, as the program's folder tree does.
        dialog_.onExchange_ = [this](ui::DataExchange& dx) { dx.Control(kTree, folders_); };
    }
};

TEST_F(TreeTest, ExpandSelectAndCollapseGoThroughTheModel) {
    dialog_.onInit_ = [this](TestDialog&) {
        folders_.AddPlaceholder(
            folders_.InsertItem("root", ui::kImageRoot, ui::kImageRootOpen, nullptr));
        folders_.AddFolder("b", nullptr);
    };
    Run(dialog_, [&](ui::qt::DialogWindow&) {
        auto* tree = WidgetAs<QTreeWidget>(dialog_, kTree);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(dialog_.GetControl(kTree), &folders_);
        ExpectMirrors(folders_, tree, "filled before showing");
        EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull());
        EXPECT_FALSE(tree->topLevelItem(1)->icon(0).isNull());

        tree->expandItem(tree->topLevelItem(0));  // the user opens "root"
        EXPECT_TRUE(folders_.Roots()[0]->expanded);
        EXPECT_EQ(folders_.expansions_, 1);
        ExpectMirrors(folders_, tree, "root expanded");

        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        ASSERT_NE(folders_.SelectedItem(), nullptr);
        EXPECT_EQ(folders_.SelectedItem()->text, "root.2");
        EXPECT_EQ(dialog_.Count(kTree, ui::Notification::TreeSelChanged), 1);

        // Closing the branch that holds the selection selects the branch itself.
        tree->collapseItem(tree->topLevelItem(0));
        EXPECT_EQ(folders_.SelectedItem(), folders_.Roots()[0].get());
        EXPECT_EQ(dialog_.Count(kTree, ui::Notification::TreeSelChanged), 2);
        EXPECT_EQ(folders_.expansions_, 2);
        ExpectMirrors(folders_, tree, "root collapsed");

        // The program's own changes show, and none of them is taken for the user's.
        ui::TreeItem* b = folders_.Roots()[1].get();
        folders_.Expand(b, ui::ExpandAction::Expand);
        folders_.SelectItem(b->children[2].get());
        ExpectMirrors(folders_, tree, "b expanded and b.3 selected by the program");
        folders_.Expand(b, ui::ExpandAction::CollapseReset);
        ExpectMirrors(folders_, tree, "b collapsed and reset");
        folders_.DeleteItem(folders_.Roots()[0].get());
        ExpectMirrors(folders_, tree, "root deleted");
        EXPECT_EQ(folders_.expansions_, 3);
        EXPECT_EQ(dialog_.Count(kTree, ui::Notification::TreeSelChanged), 3);

        folders_.DeleteAllItems();
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(folders_.SelectedItem(), nullptr);
        dialog_.EndDialog(ui::IDOK);
    });
}

TEST_F(TreeTest, ScrollPositionsAreTheScrollBars) {
    dialog_.onInit_ = [this](TestDialog&) {
        for (int i = 0; i < 60; ++i) folders_.AddFolder("folder " + std::to_string(i), nullptr);
        folders_.AddFolder(std::string(200, 'w'), nullptr);  // wider than the view
        // Set before the window shows, as the program does at start-up.
        folders_.SetScrollPos(ui::ScrollBar::Vertical, 5);
        folders_.SetScrollPos(ui::ScrollBar::Horizontal, 7);
    };
    Run(dialog_, [&](ui::qt::DialogWindow&) {
        auto* tree = WidgetAs<QTreeWidget>(dialog_, kTree);
        QScrollBar* vbar = tree->verticalScrollBar();
        QScrollBar* hbar = tree->horizontalScrollBar();
        EXPECT_EQ(vbar->value(), 5);
        EXPECT_EQ(hbar->value(), 7);

        folders_.SetScrollPos(ui::ScrollBar::Vertical, 10);
        EXPECT_EQ(vbar->value(), 10);
        vbar->setValue(3);  // the user scrolls
        EXPECT_EQ(folders_.ScrollPos(ui::ScrollBar::Vertical), 3);
        hbar->setValue(20);
        EXPECT_EQ(folders_.ScrollPos(ui::ScrollBar::Horizontal), 20);

        // Past the end the bar stops at its end, and the model knows where.
        folders_.SetScrollPos(ui::ScrollBar::Vertical, 1000);
        EXPECT_EQ(vbar->value(), vbar->maximum());
        EXPECT_EQ(folders_.ScrollPos(ui::ScrollBar::Vertical), vbar->maximum());
        EXPECT_GT(vbar->maximum(), 10);
        dialog_.EndDialog(ui::IDOK);
    });
}

}  // namespace
}  // namespace qttest
