// Tree views as QTreeWidget: one widget item per model item, found both ways (a map from the
// model's items, the model item's address in each widget item).
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <map>
#include <unordered_map>

#include "ui/qt/control_peer.h"
#include "ui/tree_view.h"

namespace ui::qt {

class TreeWidget;

class TreeViewPeer : public ControlPeerBase {
  public:
    TreeViewPeer(DialogWindow& window, Control& control);
    void Shown() override;

  protected:
    void ApplyStyle() override;
    void SyncKind() override;
    void Apply(const ChangeEvent& change) override;

  private:
    TreeView* Tree() const;
    TreeItem* ItemOf(QTreeWidgetItem* widgetItem) const;
    QTreeWidgetItem* WidgetItemOf(const TreeItem* item) const;
    void Rebuild();
    QTreeWidgetItem* Insert(const TreeItem& item);
    void InsertSubtree(const TreeItem& item);
    void Forget(const TreeItem& item);
    void Removing(const TreeItem& item);
    void ShowItem(const TreeItem& item);
    void ApplySelection();
    void ApplyScroll();
    void BringIntoView(const TreeItem& item);
    const QIcon& IconFor(int image, int selectedImage);

    void UserExpanded(QTreeWidgetItem* widgetItem, bool expanded);
    void UserSelected();
    void UserScrolled(ScrollBar bar, int value);
    void ShowContextMenu(const QPoint& pos);

    TreeWidget* tree_;
    std::unordered_map<const TreeItem*, QTreeWidgetItem*> items_;
    std::map<std::pair<int, int>, QIcon> icons_;
    // An item to bring into view once the tree is on screen.
    const TreeItem* pendingVisible_ = nullptr;
};

}  // namespace ui::qt
