// Modal loops: a handler of one dialog opens another inside it, which asks with a message box;
// message boxes answer with the button pressed, Enter taking the first one.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include "qt_test_support.h"
#include "ui/message_box.h"
#include "ui/qt/progress_window.h"

namespace qttest {
namespace {

using ModalTest = QtHostTest;

// Null means that either nothing modal is up or the innermost modal window is not a message box,
// so asserting on the result also proves that a box is on top.
QMessageBox* ActiveBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Three loops end up nested: outer, inner and the message box. Each call that starts a loop blocks
// until that loop ends, so each step meant to run inside it is queued with Later beforehand.
TEST_F(ModalTest, AHandlerOpensANestedDialogThatAsksAQuestion) {
    TestDialog outer;
    TestDialog inner;
    int innerResult = 0, answer = 0, innerShowings = 0;
    // Runs inside the click on kNested and returns only after inner has been shown twice. The
    // first showing ends with IDOK from inner's own handler, the second with IDCANCEL from the
    // queued step.
    outer.Bind(kNested, [&] {
        innerResult = inner.DoModal();
        // The same dialog object runs again afresh, as the program reuses its dialogs.
        Later([&] { inner.EndDialog(ui::IDCANCEL); });
        EXPECT_EQ(inner.DoModal(), ui::IDCANCEL);
    });
    // Counts showings: the hook runs on each DoModal, so the two runs of the same object must give
    // 2.
    inner.onInit_ = [&](TestDialog&) { ++innerShowings; };
    // The answer to the box and the result of the dialog are separate: No gives IDNO in answer,
    // then inner still ends with IDOK.
    inner.Bind(ui::IDOK, [&] {
        answer = ui::MessageBox("Replace the song?", std::string("Question"), ui::Buttons::YesNo,
                                ui::Icon::Question, &inner);
        inner.EndDialog(ui::IDOK);
    });

    const int result = Run(outer, [&](ui::qt::DialogWindow& outerWindow) {
        // Queued before the click on kNested below, so it runs in the loop of inner's first
        // showing, when inner is the active window.
        Later([&] {
            ui::qt::DialogWindow* innerWindow = Host().ActiveWindow();
            ASSERT_NE(innerWindow, nullptr);
            EXPECT_EQ(&innerWindow->Model(), &inner);
            EXPECT_EQ(innerWindow->parentWidget(), &outerWindow);
            EXPECT_EQ(QApplication::activeModalWidget(), innerWindow);
            // The same pattern one level deeper: the click on inner's OK button blocks in the
            // message box, and this step runs in the box's loop to answer it.
            Later([&] {
                QMessageBox* box = ActiveBox();
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->parentWidget(), innerWindow);
                EXPECT_EQ(box->text(), "Replace the song?");
                EXPECT_EQ(box->windowTitle(), "Question");
                EXPECT_EQ(box->icon(), QMessageBox::Question);
                box->button(QMessageBox::No)->click();
            });
            QTest::mouseClick(WidgetAs<QPushButton>(inner, ui::IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(WidgetAs<QPushButton>(outer, kNested), Qt::LeftButton);
        // Back in the outer loop, once both inner showings have ended.
        EXPECT_EQ(Host().ActiveWindow(), &outerWindow);
        outer.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(innerResult, ui::IDOK);
    EXPECT_EQ(answer, ui::IDNO);
    EXPECT_EQ(innerShowings, 2);
    EXPECT_FALSE(inner.IsOpen());
}

// One row of the parameterised test: what to ask for, the Qt icon it must turn into, how to
// answer, and the id that must come back.
struct BoxCase {
    const char* name;
    ui::Buttons buttons;
    ui::Icon icon;
    QMessageBox::Icon qtIcon;
    // Called inside the box's loop. It has to close the box, since the MessageBox call under test
    // returns only then.
    std::function<void(QMessageBox*)> answer;
    int result;
};

class MessageBoxes : public QtHostTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, AnswerWithThePressedButton) {
    const BoxCase& c = GetParam();
    // Capturing by reference is fine here because MessageBox below blocks until this step has
    // answered, so the locals are still alive.
    Later([&] {
        QMessageBox* box = ActiveBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Book <x> could not be created");  // plain text, never markup
        EXPECT_EQ(box->windowTitle(), "ERROR");
        EXPECT_EQ(box->icon(), c.qtIcon);
        EXPECT_EQ(box->buttons().size(), c.buttons == ui::Buttons::YesNo ? 2 : 1);
        // The first button is the default one.
        EXPECT_EQ(
            box->defaultButton(),
            box->button(c.buttons == ui::Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok));
        c.answer(box);
    });
    EXPECT_EQ(
        ui::MessageBox("Book <x> could not be created", std::string("ERROR"), c.buttons, c.icon),
        c.result);
}

// The key is captured by value because the returned function is stored in a BoxCase and runs long
// after this call has returned.
auto Key(Qt::Key key) {
    return [key](QMessageBox* box) { QTest::keyClick(box, key); };
}
// The button must exist in the box, so the cases pair Yes and No only with Buttons::YesNo.
auto Click(QMessageBox::StandardButton which) {
    return [which](QMessageBox* box) { box->button(which)->click(); };
}

// Enter presses the default button, giving IDOK or IDYES. Escape on a box with a single button
// counts as that button, so OkByEscape also expects IDOK. The names become part of the test names
// and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxes,
    ::testing::Values(BoxCase{"OkByEnter", ui::Buttons::Ok, ui::Icon::Error, QMessageBox::Critical,
                              Key(Qt::Key_Return), ui::IDOK},
                      BoxCase{"OkByEscape", ui::Buttons::Ok, ui::Icon::None, QMessageBox::NoIcon,
                              Key(Qt::Key_Escape), ui::IDOK},
                      BoxCase{"YesByEnter", ui::Buttons::YesNo, ui::Icon::Warning,
                              QMessageBox::Warning, Key(Qt::Key_Return), ui::IDYES},
                      BoxCase{"YesByClick", ui::Buttons::YesNo, ui::Icon::Information,
                              QMessageBox::Information, Click(QMessageBox::Yes), ui::IDYES},
                      BoxCase{"NoByClick", ui::Buttons::YesNo, ui::Icon::Question,
                              QMessageBox::Question, Click(QMessageBox::No), ui::IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

// The system's reason goes under the message as plain text; the message keeps its own text.
TEST_F(ModalTest, ADetailIsShownUnderTheMessage) {
    for (const std::string detail : {"No space <left> on device", ""}) {
        Later([&] {
            QMessageBox* box = ActiveBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Book Book1 could not be created");
            // The informative text is parsed as HTML and turned back into plain text. If the
            // detail were not escaped, the word in angle brackets would be read as a tag and
            // vanish, and the comparison would fail.
            EXPECT_EQ(QTextDocumentFragment::fromHtml(box->informativeText()).toPlainText(),
                      QString::fromStdString(detail));
            EXPECT_EQ(box->buttons().size(), 1);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(ui::MessageBoxWithDetail("Book Book1 could not be created", detail,
                                           std::string("ERROR")),
                  ui::IDOK);
    }
}

TEST_F(ModalTest, TheProgressWindowComesUpLateOverItsWindowAndTakesCancel) {
    TestDialog outer;
    int outerClicks = 0;
    outer.Bind(kNested, [&] { ++outerClicks; });
    Run(outer, [&](ui::qt::DialogWindow& window) {
        Host().OpenProgress("Adding songs", 3, ui::ProgressUnit::File);
        ui::qt::ProgressWindow* progress = Host().Progress();
        ASSERT_NE(progress, nullptr);
        Host().UpdateProgress(0, 3, "a.mid");
        EXPECT_FALSE(progress->isVisible());  // short work shows no window
        QTest::qWait(450);
        Host().UpdateProgress(1, 3, "b.mid");
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->parentWidget(), &window);
        EXPECT_EQ(progress->Label(), "File 2 of 3: b.mid");
        // The window under it takes no clicks while the work runs.
        ClickAsUser(WidgetAs<QPushButton>(outer, kNested));
        EXPECT_EQ(outerClicks, 0);
        EXPECT_FALSE(Host().ProgressCancelled());
        ClickAsUser(progress->findChild<QPushButton*>());
        EXPECT_TRUE(Host().ProgressCancelled());
        Host().CloseProgress();
        EXPECT_EQ(Host().Progress(), nullptr);
        ClickAsUser(WidgetAs<QPushButton>(outer, kNested));
        EXPECT_EQ(outerClicks, 1);
        outer.EndDialog(ui::IDOK);
    });
}

// DoModal is called directly, not through Run, because there is no running loop in which a script
// could act.
TEST_F(ModalTest, ADialogThatEndsWhileItStartsNeverWaits) {
    TestDialog dialog;
    dialog.onInit_ = [](TestDialog& d) { d.EndDialog(42); };
    bool waited = false;
    // If DoModal did wait, this timer would end the dialog after 5 seconds with 0, so the test
    // would fail instead of hanging.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        waited = true;
        dialog.EndDialog(0);
    });
    rescue.start(5000);
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_FALSE(waited);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(Host().ActiveWindow(), nullptr);
}

// The host's Later belongs to a dialog: it runs once that dialog's loop turns, and never once
// the dialog has closed (its function would reach a freed dialog).
TEST_F(ModalTest, ALaterCallRunsOnlyWhileItsDialogIsOpen) {
    int ran = 0;
    {
        TestDialog closing;
        closing.onInit_ = [&](TestDialog& d) {
            Host().Later(d, [&ran] { ++ran; });
            d.EndDialog(ui::IDCANCEL);
        };
        EXPECT_EQ(closing.DoModal(), ui::IDCANCEL);
    }
    Settle();
    EXPECT_EQ(ran, 0) << "ran after its dialog had closed";
    TestDialog open;
    Run(open, [&](ui::qt::DialogWindow&) {
        Host().Later(open, [&] {
            ++ran;
            open.EndDialog(ui::IDOK);
        });
    });
    EXPECT_EQ(ran, 1);
}

// While work runs, the Later calls of the window under it wait until its progress window has
// closed, so that nothing they show comes up in the middle of the work; a dialog that the work
// opens runs its own.
TEST_F(ModalTest, ALaterCallOfTheWindowUnderWorkWaitsForTheWorkToEnd) {
    TestDialog outer;
    TestDialog inner;
    std::vector<std::string> ran;
    inner.onInit_ = [&](TestDialog& d) {
        Host().Later(d, [&] {
            ran.emplace_back("inner");
            d.EndDialog(ui::IDOK);
        });
    };
    Run(outer, [&](ui::qt::DialogWindow&) {
        Host().OpenProgress("Adding songs", 3, ui::ProgressUnit::File);
        Host().Later(outer, [&] { ran.emplace_back("outer"); });
        Host().UpdateProgress(0, 3, "a.mid");
        EXPECT_EQ(inner.DoModal(), ui::IDOK);
        Host().UpdateProgress(1, 3, "b.mid");
        EXPECT_EQ(ran, std::vector<std::string>{"inner"});
        Host().CloseProgress();
        Settle();
        EXPECT_EQ(ran, (std::vector<std::string>{"inner", "outer"}));
        outer.EndDialog(ui::IDOK);
    });
}

TEST_F(ModalTest, AMessageBoxBeforeTheFirstWindowDoesNotEndTheProgram) {
    // A box shown while the main dialog is still starting closes as the only window on
    // screen; the dialog must still run its loop afterwards.
    TestDialog dialog;
    dialog.onInit_ = [&](TestDialog&) {
        // Queued first because the MessageBox call blocks; it then runs in the box's own loop and
        // closes it.
        Later([] { ActiveBox()->button(QMessageBox::Ok)->click(); });
        ui::MessageBox("Book Book1 could not be created");
    };
    // Stays false if the dialog's loop ends before the script gets a turn, which is how a quit
    // triggered by the closing box would show.
    bool ran = false;
    Run(dialog, [&](ui::qt::DialogWindow& window) {
        ran = window.isVisible();
        dialog.EndDialog(ui::IDOK);
    });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qttest
