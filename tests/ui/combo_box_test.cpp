// The combo box model: sorted entries, the selection through inserts and removals, and the
// selection by leading text that the Book selector relies on.
#include "ui/combo_box.h"

#include <gtest/gtest.h>

namespace {

class ComboBoxTest : public ::testing::Test {
  protected:
    ComboBoxTest() {
        combo_.SetStyle(ui::style::kSorted, true);
        for (const char* t : {"book2", "Other", "Book10", "Book1"}) combo_.Add(t);
    }
    ui::ComboBox combo_;
};

TEST_F(ComboBoxTest, SortedIgnoringCase) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo_.Count(); ++i) texts.push_back(combo_.TextAt(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"Book1", "Book10", "book2", "Other"}));
}

TEST_F(ComboBoxTest, SelectPrefixFindsTheFirstEntryAfterAndWraps) {
    EXPECT_EQ(combo_.SelectPrefix("book"), 0);
    EXPECT_EQ(combo_.SelectedText(), "Book1");
    EXPECT_EQ(combo_.SelectPrefix("BOOK", 0), 1);
    EXPECT_EQ(combo_.SelectPrefix("book", 2), 0);  // wraps past "Other"
    EXPECT_EQ(combo_.SelectPrefix("oth"), 3);
    EXPECT_EQ(combo_.SelectPrefix("Book2x"), -1);
    EXPECT_EQ(combo_.CurrentSelection(), 3);  // a miss keeps the selection
    EXPECT_EQ(combo_.FindExact("BOOK10"), 1);
    EXPECT_EQ(combo_.FindExact("Book"), -1);
}

TEST_F(ComboBoxTest, SelectionFollowsInsertsAndRemovals) {
    combo_.SetCurrentSelection(2);  // "book2"
    combo_.Add("A");
    EXPECT_EQ(combo_.SelectedText(), "book2");
    combo_.Remove(0);
    EXPECT_EQ(combo_.SelectedText(), "book2");
    combo_.Remove(combo_.CurrentSelection());
    EXPECT_EQ(combo_.CurrentSelection(), -1);
    EXPECT_EQ(combo_.SelectedText(), "");
    combo_.SetCurrentSelection(99);
    EXPECT_EQ(combo_.CurrentSelection(), -1);
}

}  // namespace
