// A tree view: items with text and two images, children, the expanded and expanded-once
// states, one selected item and two scroll positions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

struct TreeItem {
    std::string text;
    int image = 0;
    int selectedImage = 0;
    TreeItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeItem>> children;
    bool expanded = false;
    bool expandedOnce = false;
};

enum class ExpandAction { Expand, Collapse, CollapseReset };
enum class ScrollBar { Horizontal, Vertical };

class TreeView : public Control {
  public:
    TreeView() : Control(ControlKind::TreeView) {}

    // Appends an item as the last child of parent (nullptr: at the root).
    TreeItem* InsertItem(const std::string& text, int image, int selectedImage,
                         TreeItem* parent = nullptr);
    void DeleteItem(TreeItem* item);
    void DeleteChildren(TreeItem* item);
    void DeleteAllItems();
    const std::vector<std::unique_ptr<TreeItem>>& Roots() const { return roots_; }
    TreeItem* FirstChild(TreeItem* item) const;  // nullptr: the first root item
    TreeItem* NextSibling(TreeItem* item) const;
    bool HasChildren(const TreeItem* item) const { return !item->children.empty(); }

    // Expand and Collapse change the state and then run OnItemExpanded; nothing happens for
    // an item that has no children or is already in that state. Collapsing an item that holds
    // the selection selects the item first. CollapseReset collapses, drops the children and
    // clears the expanded-once state, without a notification.
    void Expand(TreeItem* item, ExpandAction action);
    // Selects the item (nullptr: none) and runs OnSelChanged when the selection changed.
    void SelectItem(TreeItem* item);
    TreeItem* SelectedItem() const { return selected_; }

    int ScrollPos(ScrollBar bar) const;
    void SetScrollPos(ScrollBar bar, int pos);
    // Scrolls the tree so that the item shows, when it lies outside the view; a tree not yet
    // on screen does it once it shows, after its scroll positions are in place.
    void EnsureVisible(const TreeItem* item);
    bool CanEditLabels() const { return HasStyle(style::kEditLabels); }
    void SetEditLabels(bool on);

    // The entries of the tree's context menu; an entry with `checked` shows a check mark
    // while it returns true.
    struct ContextAction {
        std::string text;
        std::function<void()> run;
        std::function<bool()> checked;
    };
    void SetContextActions(std::vector<ContextAction> actions) { actions_ = std::move(actions); }
    const std::vector<ContextAction>& ContextActions() const { return actions_; }

    // User actions.
    void UserExpand(TreeItem* item, bool expand);
    // The user chose entry `action` of the context menu.
    void UserContextAction(int action);
    void UserSelect(TreeItem* item);
    // The user scrolled the widget.
    void UserScrolled(ScrollBar bar, int pos);

  protected:
    // Notifications; by default they go to the dialog's handlers.
    virtual void OnItemExpanded(TreeItem* item, bool expanded);
    virtual void OnSelChanged(TreeItem* item);
    void Reset() override;
    void TakeStateFrom(Control& other) override;

  private:
    // True when `item` is a descendant of `ancestor` (not the item itself).
    static bool IsInside(const TreeItem* item, const TreeItem* ancestor);
    void Unlink(TreeItem* item);
    std::vector<std::unique_ptr<TreeItem>>& SiblingsOf(TreeItem* item);

    std::vector<std::unique_ptr<TreeItem>> roots_;
    TreeItem* selected_ = nullptr;
    int hpos_ = 0, vpos_ = 0;
    std::vector<ContextAction> actions_;
};

}  // namespace ui
