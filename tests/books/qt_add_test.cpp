// The real window on the offscreen platform: a file is selected and "Add -->" pressed with the
// mouse, and the Duplicate Filename dialog that opens is answered by a click.
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "app/midiplayDlg.h"
#include "qt/qt_test_support.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "support/midi_builder.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace {

using qttest::ClickRow;
using qttest::Texts;
using qttest::WidgetAs;

// Runs the dialog with real widgets and mouse events; the home and the TMP folder are laid out
// anew for each test.
class QtAddTest : public qttest::QtHostTest {
  protected:
    void SetUp() override {
        QtHostTest::SetUp();
        RegisterImages();
        tmp_ = (std::filesystem::path(home_.Songs()).parent_path() / "tmp").string();
        test::MakeDirs(tmp_);
        ::setenv("TMP", tmp_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMP");
        // The dialog is a local of the test body and is already destroyed here, so the global must
        // not keep its address.
        g_pMainDlg = nullptr;
        QtHostTest::TearDown();
    }

    test::TempHome home_;
    // Named by TMP during the test and expected to be empty at the end, once the songs are in the
    // Book.
    std::string tmp_;
};

TEST_F(QtAddTest, AClashAnsweredByAClickOnOverwriteReplacesTheSong) {
    const midi_test::Bytes song =
        midi_test::MidiFile()
            .Format(0)
            .Add(midi_test::Track().Note(0, 0x90, 60, 100).Note(96, 0x80, 60, 0).EndOfTrack())
            .Build();
    test::MakeDirs(home_ / "Book1");
    // Differs from the new Intro.mid only in case, which is enough for a clash.
    test::WriteFile(home_ / "Book1/INTRO.mid", "the old song");
    ASSERT_TRUE(midi_test::WriteFileBytes(home_.Songs() + "/Intro.mid", song));
    // Written before the dialog runs, so that it opens on Book1 with the songs folder shown.
    test::WriteFile(home_ / "loader.ini",
                    "[Sorvane loader]\nCurrent Book Name=Book1\n"
                    "Current Folder=" +
                        home_.Songs() + "\n");
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    // Filled while the nested dialog is open and checked after Run, when its widgets can no longer
    // be asked.
    QString dupCaption, offered;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* files = WidgetAs<QListView>(dlg, IDC_FILELIST);
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->model()->rowCount(), 1);
        ClickRow(files, 0);
        // Checks the dialog's own list object as well as the widget: the click has to reach both
        // before Add can work on the selection.
        ASSERT_EQ(dlg.m_fileList.SelectedCount(), 1);
        auto* add = WidgetAs<QPushButton>(dlg, IDC_ADD);
        ASSERT_TRUE(add->isEnabled());

        // Must be set up before Add is clicked, because that click does not return until the
        // nested dialog has been closed.
        WhenOpen(IDD_DUPFILE, [&](ui::Dialog& dup) {
            dupCaption = ui::qt::WindowOf(dup)->windowTitle();
            offered = WidgetAs<QLineEdit>(dup, IDC_DUP_NEWNAME)->text();
            QTest::mouseClick(WidgetAs<QPushButton>(dup, IDC_OVERWRITE), Qt::LeftButton);
        });
        // The click returns once the nested dialog has been answered and the file added.
        QTest::mouseClick(add, Qt::LeftButton);

        EXPECT_EQ(Texts(WidgetAs<QListView>(dlg, IDC_SONGLIST)), QStringList({"Intro"}));
        // A finished Add clears the selection, and with nothing selected the button is disabled
        // again.
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(files->selectionModel()->hasSelection());
        dlg.EndDialog(ui::IDCANCEL);
    });
    // The caption names the song already in the Book, INTRO, while the edit field offers the name
    // of the incoming file, Intro.
    EXPECT_EQ(dupCaption, "INTRO already exists in All Songs List");
    EXPECT_EQ(offered, "Intro");
    // One name is left, in the new spelling: INTRO.mid was replaced and does not remain beside
    // Intro.mid.
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"Intro.mid"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Intro.mid"), std::string(song.begin(), song.end()));
    EXPECT_EQ(dlg.ChangedBooks(), (std::vector<std::string>{"Book1"}));
    EXPECT_TRUE(test::ListNames(tmp_).empty());
}

// Takes the way through Qt's drag events, with a folder holding one new song and one that clashes.
TEST_F(QtAddTest, FilesDroppedOnTheSongListAreAddedAndAClashAsks) {
    const midi_test::Bytes song =
        midi_test::MidiFile()
            .Format(0)
            .Add(midi_test::Track().Note(0, 0x90, 64, 100).Note(96, 0x80, 64, 0).EndOfTrack())
            .Build();
    std::string dropped = (std::filesystem::path(home_.Songs()).parent_path() / "dropped").string();
    test::MakeDirs(dropped);
    ASSERT_TRUE(midi_test::WriteFileBytes(dropped + "/Blues.mid", song));
    ASSERT_TRUE(midi_test::WriteFileBytes(dropped + "/Intro.mid", song));
    test::MakeDirs(home_ / "Book1");
    test::WriteFile(home_ / "Book1/Intro.mid", "the old song");
    test::WriteFile(home_ / "loader.ini", "[Sorvane loader]\nCurrent Book Name=Book1\n");
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    bool asked = false;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* songs = WidgetAs<QListView>(dlg, IDC_SONGLIST);
        ASSERT_NE(songs, nullptr);
        ASSERT_TRUE(songs->acceptDrops());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
        QPoint at = songs->viewport()->rect().center();
        // The events are sent by hand, so the enter event has to come first, as in a real drag.
        // They go to the viewport, the part of a list view that receives drops.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(songs->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(songs->viewport(), &drop);
        // Accepting the drop adds nothing yet, so the answer to the dialog can still be registered
        // below.
        EXPECT_TRUE(drop.isAccepted());

        WhenOpen(IDD_DUPFILE, [&](ui::Dialog& dup) {
            asked = true;
            QTest::mouseClick(WidgetAs<QPushButton>(dup, IDC_OVERWRITE), Qt::LeftButton);
        });
        // The drop is handled once the drag has finished; wait for the songs to arrive.
        for (int i = 0; i < 200 && songs->model()->rowCount() < 2; ++i) {
            // Each round handles waiting events for about 20 ms and returns sooner if there are
            // none; the limit of 200 rounds keeps a lost drop from hanging the test. The clash
            // dialog opens and is answered inside this call.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The list starts with Intro, and Blues makes two. Replacing Intro does not change the
        // count, so the flag and the file bytes below have to prove that it was asked about and
        // overwritten.
        EXPECT_EQ(songs->model()->rowCount(), 2);
        dlg.EndDialog(ui::IDCANCEL);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(test::ListNames(home_ / "Book1"),
              (std::vector<std::string>{"Blues.mid", "Intro.mid"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Intro.mid"), std::string(song.begin(), song.end()));
    EXPECT_TRUE(test::ListNames(tmp_).empty());
}

}  // namespace
