// Static text and pictures as QLabel.
#pragma once

#include <QLabel>

#include "ui/qt/control_peer.h"

namespace ui::qt {

class StaticTextPeer : public ControlPeerBase {
  public:
    StaticTextPeer(DialogWindow& window, Control& control);

  protected:
    void ApplyText() override;
    void ApplyStyle() override;

  private:
    QLabel* label_;
};

// A picture shows the template's image at its own size, placed at the template's position:
// the control takes the image's size, whatever size the template gives it.
class PicturePeer : public ControlPeerBase {
  public:
    PicturePeer(DialogWindow& window, Control& control);

  protected:
    QRect Geometry() const override;

  private:
    QLabel* label_;
};

}  // namespace ui::qt
