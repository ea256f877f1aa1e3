// Edit fields as QLineEdit.
#pragma once

#include <QLineEdit>

#include "ui/qt/control_peer.h"

namespace ui::qt {

class EditPeer : public ControlPeerBase {
  public:
    EditPeer(DialogWindow& window, Control& control);

  protected:
    void ApplyText() override;
    void ApplyStyle() override;
    void Apply(const ChangeEvent& change) override;

  private:
    void ApplyLimit();
    // Connected to textEdited, which setText does not raise, so text copied in from the model does
    // not come back as typing.
    void Typed(const QString& text);

    QLineEdit* edit_;
};

}  // namespace ui::qt
