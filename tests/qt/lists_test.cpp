// List boxes, combo boxes and edits, both ways: what the user does reaches the model (and its
// notification), what the program does shows in the widget and is never taken for the user's.
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "qt_test_support.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/list_box.h"

namespace qttest {
namespace {

using N = ui::Notification;
using ListsTest = QtHostTest;

std::vector<int> WidgetSelection(QListView* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->selectionModel()->isSelected(list->model()->index(i, 0)))
            rows.push_back(i);
    }
    return rows;
}

// The view reads its texts from the list box itself: what can go astray is the row count,
// which follows the list box change by change, and the selection.
void ExpectMirrors(const ui::ListBox& model, QListView* list, const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(list->model()->rowCount(), model.Count());
    EXPECT_EQ(WidgetSelection(list), model.Selection());
    if (model.Caret() >= 0) {
        EXPECT_EQ(list->currentIndex().row(), model.Caret());
    }
}

TEST_F(ListsTest, ClicksInTheListSelectThroughTheModel) {
    TestDialog dialog;
    dialog.onInit_ = [](TestDialog& d) {
        d.Get<ui::ListBox>(kList).Assign({"a", "b", "c", "d", "e", "f"});
    };
    Run(dialog, [&](ui::qt::DialogWindow&) {
        auto& model = dialog.Get<ui::ListBox>(kList);
        auto* list = WidgetAs<QListView>(dialog, kList);
        ASSERT_NE(list, nullptr);
        ExpectMirrors(model, list, "filled before showing");

        ClickRow(list, 2);
        EXPECT_EQ(model.Selection(), std::vector<int>{2});
        EXPECT_EQ(model.Caret(), 2);
        EXPECT_EQ(dialog.Count(kList, N::SelChange), 1);

        ClickRow(list, 4, Qt::ControlModifier);
        EXPECT_EQ(model.Selection(), (std::vector<int>{2, 4}));
        // Shift extends from the last click in Qt's way; the model holds what the list shows.
        ClickRow(list, 5, Qt::ShiftModifier);
        EXPECT_EQ(model.Selection(), WidgetSelection(list));
        EXPECT_EQ(model.Selection().back(), 5);
        EXPECT_EQ(model.Caret(), 5);

        // A double-click comes as the window system sends it: a click, then the second press.
        ClickRow(list, 1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCenter(list, 1));
        EXPECT_EQ(model.Selection(), std::vector<int>{1});
        EXPECT_EQ(dialog.Count(kList, N::DoubleClick), 1);
        ExpectMirrors(model, list, "after the user's clicks");

        // The keys select as the clicks do, from the caret.
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            std::vector<int> selection;
            int caret;
        };
        const Key keys[] = {
            {Qt::Key_Down, {}, {2}, 2},
            {Qt::Key_Down, Qt::ShiftModifier, {2, 3}, 3},
            {Qt::Key_A, Qt::ControlModifier, {0, 1, 2, 3, 4, 5}, 3},
        };
        for (const Key& k : keys) {
            SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
            const int changes = dialog.Count(kList, N::SelChange);
            KeyAsUser(list, k.key, k.modifiers);
            EXPECT_EQ(model.Selection(), k.selection);
            EXPECT_EQ(model.Caret(), k.caret);
            EXPECT_EQ(dialog.Count(kList, N::SelChange), changes + 1);
        }
        ExpectMirrors(model, list, "after the user's keys");
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(ListsTest, ProgramChangesShowInTheListAndAreNotTheUsers) {
    TestDialog dialog;
    Run(dialog, [&](ui::qt::DialogWindow&) {
        auto& model = dialog.Get<ui::ListBox>(kList);
        auto* list = WidgetAs<QListView>(dialog, kList);
        model.Add("one");
        model.Add("two");
        model.Insert(0, "zero");
        ExpectMirrors(model, list, "added");
        model.SetSelected(1, true);
        model.SetSelected(2, true);
        ExpectMirrors(model, list, "selected two");
        model.Remove(1);
        ExpectMirrors(model, list, "removed a selected entry");
        model.SelectRange(0, 1, true);
        model.SetCaret(0);
        ExpectMirrors(model, list, "range and caret");
        model.SetCurrentSelection(-1);
        ExpectMirrors(model, list, "cleared");
        model.AddAll({"x", "y"});
        model.Assign({"p", "q", "r"});
        ExpectMirrors(model, list, "assigned");
        model.Clear();
        ExpectMirrors(model, list, "emptied");
        EXPECT_EQ(dialog.Count(kList, N::SelChange), 0);

        // The extent is the width the rows scroll across.
        model.Assign({"short"});
        model.SetHorizontalExtent(1000);
        Settle();
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 1000 - list->viewport()->width());
        model.SetHorizontalExtent(0);
        Settle();
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        dialog.EndDialog(ui::IDOK);
    });
}

// The extent a list fits to its entries is the largest width of an entry measured whole, also
// where the entry with the widest characters is not the widest once its pairs are kerned.
TEST_F(ListsTest, TheFittedExtentIsTheWidestEntryMeasuredWhole) {
    TestDialog dialog;
    Run(dialog, [&](ui::qt::DialogWindow&) {
        auto& model = dialog.Get<ui::ListBox>(kList);
        const std::string kerned = "AVAVAVAVAVAVAVAVAVAVAVAV";
        // Plain letters, just wider than the kerned pairs once those are shaped.
        std::string plain = "n";
        while (Host().TextWidth(model, plain) <= Host().TextWidth(model, kerned)) plain += "n";
        std::vector<std::string> many;
        many.reserve(2000);
        for (int i = 0; i < 2000; ++i) many.push_back("song " + std::to_string(i * 7919) + ".mid");
        const std::vector<std::vector<std::string>> cases = {
            {},
            {""},
            {kerned, plain},
            {plain, kerned, "AV"},
            {"e\xCC\x81"
             "e\xCC\x81"
             "e\xCC\x81",
             "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5.mid", "\xE6\x97\xA5\xE6\x9C\xAC.syx", "x"},
            many,
        };
        for (const std::vector<std::string>& texts : cases) {
            SCOPED_TRACE(texts.empty() ? std::string("none") : texts.front());
            int widest = 0;
            for (const std::string& t : texts)
                widest = std::max(widest, Host().TextWidth(model, t));
            model.Assign(texts);
            model.FitHorizontalExtent();
            EXPECT_EQ(model.HorizontalExtent(), widest);
        }
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(ListsTest, TheComboShowsTheModelsEntriesAndSelection) {
    TestDialog dialog;
    Run(dialog, [&](ui::qt::DialogWindow&) {
        auto& model = dialog.Get<ui::ComboBox>(kCombo);
        auto* combo = WidgetAs<QComboBox>(dialog, kCombo);
        ASSERT_NE(combo, nullptr);
        auto texts = [&] {
            QStringList out;
            for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
            return out;
        };
        model.Add("pear");
        model.Add("Apple");
        model.Add("fig");
        // The entries come out sorted, not in the order added, so "pear" has index 2 below.
        EXPECT_EQ(texts(), QStringList({"Apple", "fig", "pear"}));
        // Qt would make the first entry current by itself; the model has no selection.
        EXPECT_EQ(combo->currentIndex(), -1);
        model.SetCurrentSelection(2);
        EXPECT_EQ(combo->currentText(), "pear");
        // Removes "Apple", which moves "pear" from index 2 to 1; the selection follows the entry,
        // not the number.
        model.Remove(0);
        EXPECT_EQ(combo->currentText(), "pear");
        // Removes the selected "pear" itself. QComboBox alone would move on to a neighbour, but
        // the model then has no selection and the widget must show none.
        model.Remove(1);
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(dialog.Count(kCombo, N::SelChange), 0);

        model.Add("kiwi");
        model.SetCurrentSelection(0);  // fig
        // The entries are now fig and kiwi, so Down goes from 0 to 1 and counts as the user's one
        // change.
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(model.SelectedText(), "kiwi");
        EXPECT_EQ(dialog.Count(kCombo, N::SelChange), 1);
        model.Clear();
        EXPECT_EQ(combo->count(), 0);
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(ListsTest, TypingGoesThroughTheEditsLimit) {
    TestDialog dialog;
    // Static because SetFont is given its address: the font has to outlive the control.
    static const ui::Font kBig{"MS Sans Serif", 10};
    Run(dialog, [&](ui::qt::DialogWindow&) {
        auto& model = dialog.Get<ui::Edit>(kEdit);
        auto* edit = WidgetAs<QLineEdit>(dialog, kEdit);
        ASSERT_NE(edit, nullptr);
        model.SetLimit(3);
        // Six keys, of which the first three fit; the refused ones must not notify, hence a count
        // of 3.
        QTest::keyClicks(edit, "abcdef");
        EXPECT_EQ(model.Text(), "abc");
        EXPECT_EQ(edit->text(), "abc");
        EXPECT_EQ(dialog.Count(kEdit, N::EditChange), 3);

        // Text the program sets is shown whole, limit or not, and is no typing.
        model.SetText("longer than three");
        EXPECT_EQ(edit->text(), "longer than three");
        EXPECT_EQ(dialog.Count(kEdit, N::EditChange), 3);
        // The cursor stands at the end, so Backspace leaves 16 of the 17 characters, and the limit
        // of 3 then cuts them to "lon".
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(model.Text(), "lon");  // the user's edit is held to the limit
        EXPECT_EQ(edit->text(), "lon");

        model.SetReadOnly(true);
        EXPECT_TRUE(edit->isReadOnly());
        QTest::keyClicks(edit, "zz");
        EXPECT_EQ(model.Text(), "lon");

        model.SetFont(&kBig);
        EXPECT_EQ(edit->font().pointSize(), 10);
        dialog.EndDialog(ui::IDOK);
    });
}

}  // namespace
}  // namespace qttest
