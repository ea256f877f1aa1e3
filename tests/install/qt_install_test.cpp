// The real window on the offscreen platform: a song added with the mouse turns the Install
// button green; Install, the Choose Palm User dialog answered by a click on OK, and the button
// shows its normal colours again while both databases wait in the user's queue.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/midiplayDlg.h"
#include "hotsync/hotsync_fixture.h"
#include "hotsync/userDlg.h"
#include "platform/registry.h"
#include "qt/qt_test_support.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "support/midi_builder.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "ui/qt/progress_window.h"
#include "workspace/globals.h"

namespace {

using qttest::WidgetAs;

class QtInstallTest : public qttest::QtHostTest {
  protected:
    void SetUp() override {
        QtHostTest::SetUp();
        RegisterImages();
        ui::SetAppTitle("sorvane-loader");
        outside_ = std::filesystem::path(home_.Songs()).parent_path().string();
        test::MakeDirs(outside_ + "/tmp");
        env_.Set("TMP", outside_ + "/tmp");
        env_.Set("SORVANE_REGISTRY_FILE", outside_ + "/config/registry.ini");
        env_.Set("SORVANE_HOTSYNC_DIR", outside_ + "/hotsync");
        env_.Set("SORVANE_CONDMGR", outside_ + "/no-such-condmgr.so");
        env_.Set("JPILOT_HOME", std::nullopt);  // no J-Pilot home of the real user's
        env_.Set("HOME", outside_ + "/home");
        ASSERT_TRUE(platform::WriteUserRegistryString(
            "Software\\U.S. Robotics\\Pilot Desktop\\Core", "Path", hotsync_test::kPluginDir));
        test::MakeDirs(outside_ + "/hotsync/Alice");
    }
    void TearDown() override {
        g_pMainDlg = nullptr;
        QtHostTest::TearDown();
    }

    test::TempHome home_;
    test::ScopedEnv env_;
    std::string outside_;
};

TEST_F(QtInstallTest, InstallButtonIsGreenAfterAnAddAndNormalAfterTheInstall) {
    ASSERT_TRUE(midi_test::WriteFileBytes(
        home_.Songs() + "/Jazz.mid",
        midi_test::MidiFile()
            .Format(0)
            .Add(midi_test::Track().Note(0, 0x90, 60, 100).Note(96, 0x80, 60, 0).EndOfTrack())
            .Build()));
    test::MakeDirs(home_ / "Book1");
    home_.WriteSettings("Book1");
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    QColor normal, afterAdd, afterInstall;
    QString userCaption, offered, offer;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* files = WidgetAs<QListView>(dlg, IDC_FILELIST);
        auto* install = WidgetAs<QAbstractButton>(dlg, IDC_INSTALL);
        ASSERT_TRUE(files && install);
        auto face = [&] { return install->grab().toImage().pixelColor(3, install->height() / 2); };
        normal = face();
        ASSERT_EQ(files->model()->rowCount(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualRect(files->model()->index(0, 0)).center());
        QTest::mouseClick(WidgetAs<QPushButton>(dlg, IDC_ADD), Qt::LeftButton);
        afterAdd = face();

        WhenOpen(IDD_USER, [&](ui::Dialog& user) {
            userCaption = ui::qt::WindowOf(user)->windowTitle();
            offered = WidgetAs<QComboBox>(user, IDC_USERCOMBO)->currentText();
            QTest::mouseClick(WidgetAs<QPushButton>(user, ui::IDOK), Qt::LeftButton);
        });
        // Once the files are queued, the offer to open their folder: declined.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll.stop();
                offer = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        poll.start(10);
        // The click returns once the user dialog has been answered and the files queued.
        QTest::mouseClick(install, Qt::LeftButton);
        afterInstall = face();
        dlg.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(normal, QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(afterAdd, QColor(0, 255, 0));
    EXPECT_EQ(userCaption, "Choose Palm(tm) User name");
    EXPECT_EQ(offered, "Alice");
    EXPECT_EQ(afterInstall, normal);
    EXPECT_TRUE(offer.startsWith("Book 'Book1' is queued for 'Alice'.")) << offer.toStdString();
    EXPECT_TRUE(dlg.ChangedBooks().empty());
    EXPECT_EQ(test::QueuedNames(outside_ + "/hotsync/Alice/install"),
              (std::vector<std::string>{"Book1     data.pdb", "Book1.pdb"}));
}

// New User... in the real Choose Palm User dialog: the New Palm User dialog opens over it with
// the focus in its name field, the name is typed with the keyboard and Enter takes it; the new
// user is listed, selected and chosen by OK, and its queue folder is made.
TEST_F(QtInstallTest, NewUserIsTypedAndChosenInTheRealDialogs) {
    CUserDlg dlg;
    QString focused;
    QString selected;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        WhenOpen(IDD_NEWUSER, [&](ui::Dialog& newUser) {
            QWidget* edit = qttest::WidgetAs<QLineEdit>(newUser, IDC_NEWUSER_NAME);
            ASSERT_TRUE(QTest::qWaitForWindowActive(ui::qt::WindowOf(newUser)));
            focused = QApplication::focusWidget() == edit ? "name" : "elsewhere";
            QTest::keyClicks(edit, "Alice Smith");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(WidgetAs<QPushButton>(dlg, IDC_NEWUSER), Qt::LeftButton);
        selected = WidgetAs<QComboBox>(dlg, IDC_USERCOMBO)->currentText();
        QTest::mouseClick(WidgetAs<QPushButton>(dlg, ui::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(focused, "name");
    EXPECT_EQ(selected, "Alice Smith");
    EXPECT_EQ(dlg.ChosenUser(), "Alice Smith");
    EXPECT_TRUE(std::filesystem::is_directory(outside_ + "/hotsync/Alice Smith/install"));
}

// What the progress window says: HotSync Now counts its two steps, and a wait (J-Pilot
// syncing) shows its text alone, with a bar that has no end.
TEST_F(QtInstallTest, ProgressWindowCountsStepsOrShowsAWait) {
    ui::qt::ProgressWindow steps("HotSync Now", 2, ui::ProgressUnit::Step, nullptr);
    steps.ShowStep(1, 2, "Press HotSync on the handheld again: sending 2 files");
    EXPECT_EQ(steps.Label().toStdString(),
              "Step 2 of 2: Press HotSync on the handheld again: sending 2 files");
    ui::qt::ProgressWindow wait("Install", 0, ui::ProgressUnit::Wait, nullptr);
    wait.ShowStep(0, 0, "J-Pilot is syncing: waiting for its install list");
    EXPECT_EQ(wait.Label().toStdString(), "J-Pilot is syncing: waiting for its install list");
}

}  // namespace
