// List boxes as a QListView over the list box's own entries: the view asks for the text of the
// rows it shows only, so a list of 100,000 names holds no second copy of them, and its rows are
// all one size, so none is laid out before it is shown. The horizontal extent is the width the
// rows claim: the view's horizontal scroll range is the extent less the visible width, as the
// model's list box has it, and text beyond the extent is cut off rather than shortened with an
// ellipsis.
#pragma once

#include <QListView>

#include "ui/qt/control_peer.h"

namespace ui::qt {

class ExtentDelegate;
class EntriesModel;

class ListBoxPeer : public ControlPeerBase {
  public:
    ListBoxPeer(DialogWindow& window, Control& control);

  protected:
    void ApplyStyle() override;
    void SyncKind() override;
    void Apply(const ChangeEvent& change) override;

  private:
    bool ViewportEvent(QEvent* event);
    void ShowContextMenu(const QPoint& pos);
    void FillAll();
    void ApplySelection();
    void ApplyExtent();
    void Selected();
    void DoubleClicked(int row);

    QListView* list_;
    EntriesModel* entries_;
    ExtentDelegate* delegate_;
    QObject* filter_;
};

}  // namespace ui::qt
