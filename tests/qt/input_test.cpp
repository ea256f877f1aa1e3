// User input on the window reaches the dialog's operations: clicks, keys, the close button,
// accelerators, the system menu, focus; and the host's own services.
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "qt_test_support.h"
#include "ui/button.h"
#include "ui/list_box.h"

namespace qttest {
namespace {

using InputTest = QtHostTest;

// Sends synthetic Qt input to the widgets of a TestDialog and checks what comes of it in the
// dialog, in the handlers bound to it or in the code that Run returns. The body of each test is a
// lambda given to Run, which hands it the live window; the dialog is ended from there, by
// EndDialog or by the input itself. Handlers set before Run hold the test's locals by reference,
// so counters can be read between one event and the next. The last test goes the other way and
// compares the host's redraw, cursor and colour services with Qt's own state.
TEST_F(InputTest, AClickReachesTheHandlerBoundToTheButton) {
    TestDialog dialog;
    int clicks = 0;
    dialog.Bind(kNested, [&] { ++clicks; });
    const int result = Run(dialog, [&](ui::qt::DialogWindow&) {
        auto* nested = WidgetAs<QPushButton>(dialog, kNested);
        // A failed ASSERT leaves just this lambda, not the test: the checks after Run still
        // execute.
        ASSERT_NE(nested, nullptr);
        QTest::mouseClick(nested, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);

        // A button the program disables is disabled on screen and takes no click.
        dialog.GetControl(kNested)->SetEnabled(false);
        // Both halves count: the widget must look disabled, and the click that follows must leave
        // the counter at 1.
        EXPECT_FALSE(nested->isEnabled());
        QTest::mouseClick(nested, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        dialog.GetControl(kNested)->SetEnabled(true);
        // The pointer fetched at the start is used throughout, so text and visibility set on the
        // model have to land on that same widget.
        dialog.GetControl(kNested)->SetText("Again");
        EXPECT_EQ(nested->text(), "Again");
        dialog.GetControl(kNested)->SetVisible(false);
        EXPECT_FALSE(nested->isVisible());

        // OK runs the framework's OnOK, which ends the dialog with IDOK.
        QTest::mouseClick(WidgetAs<QPushButton>(dialog, ui::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_FALSE(dialog.IsOpen());
}

// One way out of the dialog: `act` sends the input to the running window and `result` is the code
// Run has to return for it. `name` becomes the end of the test's name, so it must be unique among
// the cases and hold nothing but letters, digits and underscores.
struct KeyCase {
    const char* name;
    std::function<void(ui::qt::DialogWindow&)> act;
    int result;
};

// QtHostTest is already a test fixture, so WithParamInterface adds just GetParam to it; each case
// runs with a fixture object of its own.
class EndingKeys : public QtHostTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EndingKeys, EndTheDialogThroughItsOwnOperations) {
    TestDialog dialog;
    // 77 marks the way through onClose_: the CloseButton case expects it, while the key cases
    // expect the code of a button.
    dialog.onClose_ = [&] { dialog.EndDialog(77); };
    const int result = Run(dialog, [&](ui::qt::DialogWindow& window) { GetParam().act(window); });
    EXPECT_EQ(result, GetParam().result);
}

// The last argument names the cases, so the first one runs as
// Keys/EndingKeys.EndTheDialogThroughItsOwnOperations/EnterInTheEdit.
INSTANTIATE_TEST_SUITE_P(
    Keys, EndingKeys,
    ::testing::Values(
        // Enter runs the default button (OK), Escape Cancel.
        KeyCase{"EnterInTheEdit",
                [](ui::qt::DialogWindow& w) {
                    QWidget* edit = ui::qt::WidgetOf(*w.Model().GetControl(kEdit));
                    // keyClick delivers to the widget it is given, focused or not; setting the
                    // focus as well makes the dialog's state agree with where the key arrives.
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_Return);
                },
                ui::IDOK},
        KeyCase{"KeypadEnterInTheList",
                [](ui::qt::DialogWindow& w) {
                    QWidget* list = ui::qt::WidgetOf(*w.Model().GetControl(kList));
                    list->setFocus();
                    // Qt reports the keypad's Enter as Key_Enter with KeypadModifier and the main
                    // one as Key_Return, so both need a case.
                    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
                },
                ui::IDOK},
        // On a focused push button Enter presses that one.
        KeyCase{"EnterOnAFocusedButton",
                [](ui::qt::DialogWindow& w) {
                    QWidget* cancel = ui::qt::WidgetOf(*w.Model().GetControl(ui::IDCANCEL));
                    cancel->setFocus();
                    QTest::keyClick(cancel, Qt::Key_Return);
                },
                ui::IDCANCEL},
        KeyCase{"Escape", [](ui::qt::DialogWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
                ui::IDCANCEL},
        KeyCase{"EscapeInTheEdit",
                [](ui::qt::DialogWindow& w) {
                    auto* edit = ui::qt::WidgetOf(*w.Model().GetControl(kEdit));
                    // Sent to the edit and not to the window, so the key has to get from the child
                    // control to the dialog.
                    QTest::keyClick(edit, Qt::Key_Escape);
                },
                ui::IDCANCEL},
        // The title bar's close button asks the dialog, which ends itself (here with 77).
        KeyCase{"CloseButton", [](ui::qt::DialogWindow& w) { w.close(); }, 77}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, TheCloseButtonLeavesTheDecisionToTheDialog) {
    TestDialog dialog;
    int asked = 0;
    dialog.onClose_ = [&] { ++asked; };  // says no: the window stays
    const int result = Run(dialog, [&](ui::qt::DialogWindow& window) {
        // close() delivers the close event at once and returns whether it was accepted. False
        // together with one call of onClose_ shows that the dialog was asked and that its refusal
        // came back to Qt.
        EXPECT_FALSE(window.close());
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(dialog.IsOpen());
        dialog.EndDialog(5);
    });
    EXPECT_EQ(result, 5);
}

TEST_F(InputTest, AcceleratorsAndF1BecomeCommands) {
    constexpr int kRefresh = 32774;
    TestDialog dialog;
    // Two entries lead to one command, one without a modifier and one with Ctrl; each press must
    // run the handler once, which makes 1 + 1 = 2 below.
    dialog.SetAccelerators({{ui::Key::F5, 0, kRefresh}, {ui::Key::R, ui::kCtrl, kRefresh}});
    int refreshes = 0;
    dialog.Bind(kRefresh, [&] { ++refreshes; });
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        // The window system activates a window some time after it is shown, so the keys wait for
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* list = ui::qt::WidgetOf(*dialog.GetControl(kList));
        QTest::keyClick(&window, Qt::Key_F5);
        // Goes to the list, since an accelerator has to work whichever control has the keyboard.
        QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(refreshes, 2);
        QTest::keyClick(list, Qt::Key_R);  // R alone is no accelerator
        EXPECT_EQ(refreshes, 2);

        // F1 is the Help command: the desktop's viewer is asked first (here it fails), then
        // the manual shows in a window of the program's own.
        QTest::keyClick(&window, Qt::Key_F1);
        // Without a manual file there is nothing to hand to the desktop, so no open is expected;
        // the program's own window must show in both cases.
        EXPECT_EQ(urlOpens_, ui::qt::ManualPath().empty() ? 0 : 1);
        ASSERT_NE(Host().HelpWindow(), nullptr);
        EXPECT_TRUE(Host().HelpWindow()->isVisible());
        EXPECT_FALSE(Host().HelpWindow()->toPlainText().isEmpty());
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(InputTest, TheSystemMenuIsOfferedFromTheBackground) {
    TestDialog dialog;
    std::vector<int> commands;
    dialog.onInit_ = [](TestDialog& d) {
        // Command 0 with an empty text comes out as a separator, the "-" in the list compared
        // below.
        d.AppendSystemMenu(0, "");
        d.AppendSystemMenu(16, "&About Test...");
    };
    dialog.onSysCommand_ = [&](int command) { commands.push_back(command); };
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        QStringList shown;
        // Queued before the event is sent: the menu opens and closes inside sendEvent, so this is
        // the way to reach it while it is up.
        Later([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) shown << (a->isSeparator() ? "-" : a->text());
            // The last action is the About entry. Return triggers it and closes the menu, which
            // lets sendEvent return.
            menu->setActiveAction(menu->actions().back());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Three pixels in from the bottom right corner, so (397, 297) in a window of 400 by 300.
        // The event carries the point twice, and the global one is mapped from the local one to
        // keep them the same.
        const QPoint corner(window.width() - 3, window.height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, corner, window.mapToGlobal(corner));
        QApplication::sendEvent(&window, &event);
        EXPECT_EQ(shown, QStringList({"-", "&About Test..."}));
        dialog.EndDialog(ui::IDOK);
    });
    // Exactly one command: the separator adds none and the entry reports its own number.
    EXPECT_EQ(commands, std::vector<int>{16});
}

TEST_F(InputTest, FocusIsTheSameOnScreenAndInTheModel) {
    TestDialog dialog;
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        // QApplication::focusWidget is null while no window of the program is active, so the
        // comparisons below need this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The first control that takes input has it at the start (OK, first in the template).
        EXPECT_EQ(dialog.FocusedControl(), dialog.GetControl(ui::IDOK));
        EXPECT_EQ(QApplication::focusWidget(), ui::qt::WidgetOf(*dialog.GetControl(ui::IDOK)));

        // From the model to the screen here, from the widget to the model in the next step; both
        // are read back directly, with no turn of the event loop between.
        dialog.GetControl(kEdit)->SetFocus();
        EXPECT_EQ(QApplication::focusWidget(), ui::qt::WidgetOf(*dialog.GetControl(kEdit)));

        ui::qt::WidgetOf(*dialog.GetControl(kList))->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(dialog.FocusedControl(), dialog.GetControl(kList));
        dialog.EndDialog(ui::IDOK);
    });
}

TEST_F(InputTest, RedrawWaitCursorAndColoursComeFromQt) {
    TestDialog dialog;
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        dialog.SetRedraw(false);
        EXPECT_FALSE(window.updatesEnabled());
        dialog.SetRedraw(true);
        EXPECT_TRUE(window.updatesEnabled());
        ui::Control* list = dialog.GetControl(kList);
        // The window's updates are on again by now. A widget also counts as not updating while its
        // parent is switched off, so the list could not be judged before.
        list->SetRedraw(false);
        EXPECT_FALSE(ui::qt::WidgetOf(*list)->updatesEnabled());
        list->SetRedraw(true);
        EXPECT_TRUE(ui::qt::WidgetOf(*list)->updatesEnabled());
        dialog.EndDialog(ui::IDOK);
    });

    {
        // The override cursor lasts as long as this object; the block exists to end it before the
        // check that follows.
        ui::WaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Null means that Qt's stack of override cursors is empty, so the one set was also taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QPalette palette = QApplication::palette();
    auto color = [](QColor c) { return ui::RGB(c.red(), c.green(), c.blue()); };
    EXPECT_EQ(Host().GetSysColor(ui::SysColor::ButtonFace), color(palette.color(QPalette::Button)));
    EXPECT_EQ(Host().GetSysColor(ui::SysColor::ButtonText),
              color(palette.color(QPalette::ButtonText)));
    // Grey text is the button text of the palette's Disabled group; the other colours come from
    // its current group.
    EXPECT_EQ(Host().GetSysColor(ui::SysColor::GrayText),
              color(palette.color(QPalette::Disabled, QPalette::ButtonText)));
    EXPECT_EQ(Host().GetSysColor(ui::SysColor::Window), color(palette.color(QPalette::Base)));
    EXPECT_EQ(Host().GetSysColor(ui::SysColor::WindowText), color(palette.color(QPalette::Text)));
}

}  // namespace
}  // namespace qttest
