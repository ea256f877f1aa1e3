// The real window on the offscreen platform: Import... in Book Management opens Qt's file
// dialog, the song database picked there becomes a new Book named in the Book Name dialog.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/midiplayDlg.h"
#include "pdb/build_book.h"
#include "qt/qt_test_support.h"
#include "resources/resource.h"
#include "support/midi_builder.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace {

using qttest::Texts;
using qttest::WidgetAs;

// Runs `step` once Qt's file dialog is the modal window.
void WhenFileDialog(std::function<void(QFileDialog&)> step) {
    qttest::Later([step] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            step(*dialog);
        } else {
            WhenFileDialog(step);
        }
    });
}

class QtImportTest : public qttest::QtHostTest {
  protected:
    void TearDown() override {
        g_pMainDlg = nullptr;
        QtHostTest::TearDown();
    }
    test::TempHome home_;
};

TEST_F(QtImportTest, ADatabasePickedInTheFileDialogBecomesANewBook) {
    midi_test::Track track;
    for (int i = 0; i < 20000; ++i) track.Note(1, 0x90, 40 + i % 40, 100);
    const midi_test::Bytes song = midi_test::MidiFile().Format(0).Add(track.EndOfTrack()).Build();
    test::MakeDirs(home_ / "Rock");
    ASSERT_TRUE(midi_test::WriteFileBytes(home_ / "Rock/Long.mid", song));
    g_strHomeDir = home_.Path();
    ASSERT_EQ(pdb::BuildBookDatabases(workspace::BookPlaces::Of(g_strHomeDir, "Rock"), {"Long"}),
              pdb::BuildResult::Built);
    test::WriteFile(home_ / "loader.ini", "[Sorvane loader]\nCurrent Book Name=Rock\n");

    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    QString offered;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        WhenOpen(IDD_BOOKMANAGE, [&](ui::Dialog& manage) {
            WhenFileDialog([&](QFileDialog& files) {
                files.selectFile(QString::fromStdString(home_ / "Rock/Rock.pdb"));
                static_cast<QDialog&>(files).accept();  // as the Open button does
            });
            WhenOpen(IDD_BOOKNAME, [&](ui::Dialog& name) {
                auto* edit = WidgetAs<QLineEdit>(name, IDC_BOOKNAME);
                offered = edit->text();
                edit->selectAll();
                QTest::keyClicks(edit, "Back");
                QTest::mouseClick(WidgetAs<QPushButton>(name, ui::IDOK), Qt::LeftButton);
            });
            QTest::mouseClick(WidgetAs<QPushButton>(manage, IDC_IMPORTBOOK), Qt::LeftButton);
            QTest::mouseClick(WidgetAs<QPushButton>(manage, ui::IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(WidgetAs<QPushButton>(dlg, IDC_MANAGE_BOOKS), Qt::LeftButton);
        EXPECT_EQ(Texts(WidgetAs<QListView>(dlg, IDC_SONGLIST)), QStringList({"Long"}));
        dlg.EndDialog(ui::IDCANCEL);
    });
    // The name dialog offers the name of the Book the database came from.
    EXPECT_EQ(offered, "Rock");
    EXPECT_EQ(dlg.m_strCurrentBook, "Back");
    EXPECT_TRUE(test::ReadFile(home_ / "Back/Long.mid") == std::string(song.begin(), song.end()));
}

}  // namespace
