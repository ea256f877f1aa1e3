#include "ui/qt/tree_view_peer.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/shell_images.h"

namespace ui::qt {
namespace {
constexpr int kItemRole = Qt::UserRole;

bool AncestorsExpanded(const TreeItem& item) {
    for (const TreeItem* p = item.parent; p; p = p->parent) {
        if (!p->expanded)
            return false;
    }
    return true;
}

// True when the item's row lies between the top and the bottom of the view.
bool RowInView(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    const QRect row = tree->visualItemRect(item);
    const QRect view = tree->viewport()->rect();
    return !row.isEmpty() && row.top() >= view.top() && row.bottom() <= view.bottom();
}

}  // namespace

// The tree's widget. Bringing an item into view (the program's selection, the user's click or
// arrow key) scrolls up or down only, never sideways: the widget would otherwise scroll a
// deep or long name into view and push the top of the tree, its icons and expand buttons off
// the left edge. Its one column is never narrower than the view, so that a selected row is
// highlighted across the whole view however wide the window grows.
class TreeWidget : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

    // QTreeWidget::scrollToItem does not go through scrollTo, which this class overrides.
    void ScrollToItem(const QTreeWidgetItem* item, ScrollHint hint = EnsureVisible) {
        scrollTo(indexFromItem(item), hint);
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        QScrollBar* across = horizontalScrollBar();
        const int x = across->value();
        QTreeWidget::scrollTo(index, hint);
        across->setValue(x);
    }

  protected:
    int sizeHintForColumn(int column) const override {
        return std::max(QTreeWidget::sizeHintForColumn(column), viewport()->width());
    }
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize)
            header()->resizeSections(QHeaderView::ResizeToContents);
        return QTreeWidget::viewportEvent(event);
    }
};

TreeViewPeer::TreeViewPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), tree_(new TreeWidget(&window)) {
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->setUniformRowHeights(true);
    tree_->setAnimated(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(false);
    tree_->setIconSize(QSize(16, 16));
    // The model's tree scrolls by whole items down and by pixels across; so does the widget.
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QObject::connect(tree_, &QTreeWidget::itemExpanded, Context(),
                     [this](QTreeWidgetItem* item) { UserExpanded(item, true); });
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, Context(),
                     [this](QTreeWidgetItem* item) { UserExpanded(item, false); });
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, Context(),
                     [this] { UserSelected(); });
    QObject::connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, Context(),
                     [this](int value) { UserScrolled(ScrollBar::Horizontal, value); });
    QObject::connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, Context(),
                     [this](int value) { UserScrolled(ScrollBar::Vertical, value); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree_, &QWidget::customContextMenuRequested, Context(),
                     [this](const QPoint& pos) { ShowContextMenu(pos); });
    SetWidget(tree_);
}

void TreeViewPeer::ShowContextMenu(const QPoint& pos) {
    TreeView* tree = Tree();
    if (!tree || tree->ContextActions().empty())
        return;
    QMenu menu(tree_);
    const auto& actions = tree->ContextActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QAction* action = menu.addAction(ToQString(actions[i].text));
        action->setData(static_cast<int>(i));
        if (actions[i].checked) {
            action->setCheckable(true);
            action->setChecked(actions[i].checked());
        }
    }
    if (QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(pos)))
        tree->UserContextAction(chosen->data().toInt());
}

TreeView* TreeViewPeer::Tree() const {
    return dynamic_cast<TreeView*>(&Model());
}

TreeItem* TreeViewPeer::ItemOf(QTreeWidgetItem* widgetItem) const {
    if (!widgetItem)
        return nullptr;
    // The widget item holds its model item's address as an integer (a QVariant holds no pointer
    // to our types); the look-up below only accepts an address that is one of ours.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto* item = reinterpret_cast<TreeItem*>(widgetItem->data(0, kItemRole).value<quintptr>());
    auto it = items_.find(item);
    return it != items_.end() && it->second == widgetItem ? item : nullptr;
}

QTreeWidgetItem* TreeViewPeer::WidgetItemOf(const TreeItem* item) const {
    auto it = items_.find(item);
    return it == items_.end() ? nullptr : it->second;
}

