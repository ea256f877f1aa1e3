#include "ui/button.h"

#include "ui/dialog.h"

namespace ui {

void Button::UserClick() {
    if (!IsCreated() || !IsEnabled() || !IsVisible())
        return;
    NotifyParent(Notification::Clicked);
    Parent()->Command(Id());
}

}  // namespace ui
