// A drop-down list combo box.
#pragma once

#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

class ComboBox : public Control {
  public:
    ComboBox() : Control(ControlKind::ComboBox) {}

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& TextAt(int index) const { return items_.at(index); }
    void Clear();
    // In order ignoring case when sorted (after equal entries), else at the end.
    int Add(const std::string& text);
    void Remove(int index);
    int CurrentSelection() const { return selection_; }
    void SetCurrentSelection(int index);  // -1 clears it
    // The text of the selected entry, or "" when none.
    std::string SelectedText() const;
    // The first entry after `after` equal to text ignoring case, wrapping round; or -1.
    int FindExact(const std::string& text, int after = -1) const;
    // Selects the first entry after `after` that begins with prefix ignoring case, wrapping
    // round; returns it, or -1 (the selection then stays as it was).
    int SelectPrefix(const std::string& prefix, int after = -1);

    void UserSelect(int index);

  protected:
    void Reset() override;
    void TakeStateFrom(Control& other) override;

  private:
    std::vector<std::string> items_;
    int selection_ = -1;
};

}  // namespace ui
