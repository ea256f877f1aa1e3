// A list box: entries of text, one or extended selection, a caret, a horizontal extent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/blocked_vector.h"
#include "ui/control.h"

namespace ui {

class ListBox : public Control {
  public:
    ListBox() : Control(ControlKind::ListBox) {}

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& TextAt(int index) const { return items_.at(index).text; }
    // Every item's text, in the list's order.
    std::vector<std::string> Texts() const;
    void Clear();
    // Adds an entry: in order ignoring case when the list is sorted (after entries that compare
    // equal), else at the end. Returns its index.
    int Add(const std::string& text);
    // Adds many entries at once, with the same result as adding them one by one.
    void AddAll(std::vector<std::string> texts);
    // Inserts at index (-1 or Count(): at the end); returns the index.
    int Insert(int index, const std::string& text);
    // Replaces every entry by `texts`, in this order.
    void Assign(std::vector<std::string> texts);
    void Remove(int index);
    // The first entry after `after` equal to text ignoring case (searching all entries, wrapping
    // round), or -1.
    int FindExact(const std::string& text, int after = -1) const;

    bool IsExtended() const { return HasStyle(style::kExtendedSel); }
    bool IsSelected(int index) const { return items_.at(index).selected; }
    void SetSelected(int index, bool selected);
    // Selects or deselects first..last inclusive.
    void SelectRange(int first, int last, bool selected);
    std::vector<int> Selection() const;  // ascending
    int SelectedCount() const;
    // Single selection: the selected entry or -1; setting -1 clears it.
    int CurrentSelection() const;
    void SetCurrentSelection(int index);
    int Caret() const { return caret_; }
    void SetCaret(int index);
    int HorizontalExtent() const { return extent_; }
    void SetHorizontalExtent(int pixels);
    // Sets the extent to the width of the widest entry as the host draws it (0 when empty),
    // so that every entry can be scrolled to its end.
    void FitHorizontalExtent();

    // Extras a desktop offers around the list: a tip for an entry (empty: none), actions of
    // the entry's context menu, and files dropped on the list from a file manager.
    using TipProvider = std::function<std::string(int index)>;
    struct ContextAction {
        std::string text;
        std::function<void(int index)> run;
        // Asked each time the menu opens; no function: always enabled.
        std::function<bool()> enabled = {};
    };
    using DropHandler = std::function<void(const std::vector<std::string>& paths)>;
    void SetTipProvider(TipProvider provider) { tips_ = std::move(provider); }
    std::string TipFor(int index) const;
    void SetContextActions(std::vector<ContextAction> actions) { actions_ = std::move(actions); }
    const std::vector<ContextAction>& ContextActions() const { return actions_; }
    bool ContextActionEnabled(int action) const;
    void SetDropHandler(DropHandler handler) { drop_ = std::move(handler); }
    bool AcceptsDrops() const { return static_cast<bool>(drop_); }
    // Which dropped paths the list takes; a drag that holds none of them is refused while it
    // is still over the list. Without a filter every path is taken.
    using DropFilter = std::function<bool(const std::string& path)>;
    void SetDropFilter(DropFilter filter) { dropFilter_ = std::move(filter); }
    bool TakesDrop(const std::vector<std::string>& paths) const;

    // User actions: the selection becomes exactly `indices` with the caret at `caret`.
    void UserSelect(const std::vector<int>& indices, int caret);
    void UserDoubleClick(int index);
    // The user chose action `action` of the context menu of entry `index`.
    void UserContextAction(int index, int action);
    void UserDrop(const std::vector<std::string>& paths);

  protected:
    void Reset() override;
    void TakeStateFrom(Control& other) override;

  private:
    struct Item {
        std::string text;
        bool selected = false;
    };
    // Blocks rather than one vector: names inserted one by one into a long list do not move
    // all the entries after them each time.
    BlockedVector<Item> items_;
    int caret_ = -1;
    int extent_ = 0;
    TipProvider tips_;
    std::vector<ContextAction> actions_;
    DropHandler drop_;
    DropFilter dropFilter_;
};

}  // namespace ui
