// Leaving the window, and the changed-Books list with the Install button's colours.
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "resources/resource.h"

namespace {

using Names = std::vector<std::string>;

// Pure green, full in one channel and zero in the others, so ExpectGreen fails if any other shade
// is set.
constexpr ui::Color kGreen = ui::RGB(0, 255, 0);
// One step away from pure black in each channel, so the check fails for a text colour of RGB(0, 0,
// 0).
constexpr ui::Color kNearBlack = ui::RGB(1, 1, 1);

class ExitTest : public test::MainWindowTest {
  protected:
    // The Books and the setting are on disk before OpenWindow, so the window starts with "Rock"
    // current. The scroll positions are put in afterwards, so a stored "3" and "4" can't have been
    // read at start-up. The tests see them written on the way out.
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeBook("Rock");
        MakeBook("Jazz");
        PutSetting("Current Book Name", "Rock");
        OpenWindow();
        Dlg().m_folderTree.UserScrolled(ui::ScrollBar::Horizontal, 3);
        Dlg().m_folderTree.UserScrolled(ui::ScrollBar::Vertical, 4);
    }
    // The expected values are asked of the host at the time of the check, so this holds for
    // whatever system colours and edge width the host reports.
    void ExpectDefaultColours() {
        ui::Host& host = ui::CurrentHost();
        EXPECT_EQ(Dlg().m_installButton.FaceColor(), host.GetSysColor(ui::SysColor::ButtonFace));
        EXPECT_EQ(Dlg().m_installButton.TextColor(), host.GetSysColor(ui::SysColor::ButtonText));
        EXPECT_EQ(Dlg().m_installButton.DisabledColor(), host.GetSysColor(ui::SysColor::GrayText));
        EXPECT_EQ(Dlg().m_installButton.EdgeWidth(), host.GetEdgeWidth());
    }
    void ExpectGreen() {
        EXPECT_EQ(Dlg().m_installButton.FaceColor(), kGreen);
        EXPECT_EQ(Dlg().m_installButton.TextColor(), kNearBlack);
    }
};

// The four ways out: the Exit button, Escape, Enter and the title bar's close button.
struct WayOut {
    // Becomes part of the test's name through the generator below, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only because they capture
    // nothing.
    void (*leave)(CMidiplayDlg&);
};
// GoogleTest finds this by argument type and prints the name in its messages; without it a WayOut
// is shown as raw bytes.
void PrintTo(const WayOut& w, std::ostream* os) {
    *os << w.name;
}

const WayOut kWaysOut[] = {
    {"exit_button", [](CMidiplayDlg& d) { test::Click(d, IDC_EXIT); }},
    {"escape", [](CMidiplayDlg& d) { d.PressKey(ui::Key::Escape); }},
    {"enter", [](CMidiplayDlg& d) { d.PressKey(ui::Key::Enter); }},
    {"close_button", [](CMidiplayDlg& d) { d.RequestClose(); }},
};

class WayOutTest : public ExitTest, public ::testing::WithParamInterface<WayOut> {};

// Enter too ends with IDCANCEL, so a caller can't tell from the result which way was taken.
TEST_P(WayOutTest, NoChangedBooksEndsWithoutABox) {
    GetParam().leave(Dlg());
    EXPECT_TRUE(Dlg().HasEnded());
    EXPECT_EQ(Dlg().Result(), ui::IDCANCEL);
    EXPECT_TRUE(host_.Boxes().empty());
    EXPECT_EQ(Setting("Scroll HPos"), "3");
    EXPECT_EQ(Setting("Scroll VPos"), "4");
}

