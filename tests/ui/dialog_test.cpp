// Dialogs: members that take over their controls keep what the controls held, data exchange in
// both directions, and the keys a dialog answers (accelerators, Enter, Escape).
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/tree_view.h"

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr int kList = 10, kCombo = 11, kTree = 12, kEdit = 13, kGo = 14, kOther = 15;
// No control in the template has this id. The command reaches the dialog only through the
// accelerator table that KeyTest sets.
constexpr int kRefresh = 500;

// Builds the one layout used by all the tests. withDefault gives kGo the default style, which
// decides whether a plain Enter runs "go" or ends in OnOK. The row order matters too: the initial
// focus test expects kList, the first row, to get the focus.
ui::DialogTemplate MakeTemplate(bool withDefault) {
    return ui::DialogTemplate{
        900,
        "Test",
        100,
        100,
        {"MS Sans Serif", 8},
        0,
        {
            {kList, ControlKind::ListBox, "", 0, 0, 10, 10, style::kSorted | style::kExtendedSel},
            {kCombo, ControlKind::ComboBox, "", 0, 0, 10, 10, style::kSorted},
            {kTree, ControlKind::TreeView, "", 0, 0, 10, 10, 0},
            {kEdit, ControlKind::Edit, "", 0, 0, 10, 10, 0},
            {kGo, ControlKind::PushButton, "Go", 0, 0, 10, 10,
             withDefault ? style::kDefaultButton : 0u},
            {kOther, ControlKind::PushButton, "Other", 0, 0, 10, 10, 0},
        }};
}

// A dialog that writes each command it runs to log_ in order, so a test can compare the whole
// sequence and also notice a command that should not have run.
class TestDialog : public ui::Dialog {
  public:
    // The handlers capture this, so the dialog has to stay at the address where it was built.
    explicit TestDialog(const ui::DialogTemplate& tmpl) : ui::Dialog(tmpl) {
        OnCommand(kGo, [this] { log_.push_back("go"); });
        OnCommand(kRefresh, [this] { log_.push_back("refresh"); });
    }
    void OnEnterIn(int id, std::function<void()> handler) {
        OnNotification(id, ui::Notification::EnterKey, std::move(handler));
    }
    std::vector<std::string> log_;
    std::string name_ = "initial";
    // Off by default, so that a test can fill the template's own list first and call Subclass by
    // hand. When it is on, list_ takes over kList during the exchange, which runs on each Open.
    bool subclassInExchange_ = false;
    ui::ListBox list_;
    ui::Edit edit_;

  protected:
    // Runs in both directions: Open loads name_ into the edit, and UpdateData(true) copies the
    // text back. The 5 also becomes the edit's own limit, so it already stops typing before any
    // save.
    void DoDataExchange(ui::DataExchange& dx) override {
        if (subclassInExchange_)
            dx.Control(kList, list_);
        dx.Text(kEdit, name_, 5);
    }
    // Logs before calling the base, which ends the dialog with IDOK. Without the base call the
    // dialog would stay open.
    void OnOK() override {
        log_.push_back("ok");
        ui::Dialog::OnOK();
    }
    void OnCancel() override {
        log_.push_back("cancel");
        ui::Dialog::OnCancel();
    }
};

// The host and both templates live in the fixture, so they outlast the dialog that each test body
// builds as a local.
class DialogTest : public ::testing::Test {
  protected:
    test::ScriptedHost host_;
    ui::DialogTemplate withDefault_ = MakeTemplate(true);
    ui::DialogTemplate withoutDefault_ = MakeTemplate(false);
};

