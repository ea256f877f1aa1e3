#include "ui/button.h"

#include "ui/dialog.h"

namespace ui {

void Button::UserClick() {
    // A button with a menu sends no command of its own: only the entry chosen runs.
    if (!IsCreated() || !IsEnabled() || !IsVisible() || !menu_.empty())
        return;
    NotifyParent(Notification::Clicked);
    Parent()->Command(Id());
}

void Button::SetMenu(std::vector<MenuEntry> entries) {
    menu_ = std::move(entries);
    Changed(Change::Menu);
}

void Button::UserMenuChoice(int index) {
    if (!IsCreated() || !IsEnabled() || !IsVisible() || index < 0 ||
        index >= static_cast<int>(menu_.size()))
        return;
    // Copied: the entry may change the menu.
    auto run = menu_[static_cast<std::size_t>(index)].run;
    // An entry may have no action, and calling an empty std::function would throw.
    if (run)
        run();
}

}  // namespace ui
