// Push buttons, plain or owner-drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/draw_context.h"

namespace ui {

class Button : public Control {
  public:
    Button() : Control(ControlKind::PushButton) {}
    // An owner-drawn button passes ControlKind::OwnerDrawButton.
    explicit Button(ControlKind kind) : Control(kind) {}

    bool IsDefault() const { return HasStyle(style::kDefaultButton); }
    bool IsOwnerDrawn() const { return Kind() == ControlKind::OwnerDrawButton; }

    // Paints an owner-drawn button; the host calls it whenever the button must be painted.
    virtual void DrawItem(const DrawItemRequest& request) { (void)request; }

    // The user clicked the button: an enabled, visible button without a menu sends its command
    // to the dialog.
    void UserClick();

    // A button with a menu opens it when pressed, instead of sending its command.
    struct MenuEntry {
        std::string text;
        std::function<void()> run;
    };
    void SetMenu(std::vector<MenuEntry> entries);
    const std::vector<MenuEntry>& Menu() const { return menu_; }
    // The user chose entry `index` of the button's menu.
    void UserMenuChoice(int index);

  private:
    std::vector<MenuEntry> menu_;
};

// Static text and pictures: they only show.
class StaticText : public Control {
  public:
    StaticText() : Control(ControlKind::Static) {}
};

}  // namespace ui
