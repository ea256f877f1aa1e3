// The base of every control model. A control holds its own state; when a host shows the dialog,
// the control's peer (the host's widget) is told of every change and reads the new state back.
// A user action on the widget goes the other way: the host calls the control's User* operation,
// which updates the model first and then tells the dialog, as the program expects.
#pragma once

#include <string>

#include "ui/dialog_template.h"
#include "ui/font.h"

namespace ui {

class Control;
class Dialog;
struct TreeItem;

enum class Change {
    Text,
    Enabled,
    Visible,
    Focus,
    Font,
    ReadOnly,
    Limit,
    Repaint,
    Redraw,
    Style,
    ItemsReset,    // list or combo box: everything changed
    ItemInserted,  // index
    ItemRemoved,   // index
    Selection,
    HorizontalExtent,
    TreeItemInserted,  // item
    TreeItemRemoving,  // item, still alive while the peer is told
    TreeItemChanged,   // item: expanded state or text
    Scroll,
    EnsureVisible,  // item: scroll it into view when it lies outside
    Menu,           // button: its menu's entries
    Rebound,        // a member control took over this widget: the peer now serves `control`
};

struct ChangeEvent {
    Change what;
    int index = -1;
    const TreeItem* item = nullptr;
};

// The host's side of a control.
class ControlPeer {
  public:
    virtual ~ControlPeer() = default;
    virtual void OnModelChange(Control& control, const ChangeEvent& change) = 0;
};

// What a control tells its dialog.
enum class Notification {
    Clicked,
    SelChange,
    DoubleClick,
    EditChange,
    ItemExpanded,
    TreeSelChanged,
    // Enter on the focused control, raised only when its dialog handles it there (a list that
    // adds its selection, a tree that opens its folder); otherwise Enter is the dialog's.
    EnterKey
};

class Control {
  public:
    explicit Control(ControlKind kind) : kind_(kind) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    int Id() const { return id_; }
    Dialog* Parent() const { return parent_; }
    // True while the control belongs to an open dialog.
    bool IsCreated() const { return parent_ != nullptr; }
    std::uint32_t Style() const { return style_; }
    bool HasStyle(std::uint32_t bit) const { return (style_ & bit) != 0; }
    void SetStyle(std::uint32_t bit, bool on);
    const ControlTemplate* Template() const { return template_; }

    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& text);
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    bool HasFocus() const;
    void SetFocus();
    const Font* GetFont() const { return font_; }
    void SetFont(const Font* font);
    // Suspends or resumes painting of this control while many changes are made.
    void SetRedraw(bool on);
    bool IsRedrawOn() const { return redraw_; }
    // Asks the host to repaint the control.
    void Invalidate(bool erase = true);

    ControlPeer* Peer() const { return peer_; }
    void SetPeer(ControlPeer* peer) { peer_ = peer; }

    // Used by Dialog when it opens or closes: the control starts each showing afresh from its
    // template, as a newly made window does.
    void Attach(Dialog* parent, const ControlTemplate& tmpl);
    void Detach();
    // Takes over the live state of `other` (same control), for a member that subclasses a
    // control the dialog made itself.
    virtual void TakeStateFrom(Control& other);

  protected:
    // Resets the kind-specific state; called by Attach.
    virtual void Reset() {}
    void Changed(Change what, int index = -1, const TreeItem* item = nullptr);
    void NotifyParent(Notification code);

  private:
    ControlKind kind_;
    int id_ = -1;
    Dialog* parent_ = nullptr;
    const ControlTemplate* template_ = nullptr;
    std::uint32_t style_ = 0;
    std::string text_;
    bool enabled_ = true;
    bool visible_ = true;
    bool redraw_ = true;
    const Font* font_ = nullptr;
    ControlPeer* peer_ = nullptr;
};

}  // namespace ui