// A member that takes over a control the dialog already filled carries on with its state.
TEST_F(DialogTest, SubclassKeepsTheControlsState) {
    TestDialog dlg(withDefault_);
    host_.Open(dlg);
    auto* list = dynamic_cast<ui::ListBox*>(dlg.GetControl(kList));
    ASSERT_NE(list, nullptr);
    list->Add("b");
    list->Add("a");
    // The list is sorted, so "b" and "a" are now at 1 and 0, and index 1 selects "b". The checks
    // below expect that same order and index in the member.
    list->SetSelected(1, true);
    list->SetHorizontalExtent(40);
    list->SetEnabled(false);
    auto* combo = dynamic_cast<ui::ComboBox*>(dlg.GetControl(kCombo));
    combo->Add("x");
    combo->SetCurrentSelection(0);
    auto* tree = dynamic_cast<ui::TreeView*>(dlg.GetControl(kTree));
    ui::TreeItem* root = tree->InsertItem("/", 0, 1);
    tree->InsertItem("child", 2, 3, root);
    tree->SelectItem(root);
    tree->SetScrollPos(ui::ScrollBar::Vertical, 5);
    auto* edit = dynamic_cast<ui::Edit*>(dlg.GetControl(kEdit));
    edit->SetLimit(3);
    // Focus belongs to the dialog, not to the list, so the takeover must also point it at the new
    // object.
    dlg.SetFocusTo(list);

    // Declared after dlg, these are destroyed before it. Close at the end of the test therefore
    // runs while the dialog's controls still exist.
    ui::ListBox myList;
    ui::ComboBox myCombo;
    ui::TreeView myTree;
    ui::Edit myEdit;
    ASSERT_TRUE(dlg.Subclass(kList, myList));
    ASSERT_TRUE(dlg.Subclass(kCombo, myCombo));
    ASSERT_TRUE(dlg.Subclass(kTree, myTree));
    ASSERT_TRUE(dlg.Subclass(kEdit, myEdit));

    EXPECT_EQ(dlg.GetControl(kList), &myList);
    EXPECT_EQ(myList.Count(), 2);
    EXPECT_EQ(myList.TextAt(0), "a");
    EXPECT_EQ(myList.Selection(), std::vector<int>{1});
    EXPECT_EQ(myList.HorizontalExtent(), 40);
    EXPECT_FALSE(myList.IsEnabled());
    EXPECT_TRUE(myList.HasStyle(style::kSorted));
    EXPECT_EQ(myList.Parent(), &dlg);
    EXPECT_EQ(dlg.FocusedControl(), &myList);
    EXPECT_EQ(myCombo.SelectedText(), "x");
    ASSERT_EQ(myTree.Roots().size(), 1u);
    // Compares addresses: the selection must be the root item that the new tree itself holds, not
    // just one with equal text.
    EXPECT_EQ(myTree.SelectedItem(), myTree.Roots()[0].get());
    EXPECT_EQ(myTree.FirstChild(myTree.Roots()[0].get())->text, "child");
    EXPECT_EQ(myTree.ScrollPos(ui::ScrollBar::Vertical), 5);
    EXPECT_EQ(myEdit.Limit(), 3u);

    // A member of another kind cannot take a control, nor can an id the dialog lacks.
    ui::ComboBox wrongKind;
    EXPECT_FALSE(dlg.Subclass(kList, wrongKind));
    EXPECT_FALSE(dlg.Subclass(999, wrongKind));
    // The refused takeovers must leave the earlier one in place.
    EXPECT_EQ(dlg.GetControl(kList), &myList);
    host_.Close(dlg);
}

// Each showing starts afresh from the template, even for a member kept across showings.
TEST_F(DialogTest, AMemberStartsEachShowingAfresh) {
    TestDialog dlg(withDefault_);
    // Has to be set before Open, because the exchange that attaches list_ runs while the dialog
    // opens.
    dlg.subclassInExchange_ = true;
    host_.Open(dlg);
    dlg.list_.Add("left over");
    dlg.list_.SetEnabled(false);
    host_.Close(dlg);
    host_.Open(dlg);
    EXPECT_EQ(dlg.GetControl(kList), &dlg.list_);
    EXPECT_EQ(dlg.list_.Count(), 0);
    EXPECT_TRUE(dlg.list_.IsEnabled());
    host_.Close(dlg);
}

TEST_F(DialogTest, DataExchangeLoadsAndSavesWithTheLimit) {
    TestDialog dlg(withDefault_);
    dlg.name_ = "Jazz";
    host_.Open(dlg);  // the default OnInitDialog loads the members
    EXPECT_EQ(test::TextOf(dlg, kEdit), "Jazz");
    auto* edit = dynamic_cast<ui::Edit*>(dlg.GetControl(kEdit));
    EXPECT_EQ(edit->Limit(), 5u);
    // Each \xC3\xA9 is one character in two UTF-8 bytes. The limit counts characters, so five of
    // them remain, seven bytes in all; counting bytes would cut the text after the third
    // character. The typed text replaces "Jazz" rather than following it.
    test::Type(dlg, kEdit, "\xC3\xA9t\xC3\xA9 songs");  // typing stops at five characters
    EXPECT_EQ(test::TextOf(dlg, kEdit), "\xC3\xA9t\xC3\xA9 s");
    // Typing changes only the control; the member keeps its old value until UpdateData(true).
    EXPECT_EQ(dlg.name_, "Jazz");
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.name_, "\xC3\xA9t\xC3\xA9 s");
    edit->SetReadOnly(true);
    test::Type(dlg, kEdit, "no");
    EXPECT_EQ(test::TextOf(dlg, kEdit), "\xC3\xA9t\xC3\xA9 s");
    host_.Close(dlg);
}

// One key press and what it must lead to. handled is what PressKey returns, and result is compared
// only when ended is true, so the 0 in the other rows is a filler.
struct KeyRow {
    const char* name;
    bool withDefault;
    ui::Key key;
    int modifiers;
    bool handled;
    std::vector<std::string> log;
    bool ended;
    int result;
};
// GoogleTest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
void PrintTo(const KeyRow& row, std::ostream* os) {
    *os << row.name;
}

