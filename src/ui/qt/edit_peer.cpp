#include "ui/qt/edit_peer.h"

#include <algorithm>

#include "ui/edit.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {
constexpr int kNoLimit = 32767;  // QLineEdit's own default
}

EditPeer::EditPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), edit_(new QLineEdit(&window)) {
    QObject::connect(edit_, &QLineEdit::textEdited, Context(),
                     [this](const QString& text) { Typed(text); });
    SetWidget(edit_);
}

void EditPeer::Typed(const QString& text) {
    if (Updating())
        return;
    auto* edit = dynamic_cast<Edit*>(&Model());
    if (!edit)
        return;
    edit->UserType(FromQString(text));
    // The model may have taken less than was typed (its limit): show what it holds.
    const QString held = ToQString(Model().Text());
    if (edit_->text() != held) {
        UpdateScope scope(*this);
        const int cursor = std::min(edit_->cursorPosition(), static_cast<int>(held.size()));
        edit_->setText(held);
        edit_->setCursorPosition(cursor);
    }
}

void EditPeer::ApplyLimit() {
    auto* edit = dynamic_cast<Edit*>(&Model());
    const int limit = edit && edit->Limit() > 0
                          ? static_cast<int>(std::min<std::size_t>(edit->Limit(), kNoLimit))
                          : kNoLimit;
    // Text the program sets is never cut, even when it is longer than the user may type.
    edit_->setMaxLength(std::max(limit, static_cast<int>(ToQString(Model().Text()).size())));
}

void EditPeer::ApplyText() {
    const QString text = ToQString(Model().Text());
    ApplyLimit();
    if (edit_->text() != text)
        edit_->setText(text);
}

void EditPeer::ApplyStyle() {
    edit_->setReadOnly(Model().HasStyle(style::kReadOnly));
}

void EditPeer::Apply(const ChangeEvent& change) {
    if (change.what == Change::Limit)
        ApplyLimit();
    if (change.what == Change::ReadOnly)
        ApplyStyle();
}

}  // namespace ui::qt
