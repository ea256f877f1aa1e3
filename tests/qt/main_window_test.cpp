// The program's real main window on the Qt host: template 102's controls where the template
// puts them, the widgets driving the logic (a selection enables Add, Add copies the song and
// turns Install green, F5 refreshes, Exit asks about the changed Book).
#include <QAbstractButton>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <map>

#include "main_window_fixture.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/qt/tree_view_peer.h"

namespace qttest {
namespace {

TEST_F(MainWindowQtTest, OpensAsItsTemplateAndTheWidgetsDriveTheProgram) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    std::string question;
    const int result = Run(dlg, [&](ui::qt::DialogWindow& window) {
        EXPECT_EQ(window.windowTitle(), "Sorvane Song Loader");
        EXPECT_EQ(window.size(), QSize(window.Units().X(414), window.Units().Y(258)));
        const std::vector<ui::Control*> controls = dlg.Controls();
        ASSERT_EQ(controls.size(), kMainTemplate.controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const ui::ControlTemplate& t = kMainTemplate.controls[i];
            SCOPED_TRACE("control " + std::to_string(t.id) + " " + t.text);
            QWidget* widget = ui::qt::WidgetOf(*controls[i]);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible());
            const QRect want = window.Units().ToPixels(t.x, t.y, t.width, t.height);
            if (t.kind == ui::ControlKind::ComboBox || t.kind == ui::ControlKind::Picture) {
                EXPECT_EQ(widget->pos(), want.topLeft());
            } else {
                EXPECT_EQ(widget->geometry(), want);
            }
        }
        EXPECT_NE(WidgetAs<QTreeWidget>(dlg, IDC_DIRTREE), nullptr);
        EXPECT_EQ(WidgetAs<QComboBox>(dlg, IDC_BOOKCOMBO)->currentText(), "Book1");

        auto* files = WidgetAs<QListView>(dlg, IDC_FILELIST);
        auto* songs = WidgetAs<QListView>(dlg, IDC_SONGLIST);
        auto* add = WidgetAs<QPushButton>(dlg, IDC_ADD);
        auto* install = WidgetAs<QAbstractButton>(dlg, IDC_INSTALL);
        ASSERT_TRUE(files && songs && add && install);
        EXPECT_EQ(Texts(files), QStringList({"a.mid", "B.SYX"}));
        EXPECT_FALSE(add->isEnabled());
        auto face = [&] { return install->grab().toImage().pixelColor(3, install->height() / 2); };
        EXPECT_EQ(face(), QApplication::palette().color(QPalette::Button));

        ClickRow(files, 0);
        EXPECT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(Texts(songs), QStringList({"a"}));
        EXPECT_EQ(face(), QColor(0, 255, 0));  // the Book has changes not yet installed

        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        WriteSong(home_.Songs() + "/d.mid");
        QTest::keyClick(&window, Qt::Key_F5);
        EXPECT_EQ(Texts(files), QStringList({"a.mid", "B.SYX", "d.mid"}));

        Later([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            question = box->text().toStdString();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::mouseClick(WidgetAs<QPushButton>(dlg, IDC_EXIT), Qt::LeftButton);
    });
    g_pMainDlg = nullptr;
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(question,
              "The following changed Books have not been installed:\n\n\tBook1\n\nAre you sure "
              "you want to exit?");
    EXPECT_TRUE(test::FileExists(home_ / "Book1/a.mid"));
    EXPECT_NE(platform::ReadProfileString(home_ / "loader.ini", "Sorvane loader", "Scroll VPos",
                                          "<absent>", 64),
              "<absent>");
}

TEST_F(MainWindowQtTest, TheSelectedFolderIsInViewAtStart) {
    // Saved positions from a shorter tree: the top, where the songs' folder deep in the
    // temporary folder does not show.
    platform::WriteProfileString(home_ / "loader.ini", "Sorvane loader", "Scroll VPos", "0");
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        auto* tree = WidgetAs<QTreeWidget>(dlg, IDC_DIRTREE);
        QTreeWidgetItem* folder = tree->currentItem();
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->text(0), QString::fromStdString(platform::BaseName(home_.Songs())));
        EXPECT_TRUE(ItemInView(tree, folder));
        // The model holds where the tree now stands, so Exit saves that.
        EXPECT_EQ(dlg.m_folderTree.ScrollPos(ui::ScrollBar::Vertical),
                  tree->verticalScrollBar()->value());
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

TEST_F(MainWindowQtTest, BothListsScrollToTheEndOfTheirWidestEntry) {
    // Wide letters: far wider than a fixed width per character.
    const std::string wide = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    WriteSong(home_.Songs() + "/" + wide + ".mid");
    test::MakeDirs(home_ / "Book1");
    WriteSong(home_ / ("Book1/" + wide.substr(0, 11) + ".mid"));
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        for (auto [id, text] : {std::pair{IDC_FILELIST, wide + ".mid"},
                                std::pair{IDC_SONGLIST, wide.substr(0, 11)}}) {
            SCOPED_TRACE(text);
            auto* list = WidgetAs<QListView>(dlg, id);
            const int textWidth =
                QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(text));
            ASSERT_GT(textWidth, list->viewport()->width() / 2);
            EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(),
                      textWidth);
        }
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

TEST_F(MainWindowQtTest, GrowsWithTheListsTakingTheRoomAndRemembersItsSize) {
    // Grown within the test screen's 800 by 800 pixels: a window is never remembered larger
    // than its screen.
    const QSize grown(60, 210);
    QSize templateSize;
    {
        CMidiplayDlg dlg;
        g_pMainDlg = &dlg;
        Run(dlg, [&](ui::qt::DialogWindow& window) {
            templateSize = window.size();
            EXPECT_EQ(window.minimumSize(), templateSize);
            EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
            auto place = [&](int id) { return ui::qt::WidgetOf(*dlg.GetControl(id))->geometry(); };
            const int ids[] = {IDC_DIRTREE, IDC_FILELIST, IDC_SONGLIST, IDC_ADD,
                               IDC_EXIT,    ui::ID_HELP,  IDC_BOOKSIZE};
            std::map<int, QRect> before;
            for (int id : ids) before[id] = place(id);

            window.resize(templateSize + grown);
            Settle();
            // A third of the width each to the tree and the lists, all of the height.
            EXPECT_EQ(place(IDC_DIRTREE), before[IDC_DIRTREE].adjusted(0, 0, 20, 210));
            EXPECT_EQ(place(IDC_FILELIST), before[IDC_FILELIST].adjusted(20, 0, 40, 210));
            EXPECT_EQ(place(IDC_SONGLIST), before[IDC_SONGLIST].adjusted(40, 0, 60, 210));
            // The buttons stay between the lists, half way down the extra height.
            EXPECT_EQ(place(IDC_ADD), before[IDC_ADD].translated(40, 105));
            EXPECT_EQ(place(IDC_EXIT), before[IDC_EXIT].translated(40, 105));
            EXPECT_EQ(place(ui::ID_HELP), before[ui::ID_HELP].translated(60, 0));
            EXPECT_EQ(place(IDC_BOOKSIZE), before[IDC_BOOKSIZE].adjusted(40, 210, 60, 210));

            // Back at the template's size, the template's layout exactly.
            window.resize(templateSize);
            Settle();
            for (int id : ids) EXPECT_EQ(place(id), before[id]) << "control " << id;

            window.resize(templateSize + grown);
            Settle();
            dlg.EndDialog(ui::IDCANCEL);
        });
        g_pMainDlg = nullptr;
    }
    // The next run opens as the last one closed.
    CMidiplayDlg again;
    g_pMainDlg = &again;
    Run(again, [&](ui::qt::DialogWindow& window) {
        EXPECT_EQ(window.size(), templateSize + grown);
        EXPECT_EQ(ui::qt::WidgetOf(*again.GetControl(IDC_DIRTREE))->height(),
                  window.Units().Y(191) + grown.height());
        again.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

// A saved size and place that no screen holds (the file is the user's to edit, and screens
// change) opens within the screen's available area, frame and all, never smaller than the
// template; what is saved then is what was shown, so the next start shows it again.
TEST_F(MainWindowQtTest, ASavedGeometryOffTheScreenOpensWithinItAndIsSavedAsShown) {
    struct Row {
        const char* name;
        QRect saved;
        bool maximized = false;
    };
    const Row rows[] = {
        {"huge", QRect(0, 0, 100000, 100000)},
        {"too wide", QRect(0, 0, 20000, 600)},
        {"too tall", QRect(10, 10, 700, 20000)},
        {"far left and up", QRect(-50000, -50000, 700, 500)},
        {"far right and down", QRect(50000, 50000, 700, 500)},
        {"smaller than the template", QRect(5, 5, 10, 10)},
        {"maximised over a huge size", QRect(0, 0, 100000, 100000), true},
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Opens the window on what is saved; the size and place it showed at (back from maximised
    // first), and whether it came maximised.
    auto open = [&]() {
        std::pair<QRect, bool> shown;
        CMidiplayDlg dlg;
        g_pMainDlg = &dlg;
        Run(dlg, [&](ui::qt::DialogWindow& window) {
            shown.second = window.isMaximized();
            if (shown.second)
                window.showNormal();
            Settle();
            shown.first = window.geometry();
            const QRect frame = window.frameGeometry();
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_GE(window.width(), window.minimumWidth());
            EXPECT_GE(window.height(), window.minimumHeight());
            if (shown.second)
                window.showMaximized();
            dlg.EndDialog(ui::IDCANCEL);
        });
        g_pMainDlg = nullptr;
        return shown;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget source;
        source.setGeometry(row.saved);
        if (row.maximized)
            source.setWindowState(Qt::WindowMaximized);
        Host().SaveGeometry(kMainTemplate.id, source.saveGeometry());
        const std::pair<QRect, bool> first = open();
        EXPECT_EQ(first.second, row.maximized);
        EXPECT_EQ(open(), first);
    }
    Host().SaveGeometry(kMainTemplate.id, {});
}

TEST_F(MainWindowQtTest, TheSongListTakesDragsOfSongsAndFoldersAndRefusesOthers) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    Run(dlg, [&](ui::qt::DialogWindow&) {
        QWidget* target = WidgetAs<QListView>(dlg, IDC_SONGLIST)->viewport();
        auto takes = [&](const QStringList& paths) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
            data.setUrls(urls);
            QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                                  {});
            QApplication::sendEvent(target, &enter);
            return enter.isAccepted();
        };
        const QString songs = QString::fromStdString(home_.Songs());
        EXPECT_TRUE(takes({songs + "/a.mid"}));
        EXPECT_TRUE(takes({songs + "/B.SYX"}));
        EXPECT_TRUE(takes({songs}));
        EXPECT_TRUE(takes({songs + "/c.txt", songs + "/a.mid"}));
        EXPECT_FALSE(takes({songs + "/c.txt"}));
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

// A sibling of the songs' folder with a name far wider than the tree: the tree can scroll
// sideways. Opening the songs' folder scrolls it up or down only; sideways it stands where the
// settings say ("Scroll HPos", 1 on a fresh home), and Exit saves where it stands.
TEST_F(MainWindowQtTest, TheTreeScrollsSidewaysOnlyWhereTheSettingsSay) {
    const std::string parent = home_.Songs().substr(0, home_.Songs().rfind('/'));
    test::MakeDirs(parent + "/" + std::string(120, 'w'));
    for (const char* saved : {"", "37"}) {
        SCOPED_TRACE(std::string("Scroll HPos ") + (*saved ? saved : "absent"));
        if (*saved)
            platform::WriteProfileString(home_ / "loader.ini", "Sorvane loader", "Scroll HPos",
                                         saved);
        const int expected = *saved ? 37 : 1;
        CMidiplayDlg dlg;
        g_pMainDlg = &dlg;
        Run(dlg, [&](ui::qt::DialogWindow&) {
            auto* tree = WidgetAs<QTreeWidget>(dlg, IDC_DIRTREE);
            QScrollBar* across = tree->horizontalScrollBar();
            ASSERT_GT(across->maximum(), 100) << "the tree is not wider than its view";
            EXPECT_EQ(across->value(), expected);
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_EQ(tree->currentItem()->text(0),
                      QString::fromStdString(platform::BaseName(home_.Songs())));
            EXPECT_TRUE(ItemInView(tree, tree->currentItem()));
            // The root's row, with its icon, begins where the position puts it.
            EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).left(),
                      tree->indentation() - expected);
            // The user's selection moves the tree up or down only.
            QTreeWidgetItem* other = tree->currentItem()->parent();
            const QRect otherRow = tree->visualItemRect(other);
            ClickAsUser(tree->viewport(), QPoint(otherRow.left() + 10, otherRow.center().y()));
            EXPECT_EQ(tree->currentItem(), other);
            EXPECT_EQ(across->value(), expected);
            ClickAsUser(WidgetAs<QPushButton>(dlg, IDC_EXIT));
        });
        g_pMainDlg = nullptr;
        EXPECT_EQ(platform::ReadProfileString(home_ / "loader.ini", "Sorvane loader", "Scroll HPos",
                                              "<absent>", 64),
                  std::to_string(expected));
        platform::WriteProfileString(home_ / "loader.ini", "Sorvane loader", "Current Folder",
                                     home_.Songs());
    }
}

// Grown far wider than its names, the tree highlights the selected row across the whole view.
TEST_F(MainWindowQtTest, TheSelectionSpansTheTreeAfterTheWindowGrows) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    Run(dlg, [&](ui::qt::DialogWindow& window) {
        auto* tree = WidgetAs<QTreeWidget>(dlg, IDC_DIRTREE);
        window.resize(window.size() + QSize(900, 0));
        Settle();
        QTreeWidgetItem* selected = tree->currentItem();
        ASSERT_NE(selected, nullptr);
        const QRect row = tree->visualItemRect(selected);
        EXPECT_GE(row.right(), tree->viewport()->width() - 1);
        const QImage shown = tree->viewport()->grab().toImage();
        const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor inactive = tree->palette().color(QPalette::Inactive, QPalette::Highlight);
        const QColor atTheRight = shown.pixelColor(tree->viewport()->width() - 4, row.center().y());
        EXPECT_TRUE(atTheRight == highlight || atTheRight == inactive)
            << atTheRight.name().toStdString();
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

// To the window manager the main window is a normal window, not a modal dialog; the dialogs
// over it are modal. The control with the focus at start (Exit) shows that it has it.
TEST_F(MainWindowQtTest, IsAPlainWindowWhoseFocusShowsFromTheStart) {
    CMidiplayDlg dlg;
    g_pMainDlg = &dlg;
    Run(dlg, [&](ui::qt::DialogWindow& window) {
        EXPECT_EQ(window.windowType(), Qt::Window);
        EXPECT_FALSE(window.isModal());
        EXPECT_EQ(window.windowModality(), Qt::NonModal);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* exit = WidgetAs<QPushButton>(dlg, IDC_EXIT);
        ASSERT_EQ(QApplication::focusWidget(), exit);
        const QImage shown = exit->grab().toImage();
        // The same button drawn as the styles draw a focus the mouse gave.
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        EXPECT_NE(exit->grab().toImage(), shown) << "the focus does not show";
        window.setAttribute(Qt::WA_KeyboardFocusChange, true);

        WhenOpen(IDD_ABOUTBOX, [&](ui::Dialog& about) {
            EXPECT_TRUE(ui::qt::WindowOf(about)->isModal());
            about.EndDialog(ui::IDOK);
        });
        dlg.SysCommand(IDM_ABOUTBOX);
        dlg.EndDialog(ui::IDCANCEL);
    });
    g_pMainDlg = nullptr;
}

}  // namespace
}  // namespace qttest