// One answer is scripted for two attempts. The first gets No and the window stays; the second
// finds no scripted answer and takes the default. "Rock" remains marked after the refusal.
TEST_P(WayOutTest, ChangedBooksAreAskedAboutAndNoStays) {
    Dlg().MarkBookChanged("Rock", true);
    host_.AnswerBox(ui::IDNO);
    GetParam().leave(Dlg());
    ASSERT_EQ(host_.Boxes().size(), 1u);
    EXPECT_FALSE(Dlg().HasEnded());
    EXPECT_EQ(Setting("Scroll HPos"), "3");  // written before the question
    GetParam().leave(Dlg());                 // Yes, the box's default
    EXPECT_TRUE(Dlg().HasEnded());
    EXPECT_EQ(Dlg().Result(), ui::IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Ways, WayOutTest, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

// "Rock" is marked twice but named once, ahead of "Jazz". OnExit returns false when the answer is
// No and true when the window may go; a No leaves the list of changed Books whole.
TEST_F(ExitTest, TheQuestionNamesTheChangedBooksInOrder) {
    Dlg().MarkBookChanged("Rock", true);
    Dlg().MarkBookChanged("Jazz", true);
    Dlg().MarkBookChanged("Rock", true);
    host_.AnswerBox(ui::IDNO);
    EXPECT_FALSE(Dlg().OnExit());
    ASSERT_EQ(host_.Boxes().size(), 1u);
    const auto& box = host_.Boxes()[0];
    EXPECT_EQ(box.text,
              "The following changed Books have not been installed:\n\n\tRock\n\tJazz\n\n"
              "Are you sure you want to exit?");
    EXPECT_EQ(box.caption, "sorvane-loader");
    EXPECT_EQ(box.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(box.icon, ui::Icon::Warning);
    EXPECT_EQ(Dlg().ChangedBooks(), (Names{"Rock", "Jazz"}));
    EXPECT_TRUE(Dlg().OnExit());
}

// Marking a listed name again doesn't move it. Unmarking takes it out, so "Jazz", second at first,
// comes back at the end when it is marked once more.
TEST_F(ExitTest, ChangedBooksListEachNameOnceInTheOrderFirstMarked) {
    Dlg().MarkBookChanged("Rock", true);
    Dlg().MarkBookChanged("Jazz", true);
    Dlg().MarkBookChanged("Rock", true);
    Dlg().MarkBookChanged("rock", true);  // names are compared exactly
    EXPECT_EQ(Dlg().ChangedBooks(), (Names{"Rock", "Jazz", "rock"}));
    Dlg().MarkBookChanged("Pop", false);  // not listed: nothing happens
    EXPECT_EQ(Dlg().ChangedBooks(), (Names{"Rock", "Jazz", "rock"}));
    Dlg().MarkBookChanged("Jazz", false);
    EXPECT_EQ(Dlg().ChangedBooks(), (Names{"Rock", "rock"}));
    Dlg().MarkBookChanged("Jazz", true);
    EXPECT_EQ(Dlg().ChangedBooks(), (Names{"Rock", "rock", "Jazz"}));
}

// The colours depend on two things, the current Book and the list, so the test changes each in
// turn. The selector is sorted: index 0 is "Jazz" and index 1 is "Rock".
TEST_F(ExitTest, InstallButtonIsGreenExactlyWhileTheCurrentBookIsListed) {
    ExpectDefaultColours();
    Dlg().MarkBookChanged("Rock", true);
    ExpectGreen();
    Dlg().MarkBookChanged("Pop", false);  // not listed: the colours stay
    ExpectGreen();
    test::SelectInCombo(Dlg(), IDC_BOOKCOMBO, 0);  // "Jazz", not changed
    EXPECT_EQ(Dlg().m_strCurrentBook, "Jazz");
    ExpectDefaultColours();
    test::SelectInCombo(Dlg(), IDC_BOOKCOMBO, 1);  // back to "Rock"
    ExpectGreen();
    Dlg().MarkBookChanged("Rock", false);
    ExpectDefaultColours();
}

// "Rock" is still current and was never unmarked, yet the button ends in its default colours on
// this path.
TEST_F(ExitTest, SelectorWithoutSelectionEmptiesTheListsAndKeepsTheBook) {
    Dlg().MarkBookChanged("Rock", true);
    // Taken just before the handler is called, so an equal text afterwards shows that it changed
    // no setting.
    const std::string ini = test::ReadFile(IniPath());
    Dlg().m_bookCombo.SetCurrentSelection(-1);
    Dlg().OnSelchangeBookCombo();
    EXPECT_TRUE(Items(IDC_BOOKCOMBO).empty());
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(Dlg().m_strCurrentBook, "Rock");
    EXPECT_EQ(test::ReadFile(IniPath()), ini);
    ExpectDefaultColours();
}

}  // namespace