// Modifiers must match exactly: Ctrl+R runs the accelerator, while R alone and Ctrl+Shift+R do
// not. The names become test names, so they must be unique and use only letters, digits and
// underscores.
const KeyRow kKeyRows[] = {
    {"enter_presses_the_default_button", true, ui::Key::Enter, 0, true, {"go"}, false, 0},
    {"enter_without_default_is_ok", false, ui::Key::Enter, 0, true, {"ok"}, true, ui::IDOK},
    {"escape_is_cancel", true, ui::Key::Escape, 0, true, {"cancel"}, true, ui::IDCANCEL},
    {"f5_accelerator", true, ui::Key::F5, 0, true, {"refresh"}, false, 0},
    {"ctrl_r_accelerator", true, ui::Key::R, ui::kCtrl, true, {"refresh"}, false, 0},
    {"r_alone_does_nothing", true, ui::Key::R, 0, false, {}, false, 0},
    {"ctrl_shift_r_does_nothing", true, ui::Key::R, ui::kCtrl | ui::kShift, false, {}, false, 0},
    {"ctrl_enter_does_nothing", true, ui::Key::Enter, ui::kCtrl, false, {}, false, 0},
};

// Uses WithParamInterface because DialogTest already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class KeyTest : public DialogTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(KeyTest, PressKey) {
    const KeyRow& row = GetParam();
    TestDialog dlg(row.withDefault ? withDefault_ : withoutDefault_);
    dlg.SetAccelerators({{ui::Key::F5, 0, kRefresh}, {ui::Key::R, ui::kCtrl, kRefresh}});
    host_.Open(dlg);
    EXPECT_EQ(dlg.PressKey(row.key, row.modifiers), row.handled);
    EXPECT_EQ(dlg.log_, row.log);
    EXPECT_EQ(dlg.HasEnded(), row.ended);
    if (row.ended) {
        EXPECT_EQ(dlg.Result(), row.result);
    }
    host_.Close(dlg);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyTest, ::testing::ValuesIn(kKeyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter is offered first to the focused control's handler, and only without one does it go on to
// the default button.
TEST_F(DialogTest, EnterGoesToTheFocusedControlThatHandlesIt) {
    TestDialog dlg(withDefault_);
    int listEnters = 0;
    dlg.OnEnterIn(kList, [&] { ++listEnters; });
    host_.Open(dlg);
    dlg.SetFocusTo(dlg.GetControl(kList));
    EXPECT_TRUE(dlg.PressKey(ui::Key::Enter));
    EXPECT_EQ(listEnters, 1);
    EXPECT_TRUE(dlg.log_.empty());  // not the default button
    // A control without its own handling leaves Enter to the default button.
    dlg.SetFocusTo(dlg.GetControl(kTree));
    EXPECT_TRUE(dlg.PressKey(ui::Key::Enter));
    EXPECT_EQ(listEnters, 1);
    EXPECT_EQ(dlg.log_, std::vector<std::string>{"go"});
    host_.Close(dlg);
}

// A push button with a menu sends no command of its own: only the entry chosen runs.
TEST_F(DialogTest, AButtonWithAMenuRunsOnlyTheEntryChosen) {
    TestDialog dlg(withDefault_);
    host_.Open(dlg);
    // Casting to a reference throws if the control is of another kind, so the test fails there
    // instead of using a null pointer.
    auto& go = dynamic_cast<ui::Button&>(*dlg.GetControl(kGo));
    go.SetMenu({{"First", [&] { dlg.log_.emplace_back("first"); }},
                {"Second", [&] { dlg.log_.emplace_back("second"); }}});
    test::Click(dlg, kGo);
    EXPECT_TRUE(dlg.log_.empty());
    // Choices count from 0, so 1 is "Second" and 2 is already past the end and runs nothing.
    go.UserMenuChoice(1);
    go.UserMenuChoice(2);  // no such entry
    EXPECT_EQ(dlg.log_, std::vector<std::string>{"second"});
    // An empty menu turns the button back into a plain one, whose click sends kGo again.
    go.SetMenu({});
    test::Click(dlg, kGo);
    EXPECT_EQ(dlg.log_, (std::vector<std::string>{"second", "go"}));
    host_.Close(dlg);
}

TEST_F(DialogTest, DisabledControlsIgnoreTheUser) {
    TestDialog dlg(withDefault_);
    host_.Open(dlg);
    dlg.GetControl(kGo)->SetEnabled(false);
    test::Click(dlg, kGo);
    // The key counts as handled although nothing runs. It must not fall through to OnOK, which
    // would log "ok" and end the dialog.
    EXPECT_TRUE(dlg.PressKey(ui::Key::Enter));  // the disabled default button takes Enter
    EXPECT_TRUE(dlg.log_.empty());
    EXPECT_FALSE(dlg.HasEnded());
    dlg.GetControl(kGo)->SetEnabled(true);
    test::Click(dlg, kGo);
    EXPECT_EQ(dlg.log_, std::vector<std::string>{"go"});
    host_.Close(dlg);
}

TEST_F(DialogTest, InitialFocusGoesToTheFirstControlThatTakesIt) {
    TestDialog dlg(withDefault_);
    host_.Open(dlg);
    EXPECT_EQ(dlg.FocusedControl(), dlg.GetControl(kList));
    host_.Close(dlg);
}

}  // namespace
