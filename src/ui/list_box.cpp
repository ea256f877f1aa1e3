/*
 * Stores a list's entries with their selection flags, plus a caret and a horizontal extent, and
 * calls Changed after edits so that the list's display can follow. Program calls such as
 * SetSelected stop there, while UserSelect and UserDoubleClick also notify the parent; user
 * actions are ignored on a disabled list. The caret is an index and the flags live in the entries,
 * so edits that shift entries must adjust or drop the caret.
 */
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

// Tips, context actions and drop handlers survive a reset; only entries, caret and extent go.
void ListBox::Reset() {
    items_.clear();
    caret_ = -1;
    extent_ = 0;
}

// The entries are moved out of the other list, not copied. Tips, context actions and drop handlers
// are not carried over.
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
    // The first entry greater than the text, found by halving.
    int low = 0, high = Count();
    // Entries before low are not greater than the text, and those from high on are. Equal entries
    // send the search right: adding "b" to b, B, d tries index 1, then 2, and inserts at 2, after
    // both equals.
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (LessIgnoringCase(text, items_[mid].text)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return Insert(low, text);
}

void ListBox::AddAll(std::vector<std::string> texts) {
    std::vector<Item> added;
    added.reserve(texts.size());
    for (std::string& t : texts) added.push_back(Item{std::move(t), false});
    texts = {};  // only moved-from strings are left
    if (HasStyle(style::kSorted)) {
        auto less = [](const Item& a, const Item& b) { return LessIgnoringCase(a.text, b.text); };
        // Stable, so new texts that differ only in case keep the order they were given in.
        std::stable_sort(added.begin(), added.end(), less);
        if (items_.empty()) {
            items_.assign(std::move(added));
        } else {
            // Merging needs the listed entries to be in sorted order already; Insert with an
            // explicit index does not check that.
            std::vector<Item> listed = items_.take();
            std::vector<Item> merged;
            merged.reserve(listed.size() + added.size());
            // Entries already listed go first among equals, as one-by-one adds would leave them.
            std::merge(std::make_move_iterator(listed.begin()),
                       std::make_move_iterator(listed.end()),
                       std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                       std::back_inserter(merged), less);
            items_.assign(std::move(merged));
        }
    } else {
        std::vector<Item> all = items_.take();
        for (Item& item : added) all.push_back(std::move(item));
        items_.assign(std::move(all));
    }
    // Entries may have shifted, so the old caret index could point at another one. Selection flags
    // travel inside the entries and stay right.
    caret_ = -1;
    Changed(Change::ItemsReset);
}

int ListBox::Insert(int index, const std::string& text) {
    if (index < 0 || index > Count())
        index = Count();
    items_.insert(static_cast<std::size_t>(index), Item{text, false});
    // Keeps the caret on its entry: with the caret at 2, inserting at 2 moves it to 3, while
    // inserting at 3 leaves it. A caret of -1 stays -1.
    if (caret_ >= index)
        ++caret_;
    Changed(Change::ItemInserted, index);
    return index;
}

void ListBox::Assign(std::vector<std::string> texts) {
    std::vector<Item> items;
    items.reserve(texts.size());
    for (std::string& t : texts) items.push_back(Item{std::move(t), false});
    items_.assign(std::move(items));
    caret_ = -1;
    Changed(Change::ItemsReset);
}

void ListBox::Remove(int index) {
    if (index < 0 || index >= Count())
        return;
    items_.erase(static_cast<std::size_t>(index));
    // Count() is already the reduced count. Removing the caret's own entry leaves the caret on the
    // one that follows, or on the new last one: of three entries with the caret at 2, removing 2
    // gives 1. Removing the only entry gives -1.
    if (caret_ > index || caret_ >= Count())
        --caret_;
    Changed(Change::ItemRemoved, index);
}

int ListBox::FindExact(const std::string& text, int after) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        // The entry at `after` is tried last: with three entries and `after` 1 the order is 2, 0,
        // 1. An empty list never enters the loop, so there is no division by zero.
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (platform::EqualsIgnoreCase(items_[i].text, text))
            return i;
    }
    return -1;
}

void ListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= Count())
        return;
    // Only selecting in a single-selection list clears the others; deselecting touches just this
    // entry and leaves the caret.
    if (!IsExtended() && selected) {
        items_.ForEach([](Item& item) { item.selected = false; });
    }
    items_[index].selected = selected;
    if (selected)
        caret_ = index;
    Changed(Change::Selection);
}

void ListBox::SelectRange(int first, int last, bool selected) {
    if (Count() == 0)
        return;
    // Clamped to the list, so a caller may pass a range that overshoots either end. The caret does
    // not move.
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    for (int i = first; i <= last; ++i) items_[i].selected = selected;
    Changed(Change::Selection);
}

std::vector<int> ListBox::Selection() const {
    std::vector<int> out;
    int i = 0;
    items_.ForEach([&](const Item& item) {
        if (item.selected)
            out.push_back(i);
        ++i;
    });
    return out;
}

int ListBox::SelectedCount() const {
    int count = 0;
    items_.ForEach([&](const Item& item) { count += item.selected ? 1 : 0; });
    return count;
}

// With several entries selected, this is the topmost one.
int ListBox::CurrentSelection() const {
    std::vector<int> selected = Selection();
    return selected.empty() ? -1 : selected.front();
}

// An index out of range clears the selection but leaves the caret where it was.
void ListBox::SetCurrentSelection(int index) {
    items_.ForEach([](Item& item) { item.selected = false; });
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
    std::vector<const std::string*> texts;
    texts.reserve(items_.size());
    // Pointers into the entries avoid copying the texts; the list must not change until the
    // measuring is done.
    items_.ForEach([&](const Item& item) { texts.push_back(&item.text); });
    SetHorizontalExtent(CurrentHost().WidestTextWidth(*this, texts));
}

void ListBox::UserSelect(const std::vector<int>& indices, int caret) {
    if (!IsEnabled())
        return;
    items_.ForEach([](Item& item) { item.selected = false; });
    for (int i : indices) {
        if (i >= 0 && i < Count())
            items_[i].selected = true;
        // A single-selection list looks at the first index only; if that one is out of range,
        // nothing ends up selected.
        if (!IsExtended())
            break;
    }
    if (caret >= -1 && caret < Count())
        caret_ = caret;
    Changed(Change::Selection);
    // Comes last, so the parent sees the new selection and caret when it reacts.
    NotifyParent(Notification::SelChange);
}

std::string ListBox::TipFor(int index) const {
    if (!tips_ || index < 0 || index >= Count())
        return {};
    return tips_(index);
}

bool ListBox::ContextActionEnabled(int action) const {
    if (action < 0 || action >= static_cast<int>(actions_.size()))
        return false;
    const auto& enabled = actions_[static_cast<std::size_t>(action)].enabled;
    return !enabled || enabled();
}

void ListBox::UserContextAction(int index, int action) {
    if (!IsEnabled() || index < 0 || index >= Count())
        return;
    if (!ContextActionEnabled(action))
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
    // Copied, so the handler may replace itself while it runs. It receives all the paths,
    // including those the filter rejects, since one accepted path is enough for TakesDrop.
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
        // A double-click on an entry already selected in an extended list keeps the whole
        // selection, and no SelChange is sent.
        caret_ = index;
    }
    NotifyParent(Notification::DoubleClick);
}

std::vector<std::string> ListBox::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) texts.push_back(items_.at(i).text);
    return texts;
}

}  // namespace ui
