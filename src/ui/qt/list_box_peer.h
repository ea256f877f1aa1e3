// List boxes as QListWidget. The horizontal extent is the width the rows claim: the view's
// horizontal scroll range is the extent less the visible width, as the model's list box has
// it, and text beyond the extent is cut off rather than shortened with an ellipsis.
#pragma once

#include <QListWidget>

#include "ui/qt/control_peer.h"

namespace ui::qt {

class ExtentDelegate;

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

    QListWidget* list_;
    ExtentDelegate* delegate_;
    QObject* filter_;
};

}  // namespace ui::qt
