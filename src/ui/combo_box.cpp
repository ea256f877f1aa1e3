/*
 * Keeps a list of strings and the index of the selected one, with -1 for none. Insertions and
 * removals shift that index so that it stays on the same string, and listeners hear of a change
 * through Changed once the state is settled. Reset empties the list without that report, where
 * Clear makes it. Only a choice by the user also notifies the parent.
 */
#include "ui/combo_box.h"

#include <algorithm>

#include "platform/text.h"

namespace ui {

void ComboBox::Reset() {
    items_.clear();
    selection_ = -1;
}

void ComboBox::TakeStateFrom(Control& other) {
    Control::TakeStateFrom(other);
    if (auto* combo = dynamic_cast<ComboBox*>(&other)) {
        items_ = std::move(combo->items_);
        selection_ = combo->selection_;
    }
}

void ComboBox::Clear() {
    items_.clear();
    selection_ = -1;
    Changed(Change::ItemsReset);
}

int ComboBox::Add(const std::string& text) {
    int index = Count();
    // A sorted list takes a string after its equals, ignoring case: "b" added to "A", "B", "C"
    // gets index 2. Otherwise it goes at the end.
    if (HasStyle(style::kSorted)) {
        auto at = std::upper_bound(items_.begin(), items_.end(), text,
                                   [](const std::string& a, const std::string& b) {
                                       return platform::CompareIgnoreCase(a, b) < 0;
                                   });
        index = static_cast<int>(at - items_.begin());
    }
    items_.insert(items_.begin() + index, text);
    if (selection_ >= index)
        ++selection_;
    Changed(Change::ItemInserted, index);
    return index;
}

void ComboBox::Remove(int index) {
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    if (selection_ == index) {
        selection_ = -1;
    } else if (selection_ > index) {
        --selection_;
    }
    Changed(Change::ItemRemoved, index);
}

void ComboBox::SetCurrentSelection(int index) {
    // An index out of range clears the selection instead of being refused.
    selection_ = (index >= 0 && index < Count()) ? index : -1;
    Changed(Change::Selection);
}

std::string ComboBox::SelectedText() const {
    return selection_ >= 0 ? items_[selection_] : std::string();
}

// The search starts after `after`, wraps, and tries `after` itself last: with three items and
// after 1 it goes 2, 0, 1. An empty list skips the loop, so the modulo never sees zero.
int ComboBox::FindExact(const std::string& text, int after) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (platform::EqualsIgnoreCase(items_[i], text))
            return i;
    }
    return -1;
}

int ComboBox::SelectPrefix(const std::string& prefix, int after) {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (platform::StartsWithIgnoreCase(items_[i], prefix)) {
            SetCurrentSelection(i);
            return i;
        }
    }
    // No match leaves the selection as it was.
    return -1;
}

void ComboBox::UserSelect(int index) {
    if (!IsEnabled() || index < 0 || index >= Count())
        return;
    selection_ = index;
    Changed(Change::Selection);
    NotifyParent(Notification::SelChange);
}

}  // namespace ui