const QIcon& TreeViewPeer::IconFor(int image, int selectedImage) {
    auto key = std::make_pair(image, selectedImage);
    auto it = icons_.find(key);
    if (it == icons_.end())
        it = icons_.emplace(key, TreeItemIcon(image, selectedImage)).first;
    return it->second;
}

void TreeViewPeer::ApplyStyle() {
    tree_->setRootIsDecorated(Model().HasStyle(style::kLinesAtRoot));
    tree_->setFrameStyle(Model().HasStyle(style::kSunken) ? (QFrame::StyledPanel | QFrame::Sunken)
                                                          : int(QFrame::NoFrame));
}

void TreeViewPeer::SyncKind() {
    Rebuild();
    ApplyScroll();
}

void TreeViewPeer::Rebuild() {
    items_.clear();
    tree_->clear();
    if (TreeView* tree = Tree()) {
        for (const auto& root : tree->Roots()) InsertSubtree(*root);
    }
    ApplySelection();
}

QTreeWidgetItem* TreeViewPeer::Insert(const TreeItem& item) {
    QTreeWidgetItem* parent = item.parent ? WidgetItemOf(item.parent) : tree_->invisibleRootItem();
    TreeView* tree = Tree();
    if (!parent || !tree)
        return nullptr;
    const auto& siblings = item.parent ? item.parent->children : tree->Roots();
    // Items are appended, so the last place is nearly always the one.
    int index = static_cast<int>(siblings.size()) - 1;
    if (index < 0 || siblings[index].get() != &item) {
        for (index = 0; index < static_cast<int>(siblings.size()); ++index) {
            if (siblings[index].get() == &item)
                break;
        }
    }
    auto* widgetItem = new QTreeWidgetItem();
    widgetItem->setText(0, ToQString(item.text));
    widgetItem->setIcon(0, IconFor(item.image, item.selectedImage));
    widgetItem->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    parent->insertChild(std::min(index, parent->childCount()), widgetItem);
    items_[&item] = widgetItem;
    return widgetItem;
}

void TreeViewPeer::InsertSubtree(const TreeItem& item) {
    QTreeWidgetItem* widgetItem = Insert(item);
    if (!widgetItem)
        return;
    for (const auto& child : item.children) InsertSubtree(*child);
    if (item.expanded)
        widgetItem->setExpanded(true);
}

void TreeViewPeer::Forget(const TreeItem& item) {
    items_.erase(&item);
    for (const auto& child : item.children) Forget(*child);
}

void TreeViewPeer::Removing(const TreeItem& item) {
    QTreeWidgetItem* widgetItem = WidgetItemOf(&item);
    for (const TreeItem* p = pendingVisible_; p; p = p->parent) {
        if (p == &item)
            pendingVisible_ = nullptr;
    }
    Forget(item);
    delete widgetItem;
    // The model drops a selection inside the removed branch; so does the view.
    ApplySelection();
}

void TreeViewPeer::ShowItem(const TreeItem& item) {
    QTreeWidgetItem* widgetItem = WidgetItemOf(&item);
    if (!widgetItem)
        return;
    widgetItem->setText(0, ToQString(item.text));
    widgetItem->setIcon(0, IconFor(item.image, item.selectedImage));
    if (widgetItem->isExpanded() != item.expanded)
        widgetItem->setExpanded(item.expanded);
}

void TreeViewPeer::ApplySelection() {
    TreeView* tree = Tree();
    TreeItem* selected = tree ? tree->SelectedItem() : nullptr;
    QTreeWidgetItem* widgetItem = selected ? WidgetItemOf(selected) : nullptr;
    if (!widgetItem) {
        if (tree_->currentItem() || !tree_->selectedItems().isEmpty())
            tree_->setCurrentItem(nullptr);
        return;
    }
    if (tree_->currentItem() != widgetItem || !widgetItem->isSelected()) {
        tree_->setCurrentItem(widgetItem);
    }
    // A selected item is brought into view, unless that would open branches the model keeps
    // closed.
    if (tree_->isVisible() && AncestorsExpanded(*selected))
        tree_->ScrollToItem(widgetItem);
}

