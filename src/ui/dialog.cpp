/*
 * Runs the life of a dialog and routes its input. Create builds one control per template entry,
 * Initialize runs the setup and places the first focus, and Destroy detaches and drops the
 * controls. slots_ names the control now serving each entry, while owned_ keeps those made here,
 * so Subclass can swap a slot without freeing anything. PressKey turns keys into commands, Command
 * passes them to a bound handler or else to a virtual default, and EndDialog hands the result to
 * the host.
 */
#include "ui/dialog.h"

#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/host.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/tree_view.h"

namespace ui {
namespace {

std::unique_ptr<Control> MakeControl(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return std::make_unique<Button>();
        case ControlKind::OwnerDrawButton:
            // It paints nothing until a member that draws takes it over.
            return std::make_unique<Button>(ControlKind::OwnerDrawButton);
        case ControlKind::Edit:
            return std::make_unique<Edit>();
        case ControlKind::ListBox:
            return std::make_unique<ListBox>();
        case ControlKind::ComboBox:
            return std::make_unique<ComboBox>();
        case ControlKind::TreeView:
            return std::make_unique<TreeView>();
        case ControlKind::Static:
        case ControlKind::Picture: {
            struct Shown : Control {
                explicit Shown(ControlKind k) : Control(k) {}
            };
            return std::make_unique<Shown>(kind);
        }
    }
    return nullptr;
}

bool TakesFocus(const Control& c) {
    return c.IsEnabled() && c.IsVisible() && c.Kind() != ControlKind::Static &&
           c.Kind() != ControlKind::Picture;
}

}  // namespace

Dialog::Dialog(const DialogTemplate& tmpl) : template_(&tmpl), caption_(tmpl.caption) {}

Dialog::~Dialog() {
    if (open_)
        Destroy();
}

int Dialog::DoModal() {
    return CurrentHost().RunModal(*this);
}

// The result is stored before the host is told, so HasEnded and Result are already right when
// EndModal runs. On a dialog that is not open the call is ignored.
void Dialog::EndDialog(int result) {
    if (!open_)
        return;
    ended_ = true;
    result_ = result;
    CurrentHost().EndModal(*this, result);
}

void Dialog::SetCaption(const std::string& caption) {
    caption_ = caption;
    // A caption change shows through the host's next look at the dialog; the window title is
    // the only widget state that is not a control's.
    if (open_)
        CurrentHost().Invalidate(*this, false);
}

// Only the state of one showing is rebuilt. Handlers, accelerators and system menu entries stay,
// so they need binding only once.
void Dialog::Create() {
    if (open_)
        Destroy();
    caption_ = template_->caption;
    ended_ = false;
    result_ = 0;
    focused_ = nullptr;
    owned_.clear();
    slots_.clear();
    for (const ControlTemplate& tmpl : template_->controls) {
        owned_.push_back(MakeControl(tmpl.kind));
        slots_.push_back(owned_.back().get());
        slots_.back()->Attach(this, tmpl);
    }
    open_ = true;
}

void Dialog::Initialize() {
    // OnInitDialog can place the focus itself: a focus already set is kept even when it returns
    // true.
    if (OnInitDialog() && !focused_) {
        for (Control* c : slots_) {
            if (TakesFocus(*c)) {
                SetFocusTo(c);
                break;
            }
        }
    }
}

void Dialog::Destroy() {
    // Detach must come before owned_ is cleared, since slots_ points into it. Members in slots_
    // are not owned, and must forget their parent and peer to be ready for the next showing.
    for (Control* c : slots_) c->Detach();
    slots_.clear();
    owned_.clear();
    focused_ = nullptr;
    open_ = false;
}

std::vector<Control*> Dialog::Controls() const {
    return slots_;
}

Control* Dialog::GetControl(int id) const {
    for (Control* c : slots_) {
        if (c->Id() == id)
            return c;
    }
    return nullptr;
}

// Swaps `member` into the slot of the control with that id. The kinds must match, except that a
// push button may take over an owner-drawn slot. Repeating the call for the same member changes
// nothing.
bool Dialog::Subclass(int id, Control& member) {
    for (Control*& slot : slots_) {
        if (slot->Id() != id)
            continue;
        if (slot == &member)
            return true;
        if (slot->Kind() != member.Kind() && !(slot->Kind() == ControlKind::OwnerDrawButton &&
                                               member.Kind() == ControlKind::PushButton)) {
            return false;
        }
        Control* old = slot;
        // The state is taken before the old control is detached, because Detach clears the parent
        // and peer that the member needs. The old control then stays unused in owned_ until
        // Destroy.
        member.TakeStateFrom(*old);
        if (focused_ == old)
            focused_ = &member;
        slot = &member;
        old->Detach();
        // The host's widget now speaks to the member.
        if (member.Peer())
            member.Peer()->OnModelChange(member, ChangeEvent{Change::Rebound});
        return true;
    }
    return false;
}

void Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    DoDataExchange(dx);
}

void Dialog::Command(int id) {
    // A bound handler replaces the default: with one for IDOK, OnOK runs only if the handler calls
    // it.
    if (auto it = commands_.find(id); it != commands_.end()) {
        it->second();
        return;
    }
    switch (id) {
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            OnCancel();
            break;
        case ID_HELP:
            OnHelp();
            break;
        default:
            break;
    }
}

void Dialog::Notify(int id, Notification code) {
    if (auto it = notifications_.find({id, code}); it != notifications_.end())
        it->second();
}

bool Dialog::PressKey(Key key, int modifiers) {
    for (const Accelerator& a : accelerators_) {
        if (a.key == key && a.modifiers == modifiers) {
            Command(a.command);
            return true;
        }
    }
    // Accelerators match modifiers exactly, and the built-in keys work only without any, so
    // Ctrl+Enter does nothing unless the table lists it.
    if (modifiers != 0)
        return false;
    switch (key) {
        case Key::Enter: {
            if (focused_ && notifications_.count({focused_->Id(), Notification::EnterKey})) {
                Notify(focused_->Id(), Notification::EnterKey);
                return true;
            }
            for (Control* c : slots_) {
                if (c->Kind() == ControlKind::PushButton && c->HasStyle(style::kDefaultButton)) {
                    if (c->IsEnabled() && c->IsVisible())
                        Command(c->Id());
                    // A disabled or hidden default button still uses up the key, so Enter does not
                    // fall through to IDOK and get past it.
                    return true;
                }
            }
            Command(IDOK);
            return true;
        }
        case Key::Escape:
            Command(IDCANCEL);
            return true;
        case Key::F1:
            Command(ID_HELP);
            return true;
        default:
            return false;
    }
}

void Dialog::AppendSystemMenu(int command, const std::string& text) {
    systemMenu_.push_back(SystemMenuItem{command, text});
}

void Dialog::SetRedraw(bool on) {
    if (open_)
        CurrentHost().SetRedraw(*this, on);
}

void Dialog::Invalidate(bool erase) {
    if (open_)
        CurrentHost().Invalidate(*this, erase);
}

void Dialog::SetFocusTo(Control* control) {
    Control* old = focused_;
    // focused_ moves before either peer is told, so the old control's HasFocus is already false
    // when its peer asks. A null control just clears the focus.
    focused_ = control;
    if (old && old != control) {
        if (ControlPeer* p = old->Peer())
            p->OnModelChange(*old, ChangeEvent{Change::Focus});
    }
    if (control) {
        if (ControlPeer* p = control->Peer())
            p->OnModelChange(*control, ChangeEvent{Change::Focus});
    }
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void Dialog::OnClose() {
    OnCancel();
}

void Dialog::OnHelp() {
    CurrentHost().ShowHelp();
}

void Dialog::OnCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

void Dialog::OnNotification(int id, Notification code, std::function<void()> handler) {
    // One handler is kept for each pair of id and code; binding again replaces the earlier one.
    notifications_[{id, code}] = std::move(handler);
}

void DataExchange::Control(int id, ui::Control& member) {
    // DoDataExchange runs on every UpdateData, so a member already in place is skipped. Detach
    // clears its parent at closing, which makes the next showing subclass it again.
    if (member.Parent() != &dialog_ || member.Id() != id)
        dialog_.Subclass(id, member);
}

void DataExchange::Text(int id, std::string& value) {
    ui::Control* c = dialog_.GetControl(id);
    if (!c)
        return;
    if (save_) {
        value = c->Text();
    } else {
        c->SetText(value);
    }
}

void DataExchange::Text(int id, std::string& value, std::size_t limit) {
    ui::Control* c = dialog_.GetControl(id);
    if (!c)
        return;
    if (!save_) {
        // Controls that are not edits ignore the limit but still exchange their text.
        if (auto* edit = dynamic_cast<Edit*>(c))
            edit->SetLimit(limit);
    }
    Text(id, value);
}

}  // namespace ui
