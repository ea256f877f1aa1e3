// The list box model: sorted insertion ignoring case, bulk adds, selection, and look-ups.
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using Texts = std::vector<std::string>;

// Reads the list through Count and TextAt in index order, so a comparison with a Texts value
// checks both the number of entries and their order.
Texts TextsOf(const ui::ListBox& list) {
    Texts out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.TextAt(i));
    return out;
}

class ListBoxTest : public ::testing::Test {
  protected:
    // The styles are set while the lists are still empty. single_ gets none, so it stands for the
    // default: unsorted, with one selection at a time. GoogleTest builds a new fixture for each
    // test, so no entries carry over.
    ListBoxTest() {
        sorted_.SetStyle(ui::style::kSorted, true);
        extended_.SetStyle(ui::style::kExtendedSel, true);
    }
    ui::ListBox sorted_, extended_, single_;
};

TEST_F(ListBoxTest, SortedAddIgnoresCaseAndPutsEqualsAfter) {
    EXPECT_EQ(sorted_.Add("b"), 0);
    EXPECT_EQ(sorted_.Add("A"), 0);
    EXPECT_EQ(sorted_.Add("a"), 1);  // equal to "A": after it
    // The list is A, a, b at this point, so landing after "b" means index 3.
    EXPECT_EQ(sorted_.Add("B"), 3);  // equal to "b": after it
    EXPECT_EQ(sorted_.Add("c.mid"), 4);
    EXPECT_EQ(sorted_.Add("\xC3\xA9"), 5);  // é after the ASCII letters
    // Case folding has to reach beyond ASCII here. A plain byte comparison would put \x89 before
    // \xA9 and return 5 instead of 6.
    EXPECT_EQ(sorted_.Add("\xC3\x89"), 6);  // É equals é
    EXPECT_EQ(TextsOf(sorted_), (Texts{"A", "a", "b", "B", "c.mid", "\xC3\xA9", "\xC3\x89"}));

    // Without the sorted style, entries stay in the order they were added, even though "A" would
    // sort before "b".
    ui::ListBox plain;
    plain.Add("b");
    plain.Add("A");
    EXPECT_EQ(TextsOf(plain), (Texts{"b", "A"}));
}

TEST_F(ListBoxTest, AddAllGivesWhatAddingOneByOneGives) {
    const Texts before{"Song", "beta", "ALPHA"};
    // Several texts differ from earlier ones only in case, which makes the order among equals
    // visible: Song, song, SONG must keep their order of arrival across both batches.
    const Texts added{"song", "Alpha", "zeta", "BETA", "a.mid", "SONG", "Beta", "", "10.mid"};
    ui::ListBox oneByOne;
    oneByOne.SetStyle(ui::style::kSorted, true);
    for (const auto& t : before) {
        oneByOne.Add(t);
        sorted_.Add(t);
    }
    // oneByOne is the reference: whatever repeated Add calls produce is what a single AddAll must
    // match, including where new entries go among those already present.
    for (const auto& t : added) oneByOne.Add(t);
    sorted_.AddAll(added);
    EXPECT_EQ(TextsOf(sorted_), TextsOf(oneByOne));

    // In an unsorted list AddAll must append the batch in the given order behind the existing
    // entries.
    for (const auto& t : before) single_.Add(t);
    single_.AddAll(added);
    Texts appended = before;
    appended.insert(appended.end(), added.begin(), added.end());
    EXPECT_EQ(TextsOf(single_), appended);
}

TEST_F(ListBoxTest, ExtendedSelectionKeepsManySingleKeepsOne) {
    for (auto* list : {&extended_, &single_}) {
        for (const char* t : {"a", "b", "c", "d"}) list->Add(t);
    }
    extended_.SetSelected(1, true);
    extended_.SetSelected(3, true);
    EXPECT_EQ(extended_.Selection(), (std::vector<int>{1, 3}));
    EXPECT_EQ(extended_.SelectedCount(), 2);
    EXPECT_EQ(extended_.Caret(), 3);
    // With four entries the range becomes 0 to 3, and false deselects it, which clears the whole
    // selection before the next check.
    extended_.SelectRange(-5, 99, false);  // out-of-range ends are clamped
    EXPECT_EQ(extended_.SelectedCount(), 0);
    extended_.SelectRange(1, 2, true);
    EXPECT_EQ(extended_.Selection(), (std::vector<int>{1, 2}));

    single_.SetSelected(1, true);
    // Selecting 3 drops the earlier selection of 1, where the extended list above kept both.
    single_.SetSelected(3, true);
    EXPECT_EQ(single_.Selection(), std::vector<int>{3});
    EXPECT_EQ(single_.CurrentSelection(), 3);
    single_.UserSelect({0, 2}, 2);  // a single-selection list takes the first only
    EXPECT_EQ(single_.Selection(), std::vector<int>{0});
    // -1 clears the selection, and it is also what CurrentSelection returns when nothing is
    // selected.
    single_.SetCurrentSelection(-1);
    EXPECT_EQ(single_.CurrentSelection(), -1);
}

