/*
 * Applies an edit field's rules to typed text: input is dropped when disabled or read-only,
 * otherwise cut to the limit.
 */
#include "ui/edit.h"

#include "platform/text.h"

namespace ui {

void Edit::TakeStateFrom(Control& other) {
    Control::TakeStateFrom(other);
    if (auto* edit = dynamic_cast<Edit*>(&other))
        limit_ = edit->limit_;
}

void Edit::SetLimit(std::size_t characters) {
    limit_ = characters;
    Changed(Change::Limit);
}

void Edit::SetReadOnly(bool readOnly) {
    SetStyle(style::kReadOnly, readOnly);
}

void Edit::UserType(const std::string& text) {
    if (!IsEnabled() || IsReadOnly())
        return;
    std::string typed = limit_ ? platform::Utf8Left(text, limit_) : text;
    // The text replaces the whole content, and is stored before the dialog is notified so that its
    // handler reads the new value.
    Control::SetText(typed);
    NotifyParent(Notification::EditChange);
}

}  // namespace ui
