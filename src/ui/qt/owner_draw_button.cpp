/*
 * Answers each paint event by filling the face and then calling the painter callback, if one is
 * set, to draw over it. The drawing context lives only for that call, so a painter must not keep
 * its pointer.
 */
#include "ui/qt/owner_draw_button.h"

#include <QPainter>

#include "ui/qt/painter_draw_context.h"

namespace ui::qt {

OwnerDrawButton::OwnerDrawButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void OwnerDrawButton::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setFont(font());
    // A button whose model paints nothing still shows a plain face.
    painter.fillRect(rect(), palette().button());
    if (!painter_)
        return;
    PainterDrawContext dc(painter);
    DrawItemRequest request;
    request.dc = &dc;
    request.rect = Rect{0, 0, width(), height()};
    request.focus = hasFocus();
    request.selected = isDown();
    request.disabled = !isEnabled();
    painter_(request);
}

}  // namespace ui::qt
