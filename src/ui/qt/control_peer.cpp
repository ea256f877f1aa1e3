/*
 * Keeps one widget in step with its control in two ways: Sync copies the whole state,
 * OnModelChange copies the part that one change names. Both hold an UpdateScope while they write,
 * so Updating can tell the signals raised meanwhile from the user's. A kind adds its share by
 * overriding hooks such as ApplyText and SyncKind. SetWidget has to come before either path, since
 * both use the widget without a null check.
 */
#include "ui/qt/control_peer.h"

#include <QAbstractScrollArea>
#include <cmath>

#include "ui/qt/dialog_units.h"
#include "ui/qt/dialog_window.h"

namespace ui::qt {

ControlPeerBase::ControlPeerBase(DialogWindow& window, Control& control)
    : window_(window), control_(&control), context_(std::make_unique<QObject>()) {}

ControlPeerBase::~ControlPeerBase() = default;

bool ControlPeerBase::Updating() const {
    // A counter rather than a flag, because scopes nest: a Rebound change holds one in
    // OnModelChange and a second in Sync.
    return updating_ > 0 || window_.Showing();
}

void ControlPeerBase::SetWidget(QWidget* widget) {
    widget_ = widget;
}

QRect ControlPeerBase::Geometry() const {
    const ControlTemplate* t = control_->Template();
    if (!t)
        return {};
    return window_.Units().ToPixels(t->x, t->y, t->width, t->height);
}

QRect ControlPeerBase::Placement() const {
    const QRect base = Geometry();
    const auto share = [](double fraction, int pixels) {
        return static_cast<int>(std::lround(fraction * pixels));
    };
    const int dx = share(stretch_.moveX, extra_.width());
    const int dy = share(stretch_.moveY, extra_.height());
    // Edges are rounded, not the size: with moveX 0.5, growX 0.5 and 101 extra pixels the left
    // edge moves 51, the width gains 101 - 51 = 50, and the right edge moves exactly 101.
    return QRect(base.x() + dx, base.y() + dy,
                 base.width() + share(stretch_.moveX + stretch_.growX, extra_.width()) - dx,
                 base.height() + share(stretch_.moveY + stretch_.growY, extra_.height()) - dy);
}

void ControlPeerBase::Stretch(const ControlStretch& stretch, QSize extra) {
    stretch_ = stretch;
    extra_ = extra;
    widget_->setGeometry(Placement());
}

void ControlPeerBase::ApplyFont() {
    const Font* font = control_->GetFont();
    widget_->setFont(font ? ToQFont(*font) : window_.DialogFont());
}

void ControlPeerBase::Sync() {
    UpdateScope scope(*this);
    ApplyFont();
    widget_->setGeometry(Placement());
    widget_->setEnabled(control_->IsEnabled());
    widget_->setVisible(control_->IsVisible());
    widget_->setUpdatesEnabled(control_->IsRedrawOn());
    ApplyStyle();
    ApplyText();
    SyncKind();
    if (control_->HasFocus() && !widget_->hasFocus())
        widget_->setFocus(Qt::OtherFocusReason);
}

void ControlPeerBase::OnModelChange(Control& control, const ChangeEvent& change) {
    // Taken over before anything reads it, so that the hooks, which go through Model(), see the
    // control that sent the change.
    control_ = &control;
    UpdateScope scope(*this);
    switch (change.what) {
        case Change::Text:
            ApplyText();
            break;
        case Change::Enabled:
            widget_->setEnabled(control.IsEnabled());
            break;
        case Change::Visible:
            widget_->setVisible(control.IsVisible());
            break;
        case Change::Focus:
            if (control.HasFocus() && !widget_->hasFocus())
                widget_->setFocus(Qt::OtherFocusReason);
            break;
        case Change::Font:
            ApplyFont();
            ApplyText();
            break;
        case Change::Redraw:
            widget_->setUpdatesEnabled(control.IsRedrawOn());
            break;
        case Change::Repaint:
            widget_->update();
            // A scroll area draws its content on the viewport, a widget of its own that the update
            // above does not cover.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget_))
                area->viewport()->update();
            break;
        case Change::Style:
            ApplyStyle();
            break;
        case Change::Rebound:
            Sync();
            break;
        default:
            Apply(change);
            break;
    }
}

QWidget* WidgetOf(const Control& control) {
    // The cast gives null for a control without a peer too.
    auto* peer = dynamic_cast<ControlPeerBase*>(control.Peer());
    return peer ? peer->Widget() : nullptr;
}

}  // namespace ui::qt
