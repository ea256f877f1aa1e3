// Drop-down list combo boxes as a non-editable QComboBox. The template's height is that of the
// open list; the closed box is as tall as the style makes it.
#pragma once

#include <QComboBox>

#include "ui/qt/control_peer.h"

namespace ui::qt {

class ComboBoxPeer : public ControlPeerBase {
  public:
    ComboBoxPeer(DialogWindow& window, Control& control);

  protected:
    QRect Geometry() const override;
    void SyncKind() override;
    void Apply(const ChangeEvent& change) override;

  private:
    void FillAll();
    void ApplySelection();

    QComboBox* combo_;
};

}  // namespace ui::qt