TEST_F(ListBoxTest, SelectionAndCaretFollowInsertsAndRemovals) {
    for (const char* t : {"a", "c", "d"}) extended_.Add(t);
    extended_.SetSelected(1, true);  // "c", caret 1
    // Inserting ahead of "c" moves it from 1 to 2. The caret and the selection must move too, as
    // they belong to the entry and not to the index.
    extended_.Insert(0, "first");
    EXPECT_EQ(extended_.Caret(), 2);
    EXPECT_EQ(extended_.Selection(), std::vector<int>{2});
    EXPECT_EQ(extended_.TextAt(2), "c");
    extended_.Remove(0);
    EXPECT_EQ(extended_.Caret(), 1);
    EXPECT_EQ(extended_.Selection(), std::vector<int>{1});
    extended_.Remove(99);  // nothing to remove
    EXPECT_EQ(extended_.Count(), 3);
    extended_.Clear();
    EXPECT_EQ(extended_.Count(), 0);
    EXPECT_EQ(extended_.Caret(), -1);
}

// A long list kept in blocks behaves as one vector would, across every block boundary: a few
// thousand inserts, removals and selections at random places, checked against a plain model.
TEST_F(ListBoxTest, ALongListActsAsOneSequence) {
    // The fixed seed gives the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    struct Entry {
        std::string text;
        bool selected;
    };
    std::vector<Entry> model;
    int caret = -1;
    for (int step = 0; step < 6000; ++step) {
        const int count = static_cast<int>(model.size());
        const unsigned kind = rng() % 10;
        // Six in ten steps insert and two in ten remove, so the list grows to roughly 2400
        // entries. An empty model forces an insert, which also keeps the modulo by model.size() in
        // the other branches from dividing by zero.
        if (kind < 6 || count == 0) {
            // The extra 1 lets at equal the size, so appending at the end is covered too.
            const int at = static_cast<int>(rng() % (model.size() + 1));
            const std::string text = "e" + std::to_string(step);
            ASSERT_EQ(extended_.Insert(at, text), at);
            model.insert(model.begin() + at, Entry{text, false});
            // An insert at the caret's own index pushes its entry down: caret 4 with at 4 becomes
            // 5. A caret of -1 stays put, since at is never negative.
            if (caret >= at)
                ++caret;
        } else if (kind < 8) {
            const int at = static_cast<int>(rng() % model.size());
            extended_.Remove(at);
            model.erase(model.begin() + at);
            // Evaluated after the erase. If the caret's own entry goes, the caret keeps its index
            // and so lands on the next entry, unless that was the last: with three entries and
            // caret 2, removing 2 leaves size 2 and caret 1. Removing the sole entry gives -1.
            if (caret > at || caret >= static_cast<int>(model.size()))
                --caret;
        } else {
            const int at = static_cast<int>(rng() % model.size());
            const bool on = rng() % 2 == 0;
            extended_.SetSelected(at, on);
            model[at].selected = on;
            // Only selecting moves the caret; deselecting leaves it where it was.
            if (on)
                caret = at;
        }
        // Comparing everything is linear in the list length, so it runs at every 500th step and
        // after the last one.
        if (step % 500 != 0 && step != 5999)
            continue;
        ASSERT_EQ(extended_.Count(), static_cast<int>(model.size()));
        std::vector<int> selected;
        for (int i = 0; i < static_cast<int>(model.size()); ++i) {
            ASSERT_EQ(extended_.TextAt(i), model[i].text) << i;
            if (model[i].selected)
                selected.push_back(i);
        }
        EXPECT_EQ(extended_.Selection(), selected);
        EXPECT_EQ(extended_.SelectedCount(), static_cast<int>(selected.size()));
        // With several entries selected, CurrentSelection reports the lowest index.
        EXPECT_EQ(extended_.CurrentSelection(), selected.empty() ? -1 : selected.front());
        EXPECT_EQ(extended_.Caret(), caret);
    }
    EXPECT_THROW(extended_.TextAt(extended_.Count()), std::out_of_range);
}

TEST_F(ListBoxTest, FindExactIgnoresCaseAndWrapsRound) {
    for (const char* t : {"a", "B", "b", "c"}) single_.Add(t);
    EXPECT_EQ(single_.FindExact("b"), 1);
    // The search begins after the given index, so the match at 1 is passed over for the one at 2.
    EXPECT_EQ(single_.FindExact("b", 1), 2);
    EXPECT_EQ(single_.FindExact("b", 2), 1);  // wraps round past the end
    EXPECT_EQ(single_.FindExact("A", 3), 0);
    EXPECT_EQ(single_.FindExact("a", 0), 0);  // the start entry is looked at last
    EXPECT_EQ(single_.FindExact("x"), -1);
    EXPECT_EQ(single_.FindExact("b "), -1);  // exact: no prefix match
    EXPECT_EQ(ui::ListBox().FindExact("a"), -1);
}

}  // namespace
