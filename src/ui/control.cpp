/*
 * Holds the state shared by all controls and passes word of it two ways: Changed tells the peer,
 * NotifyParent tells the dialog. Setters store the new value before calling Changed, because the
 * peer reads it back from the model. Either link may be null, and the call then does nothing.
 */
#include "ui/control.h"

#include "ui/dialog.h"

namespace ui {

void Control::SetStyle(std::uint32_t bit, bool on) {
    std::uint32_t next = on ? (style_ | bit) : (style_ & ~bit);
    if (next == style_)
        return;
    style_ = next;
    Changed(Change::Style);
}

void Control::SetText(const std::string& text) {
    text_ = text;
    Changed(Change::Text);
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Changed(Change::Enabled);
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    Changed(Change::Visible);
}

bool Control::HasFocus() const {
    return parent_ && parent_->FocusedControl() == this;
}

void Control::SetFocus() {
    if (parent_)
        parent_->SetFocusTo(this);
}

void Control::SetFont(const Font* font) {
    font_ = font;
    Changed(Change::Font);
}

void Control::SetRedraw(bool on) {
    if (redraw_ == on)
        return;
    redraw_ = on;
    Changed(Change::Redraw);
}

void Control::Invalidate(bool erase) {
    (void)erase;
    Changed(Change::Repaint);
}

// Fields are set directly, so no change is reported. Reset comes last so that an override finds
// the template's values in place. The template is kept by address and must outlive its use here.
void Control::Attach(Dialog* parent, const ControlTemplate& tmpl) {
    parent_ = parent;
    template_ = &tmpl;
    id_ = tmpl.id;
    style_ = tmpl.style;
    text_ = tmpl.text;
    enabled_ = !(tmpl.style & style::kDisabled);
    visible_ = !(tmpl.style & style::kHidden);
    redraw_ = true;
    font_ = nullptr;
    peer_ = nullptr;
    Reset();
}

void Control::Detach() {
    parent_ = nullptr;
    peer_ = nullptr;
}

// kind_ is not copied, so a push button that takes over an owner-drawn one keeps its own kind.
void Control::TakeStateFrom(Control& other) {
    parent_ = other.parent_;
    template_ = other.template_;
    id_ = other.id_;
    style_ = other.style_;
    text_ = other.text_;
    enabled_ = other.enabled_;
    visible_ = other.visible_;
    redraw_ = other.redraw_;
    font_ = other.font_;
    peer_ = other.peer_;
}

void Control::Changed(Change what, int index, const TreeItem* item) {
    if (peer_)
        peer_->OnModelChange(*this, ChangeEvent{what, index, item});
}

void Control::NotifyParent(Notification code) {
    if (parent_)
        parent_->Notify(id_, code);
}

}  // namespace ui