void TreeViewPeer::ApplyScroll() {
    TreeView* tree = Tree();
    // Before the first showing the view has no final size; Shown puts the positions in place.
    if (!tree || !tree_->isVisible())
        return;
    tree_->header()->resizeSections(QHeaderView::ResizeToContents);
    tree_->doItemsLayout();
    tree_->horizontalScrollBar()->setValue(tree->ScrollPos(ScrollBar::Horizontal));
    tree_->verticalScrollBar()->setValue(tree->ScrollPos(ScrollBar::Vertical));
    // A position beyond the range stops at its end, and the model holds where it stopped.
    tree->UserScrolled(ScrollBar::Horizontal, tree_->horizontalScrollBar()->value());
    tree->UserScrolled(ScrollBar::Vertical, tree_->verticalScrollBar()->value());
}

void TreeViewPeer::Shown() {
    UpdateScope scope(*this);
    ApplyScroll();
    if (const TreeItem* item = std::exchange(pendingVisible_, nullptr))
        BringIntoView(*item);
}

void TreeViewPeer::BringIntoView(const TreeItem& item) {
    TreeView* tree = Tree();
    QTreeWidgetItem* widgetItem = WidgetItemOf(&item);
    if (!tree || !widgetItem || !AncestorsExpanded(item))
        return;
    // Only when it lies above or below: a folder already in view keeps the saved positions.
    if (RowInView(tree_, widgetItem))
        return;
    tree_->ScrollToItem(widgetItem, QAbstractItemView::PositionAtCenter);
    tree->UserScrolled(ScrollBar::Horizontal, tree_->horizontalScrollBar()->value());
    tree->UserScrolled(ScrollBar::Vertical, tree_->verticalScrollBar()->value());
}

void TreeViewPeer::Apply(const ChangeEvent& change) {
    switch (change.what) {
        case Change::ItemsReset:
            pendingVisible_ = nullptr;
            Rebuild();
            break;
        case Change::TreeItemInserted:
            if (change.item)
                InsertSubtree(*change.item);
            break;
        case Change::TreeItemRemoving:
            if (change.item)
                Removing(*change.item);
            break;
        case Change::TreeItemChanged:
            if (change.item)
                ShowItem(*change.item);
            break;
        case Change::Selection:
            ApplySelection();
            break;
        case Change::Scroll:
            ApplyScroll();
            break;
        case Change::EnsureVisible:
            if (!change.item)
                break;
            if (tree_->isVisible()) {
                BringIntoView(*change.item);
            } else {
                pendingVisible_ = change.item;
            }
            break;
        default:
            break;
    }
}

void TreeViewPeer::UserExpanded(QTreeWidgetItem* widgetItem, bool expanded) {
    if (Updating())
        return;
    TreeView* tree = Tree();
    TreeItem* item = ItemOf(widgetItem);
    if (!tree || !item)
        return;
    if (!expanded) {
        // Closing a branch that holds the selection selects the branch, as the model's tree
        // does, so the selection never hides inside a closed branch.
        for (TreeItem* p = tree->SelectedItem() ? tree->SelectedItem()->parent : nullptr; p;
             p = p->parent) {
            if (p == item) {
                tree->UserSelect(item);
                break;
            }
        }
        if (!WidgetItemOf(item))
            return;
    }
    tree->UserExpand(item, expanded);
    // The model may keep the item as it was (no children, or disabled): show its state.
    if (QTreeWidgetItem* now = WidgetItemOf(item); now && now->isExpanded() != item->expanded) {
        UpdateScope scope(*this);
        now->setExpanded(item->expanded);
    }
}

void TreeViewPeer::UserSelected() {
    if (Updating())
        return;
    TreeView* tree = Tree();
    if (!tree)
        return;
    const QList<QTreeWidgetItem*> chosen = tree_->selectedItems();
    TreeItem* item = chosen.isEmpty() ? nullptr : ItemOf(chosen.first());
    // The user has no way to clear the tree's selection by hand; keep the model's.
    if (item)
        tree->UserSelect(item);
    UpdateScope scope(*this);
    ApplySelection();
}

void TreeViewPeer::UserScrolled(ScrollBar bar, int value) {
    if (Updating())
        return;
    if (TreeView* tree = Tree())
        tree->UserScrolled(bar, value);
}

}  // namespace ui::qt
