#include "ui/list_box.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/host.h"

namespace ui {
namespace {
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return platform::CompareIgnoreCase(a, b) < 0;
}
}  // namespace

void ListBox::Reset() {
    items_.clear();
    caret_ = -1;
    extent_ = 0;
}

void ListBox::TakeStateFrom(Control& other) {
    Control::TakeStateFrom(other);
    if (auto* list = dynamic_cast<ListBox*>(&other)) {
        items_ = std::move(list->items_);
        caret_ = list->caret_;
        extent_ = list->extent_;
    }
}

void ListBox::Clear() {
    items_.clear();
    caret_ = -1;
    Changed(Change::ItemsReset);
}

int ListBox::Add(const std::string& text) {
    if (!HasStyle(style::kSorted))
        return Insert(-1, text);
    auto at = std::upper_bound(
        items_.begin(), items_.end(), text,
        [](const std::string& t, const Item& item) { return LessIgnoringCase(t, item.text); });
    return Insert(static_cast<int>(at - items_.begin()), text);
}

void ListBox::AddAll(std::vector<std::string> texts) {
    std::vector<Item> added;
    added.reserve(texts.size());
    for (std::string& t : texts) added.push_back(Item{std::move(t), false});
    if (HasStyle(style::kSorted)) {
        auto less = [](const Item& a, const Item& b) { return LessIgnoringCase(a.text, b.text); };
        std::stable_sort(added.begin(), added.end(), less);
        std::vector<Item> merged;
        merged.reserve(items_.size() + added.size());
        // Entries already listed go first among equals, as one-by-one adds would leave them.
        std::merge(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                   std::back_inserter(merged), less);
        items_ = std::move(merged);
    } else {
        for (Item& item : added) items_.push_back(std::move(item));
    }
    caret_ = -1;
    Changed(Change::ItemsReset);
}

int ListBox::Insert(int index, const std::string& text) {
    if (index < 0 || index > Count())
        index = Count();
    items_.insert(items_.begin() + index, Item{text, false});
    if (caret_ >= index)
        ++caret_;
    Changed(Change::ItemInserted, index);
    return index;
}

void ListBox::Assign(std::vector<std::string> texts) {
    items_.clear();
    items_.reserve(texts.size());
    for (std::string& t : texts) items_.push_back(Item{std::move(t), false});
    caret_ = -1;
    Changed(Change::ItemsReset);
}

void ListBox::Remove(int index) {
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    if (caret_ > index || caret_ >= Count())
        --caret_;
    Changed(Change::ItemRemoved, index);
}

int ListBox::FindExact(const std::string& text, int after) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (platform::EqualsIgnoreCase(items_[i].text, text))
            return i;
    }
    return -1;
}

void ListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= Count())
        return;
    if (!IsExtended() && selected) {
        for (Item& item : items_) item.selected = false;
    }
    items_[index].selected = selected;
    if (selected)
        caret_ = index;
    Changed(Change::Selection);
}

void ListBox::SelectRange(int first, int last, bool selected) {
    if (Count() == 0)
        return;
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    for (int i = first; i <= last; ++i) items_[i].selected = selected;
    Changed(Change::Selection);
}

std::vector<int> ListBox::Selection() const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].selected)
            out.push_back(i);
    }
    return out;
}

int ListBox::SelectedCount() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

int ListBox::CurrentSelection() const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].selected)
            return i;
    }
    return -1;
}

void ListBox::SetCurrentSelection(int index) {
    for (Item& item : items_) item.selected = false;
    if (index >= 0 && index < Count()) {
        items_[index].selected = true;
        caret_ = index;
    }
    Changed(Change::Selection);
}

void ListBox::SetCaret(int index) {
    if (index < -1 || index >= Count())
        return;
    caret_ = index;
    Changed(Change::Selection);
}

void ListBox::SetHorizontalExtent(int pixels) {
    extent_ = pixels;
    Changed(Change::HorizontalExtent);
}

void ListBox::FitHorizontalExtent() {
    Host& host = CurrentHost();
    int widest = 0;
    for (const Item& item : items_) widest = std::max(widest, host.TextWidth(*this, item.text));
    SetHorizontalExtent(widest);
}

void ListBox::UserSelect(const std::vector<int>& indices, int caret) {
    if (!IsEnabled())
        return;
    for (Item& item : items_) item.selected = false;
    for (int i : indices) {
        if (i >= 0 && i < Count())
            items_[i].selected = true;
        if (!IsExtended())
            break;
    }
    if (caret >= -1 && caret < Count())
        caret_ = caret;
    Changed(Change::Selection);
    NotifyParent(Notification::SelChange);
}

std::string ListBox::TipFor(int index) const {
    if (!tips_ || index < 0 || index >= Count())
        return {};
    return tips_(index);
}

void ListBox::UserContextAction(int index, int action) {
    if (!IsEnabled() || index < 0 || index >= Count())
        return;
    if (action < 0 || action >= static_cast<int>(actions_.size()))
        return;
    // Copied: the action may change the list's actions.
    auto run = actions_[static_cast<std::size_t>(action)].run;
    if (run)
        run(index);
}

bool ListBox::TakesDrop(const std::vector<std::string>& paths) const {
    if (!drop_)
        return false;
    if (!dropFilter_)
        return !paths.empty();
    return std::any_of(paths.begin(), paths.end(), dropFilter_);
}

void ListBox::UserDrop(const std::vector<std::string>& paths) {
    if (!IsEnabled() || !TakesDrop(paths))
        return;
    auto drop = drop_;
    drop(paths);
}

void ListBox::UserDoubleClick(int index) {
    if (!IsEnabled() || index < 0 || index >= Count())
        return;
    // The first click of a double-click selects the entry.
    if (!IsExtended() || !items_[index].selected) {
        UserSelect({index}, index);
    } else {
        caret_ = index;
    }
    NotifyParent(Notification::DoubleClick);
}

}  // namespace ui
