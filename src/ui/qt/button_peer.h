// Push buttons (QPushButton) and owner-drawn buttons (painted by the model's DrawItem).
#pragma once

#include <QPushButton>

#include "ui/qt/control_peer.h"
#include "ui/qt/owner_draw_button.h"

namespace ui::qt {

// Shows a Button model as a native push button, with a pop-up menu for as long as the model has
// menu entries.
class ButtonPeer : public ControlPeerBase {
  public:
    ButtonPeer(DialogWindow& window, Control& control);

  protected:
    void ApplyText() override;
    void ApplyStyle() override;
    void SyncKind() override;
    void Apply(const ChangeEvent& change) override;

  private:
    void ApplyMenu();

    // Created as a child of the dialog window, so Qt deletes it with the window at the latest.
    QPushButton* button_;
};

// Shows a button whose face the model paints; the destructor cuts the widget's link back to the
// peer.
class OwnerDrawButtonPeer : public ControlPeerBase {
  public:
    OwnerDrawButtonPeer(DialogWindow& window, Control& control);
    ~OwnerDrawButtonPeer() override;

  protected:
    void ApplyText() override;

  private:
    OwnerDrawButton* button_;
};

}  // namespace ui::qt
