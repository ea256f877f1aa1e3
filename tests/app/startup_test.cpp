// Start-up: the home, the Book chosen from the settings, "Book1" on a first run, and the
// settings read at start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "main_window_fixture.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/resource.h"

namespace {

using Names = std::vector<std::string>;

class StartupTest : public test::MainWindowTest {};

TEST_F(StartupTest, FirstRunMakesBook1AndSavesIt) {
    OpenWindow();
    EXPECT_TRUE(platform::IsDirectory(home_ / "Book1"));
    EXPECT_EQ(Items(IDC_BOOKCOMBO), Names{"Book1"});
    EXPECT_EQ(SelectedBook(), "Book1");
    EXPECT_EQ(Dlg().m_strCurrentBook, "Book1");
    std::string ini = test::ReadFile(IniPath());
    EXPECT_EQ(ini.rfind("[Sorvane loader]\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("\nCurrent Book Name=Book1\n"), std::string::npos) << ini;
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    EXPECT_TRUE(host_.Boxes().empty());
}

TEST_F(StartupTest, AFileNamedBook1StopsTheDefaultBookSilently) {
    test::WriteFile(home_ / "Book1", "not a folder");
    OpenWindow();
    EXPECT_FALSE(platform::IsDirectory(home_ / "Book1"));
    EXPECT_EQ(test::ReadFile(home_ / "Book1"), "not a folder");
    EXPECT_TRUE(Items(IDC_BOOKCOMBO).empty());
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    EXPECT_TRUE(host_.Boxes().empty());
}

TEST_F(StartupTest, Book1ThatCannotBeMadeIsReported) {
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::MakeDir && platform::BaseName(path) == "Book1";
    });
    OpenWindow();
    ASSERT_EQ(host_.Boxes().size(), 1u);
    EXPECT_EQ(host_.Boxes()[0].text, "Book Book1 could not be created");
    EXPECT_EQ(host_.Boxes()[0].detail, "Input/output error");  // the system's reason
    EXPECT_EQ(host_.Boxes()[0].caption, "ERROR");
    EXPECT_EQ(host_.Boxes()[0].buttons, ui::Buttons::Ok);
    EXPECT_FALSE(platform::Exists(home_ / "Book1"));
    EXPECT_TRUE(Items(IDC_BOOKCOMBO).empty());
    EXPECT_EQ(Dlg().m_strCurrentBook, "Book1");  // the name as read
    EXPECT_TRUE(Songs().empty());
}

TEST_F(StartupTest, SavedBookThatIsGoneGivesTheAlphabeticallyFirst) {
    MakeBook("Zeta");
    MakeBook("alpha");
    MakeBook("Beta");
    PutSetting("Current Book Name", "Gone");
    OpenWindow();
    EXPECT_EQ(Items(IDC_BOOKCOMBO), (Names{"alpha", "Beta", "Zeta"}));
    EXPECT_EQ(Dlg().m_strCurrentBook, "alpha");
    EXPECT_EQ(SelectedBook(), "alpha");
    EXPECT_EQ(Setting("Current Book Name"), "alpha");
    EXPECT_FALSE(platform::Exists(home_ / "Book1"));
}

// A saved name that is no Book of the home counts as none: the window never shows, deletes or
// adds songs in a folder outside it, even when no Book can be made.
TEST_F(StartupTest, SavedNameOutsideTheHomeCountsAsNone) {
    test::WriteFile(home_.Songs() + "/stolen.mid", "1234");
    test::WriteFile(home_ / "Book1", "not a folder");  // so that no Book is made
    const std::string outside[] = {"../songs", home_.Songs(), "Book1/../../songs", "..", "."};
    for (const std::string& saved : outside) {
        SCOPED_TRACE(saved);
        PutSetting("Current Book Name", saved);
        OpenWindow();
        EXPECT_EQ(Dlg().m_strCurrentBook, "Book1");
        EXPECT_TRUE(Songs().empty());
        EXPECT_EQ(SizeText(), "  0.00 kbytes");
        EXPECT_EQ(Setting("Current Book Name"), "Book1");
        CloseWindow();
    }
}

// With Books in the home the rule is the one for a missing name: "Book1" when it exists.
TEST_F(StartupTest, SavedNameOutsideTheHomeGivesBook1AsAMissingNameDoes) {
    MakeBook("Alpha");
    MakeBook("Book1");
    PutSetting("Current Book Name", "../home/Alpha");
    OpenWindow();
    EXPECT_EQ(Dlg().m_strCurrentBook, "Book1");
    EXPECT_EQ(SelectedBook(), "Book1");
}

// The folder's own spelling becomes the current Book: every path to its songs is built from the
// name, and on this file system only that spelling reaches the folder.
TEST_F(StartupTest, SavedBookInOtherLetterCaseIsAccepted) {
    MakeBook("Aaa");
    MakeBook("Jazz", {{"tune.mid", "1234"}});
    PutSetting("Current Book Name", "JAZZ");
    OpenWindow();
    EXPECT_EQ(SelectedBook(), "Jazz");
    EXPECT_EQ(Dlg().m_strCurrentBook, "Jazz");
    EXPECT_EQ(Songs(), Names{"tune"});
    EXPECT_EQ(Setting("Current Book Name"), "Jazz");
}

TEST_F(StartupTest, BooksAreTheFoldersOfTheHome) {
    MakeBook("manual");  // the manual's folder, never a Book
    MakeBook("Manual");  // a Book: only the exact name is special
    MakeBook("Rock");
    MakeBook("a.b");      // a Book named up to its last dot
    MakeBook(".hidden");  // hidden folders are not Books
    test::WriteFile(home_ / "song.mid", "x");
    PutSetting("Current Book Name", "Rock");
    OpenWindow();
    EXPECT_EQ(Items(IDC_BOOKCOMBO), (Names{"a", "Manual", "Rock"}));
    EXPECT_EQ(SelectedBook(), "Rock");
}

TEST_F(StartupTest, OnlyAManualFolderMeansNoBookYet) {
    MakeBook("manual");
    OpenWindow();
    EXPECT_EQ(Items(IDC_BOOKCOMBO), Names{"Book1"});
    EXPECT_TRUE(platform::IsDirectory(home_ / "Book1"));
}

// An unreadable settings file gives the defaults, and is left as it was.
TEST_F(StartupTest, UnreadableSettingsGiveTheDefaults) {
    MakeBook("Rock");
    MakeBook("Jazz");
    PutSetting("Current Book Name", "Rock");
    PutSetting("Scroll HPos", "9");
    const std::string before = test::ReadFile(IniPath());
    const std::string ini = IniPath();
    platform::ScopedFault fault([ini](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == ini;
    });
    OpenWindow();
    EXPECT_EQ(Dlg().m_strCurrentBook, "Jazz");  // "Book1" is absent: the first Book
    EXPECT_EQ(Dlg().m_folderTree.ScrollPos(ui::ScrollBar::Horizontal), 1);
    EXPECT_EQ(SelectedFolder(), startDir_);
    EXPECT_EQ(test::ReadFile(IniPath()), before);
}

// Settings that cannot be saved are told once, with the system's reason, however many writes
// fail after it.
TEST_F(StartupTest, SettingsThatCannotBeSavedAreToldOnce) {
    MakeBook("Rock");
    const std::string ini = IniPath();
    platform::ScopedFault fault([ini](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path == ini;
    });
    OpenWindow();    // writes the current Book and the folder
    Dlg().OnExit();  // writes the scroll positions
    ASSERT_EQ(host_.Boxes().size(), 1u) << host_.Describe();
    EXPECT_EQ(host_.Boxes()[0].text, "The settings could not be saved in '" + ini + "'.");
    EXPECT_EQ(host_.Boxes()[0].detail, "Input/output error");
    EXPECT_EQ(host_.Boxes()[0].caption, "WARNING!");
    EXPECT_EQ(host_.Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_FALSE(platform::Exists(ini));
}

// A loader.ini linked from a dotfiles folder is read and saved through its link, which stays.
TEST_F(StartupTest, ALinkedSettingsFileIsSavedThroughItsLink) {
    MakeBook("Rock");
    MakeBook("Jazz");
    test::MakeDirs(home_ / "dotfiles");
    test::WriteFile(home_ / "dotfiles/loader.ini", "[Sorvane loader]\nCurrent Book Name=Rock\n");
    ASSERT_EQ(::symlink("dotfiles/loader.ini", IniPath().c_str()), 0);
    OpenWindow();
    EXPECT_EQ(Dlg().m_strCurrentBook, "Rock");
    Dlg().m_bookCombo.SetCurrentSelection(Dlg().m_bookCombo.FindExact("Jazz"));
    Dlg().OnSelchangeBookCombo();
    EXPECT_TRUE(host_.Boxes().empty()) << host_.Describe();
    EXPECT_TRUE(platform::IsSymbolicLink(IniPath()));
    EXPECT_EQ(std::filesystem::read_symlink(IniPath()), "dotfiles/loader.ini");
    EXPECT_NE(test::ReadFile(home_ / "dotfiles/loader.ini").find("\nCurrent Book Name=Jazz\n"),
              std::string::npos);
    EXPECT_EQ(test::ListNames(home_ / "dotfiles"), Names{"loader.ini"});
}

// A settings file the program cannot save in is told once with its true reason, and stays
// as it was: a link that leads nowhere stays that link, a file too large stays whole.
TEST_F(StartupTest, ASettingsFileThatCannotBeSavedInSaysWhyAndStaysAsItWas) {
    struct Row {
        const char* name;
        std::function<void(const std::string& ini)> make;
        std::string detail;
    };
    test::TempDir elsewhere;
    const std::vector<Row> rows = {
        {"dangling link",
         [&](const std::string& ini) {
             ASSERT_EQ(::symlink((elsewhere / "gone.ini").c_str(), ini.c_str()), 0);
         },
         "It is a symbolic link to '" + (elsewhere / "gone.ini") + "', which does not exist"},
        {"over 16 MB",
         [](const std::string& ini) {
             test::WriteFile(ini, "[Sorvane loader]\nCurrent Book Name=Jazz\n" +
                                      std::string(std::size_t{16} << 20, '\n'));
         },
         "It is larger than 16 MB, too large for a settings file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A home of its own each time: the box is told once per settings file.
        test::TempHome home;
        test::MakeDirs(home / "Rock");
        const std::string ini = home / "loader.ini";
        row.make(ini);
        const std::string link = platform::IsSymbolicLink(ini)
                                     ? std::filesystem::read_symlink(ini).string()
                                     : test::ReadFile(ini);
        host_.ClearBoxes();
        OpenWindow();
        Dlg().OnExit();
        ASSERT_EQ(host_.Boxes().size(), 1u) << host_.Describe();
        EXPECT_EQ(host_.Boxes()[0].text, "The settings could not be saved in '" + ini + "'.");
        EXPECT_EQ(host_.Boxes()[0].detail, row.detail);
        EXPECT_EQ(platform::IsSymbolicLink(ini) ? std::filesystem::read_symlink(ini).string()
                                                : test::ReadFile(ini),
                  link);
        EXPECT_EQ(test::ListNames(home.Path()), (Names{"Rock/", "loader.ini"}));
        CloseWindow();
    }
}

TEST_F(StartupTest, ScrollPositionsAndFolderComeFromTheSettings) {
    PutSetting("Scroll HPos", "12abc");
    OpenWindow();
    EXPECT_EQ(Dlg().m_folderTree.ScrollPos(ui::ScrollBar::Horizontal), 12);
    EXPECT_EQ(Dlg().m_folderTree.ScrollPos(ui::ScrollBar::Vertical), 1);  // absent
    // "Current Folder" absent: the working directory at start.
    EXPECT_EQ(SelectedFolder(), startDir_);
    EXPECT_EQ(Setting("Current Folder"), startDir_);
}

TEST_F(StartupTest, WindowStartsWithItsLabelsAndCommandsDisabled) {
    OpenWindow();
    EXPECT_EQ(test::TextOf(Dlg(), IDC_FILES_LABEL), "Available Midi Files");
    EXPECT_EQ(test::TextOf(Dlg(), IDC_FOLDERS_LABEL), "All Folders");
    EXPECT_FALSE(test::IsEnabled(Dlg(), IDC_ADD));
    EXPECT_FALSE(test::IsEnabled(Dlg(), IDC_DELETE));
    EXPECT_FALSE(test::IsEnabled(Dlg(), IDC_RENAME));
    EXPECT_EQ(Dlg().GetControl(IDC_SONGLIST), &Dlg().m_songList);
    EXPECT_EQ(Dlg().GetControl(IDC_INSTALL), &Dlg().m_installButton);
    EXPECT_EQ(Dlg().GetControl(IDC_DIRTREE), &Dlg().m_folderTree);
    ASSERT_EQ(Dlg().SystemMenu().size(), 2u);
    EXPECT_EQ(Dlg().SystemMenu()[1].command, IDM_ABOUTBOX);
    EXPECT_EQ(Dlg().SystemMenu()[1].text, "&About Song Loader...");
}

}  // namespace
