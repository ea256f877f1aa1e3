// A push button that paints nothing itself: every paint asks its painter, which hands a
// drawing context and the button's state to the model's DrawItem.
#pragma once

#include <QAbstractButton>
#include <functional>

#include "ui/draw_context.h"

namespace ui::qt {

class OwnerDrawButton : public QAbstractButton {
  public:
    using Painter = std::function<void(const DrawItemRequest&)>;

    explicit OwnerDrawButton(QWidget* parent);
    void SetPainter(Painter painter) { painter_ = std::move(painter); }
    QSize sizeHint() const override { return {75, 23}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Painter painter_;
};

}  // namespace ui::qt
