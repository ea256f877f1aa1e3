// Enter, Escape and the close button on the real main window, pressed as the user presses
// them: Enter acts in the list or the tree that has the focus and never ends the window;
// Escape and the close button go through the exit question.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "main_window_fixture.h"
#include "platform/paths.h"
#include "resources/resource.h"

namespace qttest {
namespace {

using KeysQtTest = MainWindowQtTest;

// Answers the exit question with `button` once it shows; records its text.
void AnswerExitQuestion(QMessageBox::StandardButton button, std::string* text) {
    Later([=] {
        auto* box = VisibleWindow<QMessageBox>();
        if (!box) {
            AnswerExitQuestion(button, text);
            return;
        }
        *text = box->text().toStdString();
        ClickAsUser(box->button(button));
    });
}

TEST_F(KeysQtTest, EnterActsInTheListsAndTheTreeAndTheWayOutAsks) {
    test::MakeDirs(home_.Songs() + "/inner");
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    std::string escapeQuestion, closeQuestion;
    Run(dlg, [&](ui::qt::DialogWindow& window) {
        auto* files = WidgetAs<QListView>(dlg, IDC_FILELIST);
        auto* songs = WidgetAs<QListView>(dlg, IDC_SONGLIST);
        auto* tree = WidgetAs<QTreeWidget>(dlg, IDC_DIRTREE);

        // The available-files list: Enter adds the selected file.
        ClickRow(files, 1);
        KeyAsUser(&window, Qt::Key_Return);
        ASSERT_FALSE(dlg.HasEnded()) << "Enter in the available files ended the window";
        EXPECT_EQ(Texts(songs), QStringList({"B"}));

        // The tree: Enter closes the selected folder and opens it again.
        QTreeWidgetItem* folder = tree->currentItem();
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(folder->text(0), QString::fromStdString(platform::BaseName(home_.Songs())));
        ClickAsUser(tree->viewport(), tree->visualItemRect(folder).center());
        ASSERT_TRUE(folder->isExpanded());
        KeyAsUser(&window, Qt::Key_Return);
        ASSERT_FALSE(dlg.HasEnded()) << "Enter in the tree ended the window";
        EXPECT_FALSE(tree->currentItem()->isExpanded());
        KeyAsUser(&window, Qt::Key_Enter);
        EXPECT_TRUE(tree->currentItem()->isExpanded());
        ASSERT_EQ(tree->currentItem()->childCount(), 1);
        EXPECT_EQ(tree->currentItem()->child(0)->text(0), "inner");
        EXPECT_EQ(Texts(files), QStringList({"a.mid", "B.SYX"}));  // the same folder still

        // The song list: Enter does nothing.
        ClickRow(songs, 0);
        KeyAsUser(&window, Qt::Key_Return);
        ASSERT_FALSE(dlg.HasEnded()) << "Enter in the song list ended the window";
        EXPECT_EQ(Texts(songs), QStringList({"B"}));

        // Escape and the close button ask about the changed Book: No stays, Yes leaves.
        AnswerExitQuestion(QMessageBox::No, &escapeQuestion);
        KeyAsUser(&window, Qt::Key_Escape);
        ASSERT_FALSE(dlg.HasEnded());
        AnswerExitQuestion(QMessageBox::Yes, &closeQuestion);
        window.close();
    });
    g_pMainDlg = nullptr;
    EXPECT_TRUE(dlg.HasEnded());
    const std::string question =
        "The following changed Books have not been installed:\n\n\tBook1\n\nAre you sure you "
        "want to exit?";
    EXPECT_EQ(escapeQuestion, question);
    EXPECT_EQ(closeQuestion, question);
}

}  // namespace
}  // namespace qttest
