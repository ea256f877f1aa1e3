/*
 * Holds a tree's items, selection and scroll positions, and tells the attached peer of program
 * changes through Changed. Parents own their children and roots_ owns the top level, so a raw
 * TreeItem pointer, selected_ included, is good only until its item is deleted. Expanding or
 * selecting by the user is ignored on a disabled control and otherwise takes the same path as a
 * program call, notifications included.
 */
#include "ui/tree_view.h"

#include <algorithm>

#include "ui/dialog.h"

namespace ui {

void TreeView::Reset() {
    roots_.clear();
    selected_ = nullptr;
    hpos_ = vpos_ = 0;
}

void TreeView::TakeStateFrom(Control& other) {
    Control::TakeStateFrom(other);
    if (auto* tree = dynamic_cast<TreeView*>(&other)) {
        // The items move as they are: the host's widget already knows them by address.
        roots_ = std::move(tree->roots_);
        selected_ = tree->selected_;
        hpos_ = tree->hpos_;
        vpos_ = tree->vpos_;
        tree->roots_.clear();
        // The items now belong to this tree, so the other one must not keep pointing at one of
        // them.
        tree->selected_ = nullptr;
    }
}

TreeItem* TreeView::InsertItem(const std::string& text, int image, int selectedImage,
                               TreeItem* parent) {
    auto item = std::make_unique<TreeItem>();
    item->text = text;
    item->image = image;
    item->selectedImage = selectedImage;
    item->parent = parent;
    // Taken before the move empties the unique_ptr; the item itself stays at this address when the
    // vector grows.
    TreeItem* raw = item.get();
    (parent ? parent->children : roots_).push_back(std::move(item));
    Changed(Change::TreeItemInserted, -1, raw);
    return raw;
}

std::vector<std::unique_ptr<TreeItem>>& TreeView::SiblingsOf(TreeItem* item) {
    return item->parent ? item->parent->children : roots_;
}

void TreeView::Unlink(TreeItem* item) {
    // The peer lets go of the item (and its children) while it still exists.
    Changed(Change::TreeItemRemoving, -1, item);
    // Walking up from the selection finds the item whether it is selected itself or holds the
    // selection deeper down. The selection is dropped without running OnSelChanged.
    for (TreeItem* s = selected_; s; s = s->parent) {
        if (s == item) {
            selected_ = nullptr;
            break;
        }
    }
}

bool TreeView::IsInside(const TreeItem* item, const TreeItem* ancestor) {
    for (const TreeItem* i = item ? item->parent : nullptr; i; i = i->parent) {
        if (i == ancestor)
            return true;
    }
    return false;
}

void TreeView::DeleteItem(TreeItem* item) {
    if (!item)
        return;
    // Has to come before the erase, which frees the item and its whole subtree.
    Unlink(item);
    auto& siblings = SiblingsOf(item);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [item](const std::unique_ptr<TreeItem>& p) { return p.get() == item; });
    if (it != siblings.end())
        siblings.erase(it);
}

// Each child goes through DeleteItem, so the peer hears of every one while it still exists.
// Working from the back, the erase shifts no siblings. The item's own expanded flags stay as they
// are.
void TreeView::DeleteChildren(TreeItem* item) {
    if (!item)
        return;
    while (!item->children.empty()) DeleteItem(item->children.back().get());
}

// A single ItemsReset stands for all the removals and goes out after the items are freed, so a
// peer must drop its stored addresses without following them.
void TreeView::DeleteAllItems() {
    selected_ = nullptr;
    roots_.clear();
    Changed(Change::ItemsReset);
}

TreeItem* TreeView::FirstChild(TreeItem* item) const {
    const auto& list = item ? item->children : roots_;
    return list.empty() ? nullptr : list.front().get();
}

TreeItem* TreeView::NextSibling(TreeItem* item) const {
    if (!item)
        return nullptr;
    const auto& list = item->parent ? item->parent->children : roots_;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list. The last item
    // is never compared and so ends in nullptr.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].get() == item)
            return list[i + 1].get();
    }
    return nullptr;
}

void TreeView::Expand(TreeItem* item, ExpandAction action) {
    if (!item)
        return;
    switch (action) {
        case ExpandAction::Expand:
            if (item->expanded || item->children.empty())
                return;
            // The flags are set before Changed, since the peer reads the item's state while
            // handling it.
            item->expanded = true;
            item->expandedOnce = true;
            Changed(Change::TreeItemChanged, -1, item);
            OnItemExpanded(item, true);
            return;
        case ExpandAction::Collapse:
            // Only the flag is tested, so an item whose children were deleted while it was open
            // can still be closed.
            if (!item->expanded)
                return;
            item->expanded = false;
            Changed(Change::TreeItemChanged, -1, item);
            // A selection hidden inside the collapsed item moves up to it, so that the selection
            // never disappears while the item is closed.
            if (IsInside(selected_, item))
                SelectItem(item);
            OnItemExpanded(item, false);
            return;
        case ExpandAction::CollapseReset:
            item->expanded = false;
            item->expandedOnce = false;
            // A selection among the children is dropped with them here, not moved up to the item
            // as in Collapse.
            DeleteChildren(item);
            Changed(Change::TreeItemChanged, -1, item);
            return;
    }
}

void TreeView::SelectItem(TreeItem* item) {
    if (item == selected_)
        return;
    // Stored first: the peer handles the change by reading SelectedItem, and a handler that
    // selects the same item again stops at the test above.
    selected_ = item;
    Changed(Change::Selection, -1, item);
    OnSelChanged(item);
}

int TreeView::ScrollPos(ScrollBar bar) const {
    return bar == ScrollBar::Horizontal ? hpos_ : vpos_;
}

void TreeView::SetScrollPos(ScrollBar bar, int pos) {
    (bar == ScrollBar::Horizontal ? hpos_ : vpos_) = pos < 0 ? 0 : pos;
    Changed(Change::Scroll);
}

void TreeView::EnsureVisible(const TreeItem* item) {
    if (item)
        Changed(Change::EnsureVisible, -1, item);
}

void TreeView::SetEditLabels(bool on) {
    SetStyle(style::kEditLabels, on);
}

void TreeView::UserExpand(TreeItem* item, bool expand) {
    if (!IsEnabled())
        return;
    Expand(item, expand ? ExpandAction::Expand : ExpandAction::Collapse);
}

void TreeView::UserSelect(TreeItem* item) {
    if (!IsEnabled())
        return;
    SelectItem(item);
}

void TreeView::UserContextAction(int action) {
    if (!IsEnabled() || action < 0 || action >= static_cast<int>(actions_.size()))
        return;
    // Copied: the action may change the tree's actions.
    auto run = actions_[static_cast<std::size_t>(action)].run;
    if (run)
        run();
}

// Sends no Changed: the widget already stands at this position, and the peer also calls this while
// handling Change::Scroll, which a new change would start over.
void TreeView::UserScrolled(ScrollBar bar, int pos) {
    (bar == ScrollBar::Horizontal ? hpos_ : vpos_) = pos < 0 ? 0 : pos;
}

void TreeView::OnItemExpanded(TreeItem* item, bool expanded) {
    (void)item, (void)expanded;
    NotifyParent(Notification::ItemExpanded);
}

void TreeView::OnSelChanged(TreeItem* item) {
    (void)item;
    NotifyParent(Notification::TreeSelChanged);
}

}  // namespace ui
