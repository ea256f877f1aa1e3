// A single-line edit field.
#pragma once

#include <cstddef>

#include "ui/control.h"

namespace ui {

class Edit : public Control {
  public:
    Edit() : Control(ControlKind::Edit) {}

    // The most characters the user can type (0: no limit). Text set by the program is not cut.
    void SetLimit(std::size_t characters);
    std::size_t Limit() const { return limit_; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return HasStyle(style::kReadOnly); }

    // The user typed: the field takes at most Limit() characters and tells the dialog.
    void UserType(const std::string& text);

  protected:
    void Reset() override { limit_ = 0; }
    void TakeStateFrom(Control& other) override;

  private:
    std::size_t limit_ = 0;
};

}  // namespace ui
