// The Choose Palm User dialog through the scripted host: what it lists and preselects, what OK
// and Cancel leave in "loader.ini", what the user sees when the install library is missing or
// lacks a function, and where QueueFile puts a file.
#include "hotsync/userDlg.h"

#include <optional>

#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "platform/profile_file.h"
#include "resources/resource.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace hotsync_test {
namespace {

const std::string kNotStored = "<not stored>";

class UserDlgTest : public HotSyncTest {
  protected:
    void SetUp() override {
        HotSyncTest::SetUp();
        scripted_.emplace(Root() + "/home");  // takes over from the fixture's recording host
    }
    void TearDown() override {
        scripted_.reset();
        HotSyncTest::TearDown();
    }

    void StorePalmUser(const std::string& name) {
        ASSERT_TRUE(platform::WriteProfileString(workspace::IniPath(), g_szIniSection,
                                                 g_szKeyPalmUser, name));
    }
    std::string StoredPalmUser() {
        return platform::ReadProfileString(workspace::IniPath(), g_szIniSection, g_szKeyPalmUser,
                                           kNotStored, 4096);
    }

    // What the dialog showed when it opened.
    struct Seen {
        std::vector<std::string> items;
        std::string selected;
        std::size_t boxesBefore = 0;
    };
    // Runs a new dialog: records what it shows, then `act` ends it.
    int Run(CUserDlg& dlg, Seen* seen, std::function<void(ui::Dialog&)> act) {
        scripted_->OnDialog(IDD_USER, [&, act](ui::Dialog& d) {
            seen->items = test::Items(d, IDC_USERCOMBO);
            auto* combo = dynamic_cast<ui::ComboBox*>(d.GetControl(IDC_USERCOMBO));
            seen->selected = combo ? combo->SelectedText() : "<no combo>";
            seen->boxesBefore = scripted_->Boxes().size();
            act(d);
        });
        return dlg.DoModal();
    }
    static void ClickOk(ui::Dialog& d) { test::Click(d, ui::IDOK); }

    std::optional<ProgramHost> scripted_;
};

TEST_F(UserDlgTest, ListsUsersInTheLibrarysOrder) {
    // Our library lists in byte order, so "Zed" comes before "alice": a sorted selector would
    // turn them round.
    UseOurLibraryWithUsers({"alice", "Zed"});
    CUserDlg dlg;
    Seen seen;
    std::string caption;
    int result = Run(dlg, &seen, [&](ui::Dialog& d) {
        caption = d.Caption();
        ClickOk(d);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(caption, "Choose Palm(tm) User name");
    EXPECT_EQ(seen.items, (std::vector<std::string>{"Zed", "alice"}));
    EXPECT_TRUE(scripted_->Boxes().empty()) << scripted_->Describe();
}

struct PreselectRow {
    const char* name;
    std::vector<std::string> users;
    std::string stored;  // kNotStored: no "Palm User" in loader.ini
    std::string selected;
};

void PrintTo(const PreselectRow& row, std::ostream* os) {
    *os << row.name;
}

class PreselectTest : public UserDlgTest, public ::testing::WithParamInterface<PreselectRow> {};

const PreselectRow kPreselectRows[] = {
    {"nothing_stored_and_no_User_gives_the_first", {"bob", "carol"}, kNotStored, "bob"},
    {"nothing_stored_finds_User_in_other_letters", {"alice", "user"}, kNotStored, "user"},
    {"stored_in_other_letters_gives_the_listed_name", {"Alice", "bob"}, "BOB", "bob"},
    {"stored_matching_two_gives_the_first_listed", {"ALICE", "Alice", "bob"}, "alice", "ALICE"},
    {"stored_not_listed_gives_the_first", {"Alice", "bob"}, "carol", "Alice"},
};

// OK stores the name as listed, whatever letters the stored one had.
TEST_P(PreselectTest, PreselectsAndOkStoresTheNameAsListed) {
    const PreselectRow& row = GetParam();
    UseOurLibraryWithUsers(row.users);
    if (row.stored != kNotStored)
        StorePalmUser(row.stored);
    CUserDlg dlg;
    Seen seen;
    ASSERT_EQ(Run(dlg, &seen, ClickOk), ui::IDOK) << scripted_->Describe();
    EXPECT_EQ(seen.selected, row.selected);
    EXPECT_EQ(dlg.ChosenUser(), row.selected);
    EXPECT_EQ(StoredPalmUser(), row.selected);
}

INSTANTIATE_TEST_SUITE_P(Users, PreselectTest, ::testing::ValuesIn(kPreselectRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDlgTest, OkTakesTheEntryTheUserPicked) {
    UseOurLibraryWithUsers({"Alice", "bob"});
    StorePalmUser("Alice");
    CUserDlg dlg;
    Seen seen;
    Run(dlg, &seen, [](ui::Dialog& d) {
        test::SelectInCombo(d, IDC_USERCOMBO, 1);
        ClickOk(d);
    });
    EXPECT_EQ(dlg.ChosenUser(), "bob");
    EXPECT_EQ(StoredPalmUser(), "bob");
}

TEST_F(UserDlgTest, CancelChoosesNobodyAndWritesNothing) {
    UseOurLibraryWithUsers({"Alice", "bob"});
    CUserDlg dlg;
    Seen seen;
    int result = Run(dlg, &seen, [](ui::Dialog& d) {
        test::SelectInCombo(d, IDC_USERCOMBO, 1);
        test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(dlg.ChosenUser(), "");
    EXPECT_FALSE(std::filesystem::exists(workspace::IniPath()));
}

// A name that does not fit the 180-byte buffer is one the library cannot give: it is left out
// rather than listed cut or empty.
TEST_F(UserDlgTest, UserTheLibraryCannotNameIsLeftOut) {
    const std::string fits(179, 'm'), tooLong(180, 'n');
    UseOurLibraryWithUsers({"Alice", fits, tooLong});
    CUserDlg dlg;
    Seen seen;
    Run(dlg, &seen, ClickOk);
    EXPECT_EQ(seen.items, (std::vector<std::string>{"Alice", fits}));
}

// With no library folder the message comes before the dialog opens; the selector is empty, OK
// is refused as often as it is pressed, and only Cancel leaves.
TEST_F(UserDlgTest, NoLibraryFolderLeavesOnlyCancel) {
    StorePalmUser("bob");
    CUserDlg dlg;
    Seen seen;
    std::vector<bool> endedAfterOk;
    int result = Run(dlg, &seen, [&](ui::Dialog& d) {
        for (int i = 0; i < 2; ++i) {
            ClickOk(d);
            endedAfterOk.push_back(d.HasEnded());
        }
        test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(seen.boxesBefore, 1u);
    EXPECT_TRUE(seen.items.empty());
    EXPECT_EQ(seen.selected, "");
    EXPECT_EQ(endedAfterOk, (std::vector<bool>{false, false}));
    const auto& boxes = scripted_->Boxes();
    ASSERT_EQ(boxes.size(), 3u) << scripted_->Describe();
    EXPECT_EQ(boxes[0].text, "Could not find path to Install DLLs");
    EXPECT_EQ(boxes[0].caption, "Install Error");
    for (int i : {1, 2}) {
        EXPECT_EQ(boxes[i].text, "You must Choose a user before clicking OK");
        EXPECT_EQ(boxes[i].caption, "sorvane-loader");
    }
    EXPECT_EQ(StoredPalmUser(), "bob");
}

// New User makes a queue user named as the handheld (palm-sync wants the folder to carry its
// HotSync name), lists it at once and selects it; OK then chooses it.
TEST_F(UserDlgTest, NewUserMakesAQueueUserNamedAsTheHandheld) {
    UseOurLibraryWithUsers({"alice"});
    CUserDlg dlg;
    Seen seen;
    std::vector<std::string> after;
    std::string selected;
    int result = Run(dlg, &seen, [&](ui::Dialog& d) {
        EXPECT_TRUE(test::IsEnabled(d, IDC_NEWUSER));
        scripted_->OnDialog(IDD_NEWUSER, [](ui::Dialog& n) {
            test::Type(n, IDC_NEWUSER_NAME, "Alice Smith");
            test::Click(n, ui::IDOK);
        });
        test::Click(d, IDC_NEWUSER);
        after = test::Items(d, IDC_USERCOMBO);
        selected = dynamic_cast<ui::ComboBox*>(d.GetControl(IDC_USERCOMBO))->SelectedText();
        ClickOk(d);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_TRUE(scripted_->Boxes().empty()) << scripted_->Describe();
    EXPECT_EQ(seen.items, std::vector<std::string>{"alice"});
    EXPECT_EQ(after, (std::vector<std::string>{"Alice Smith", "alice"}));
    EXPECT_EQ(selected, "Alice Smith");
    EXPECT_EQ(dlg.ChosenUser(), "Alice Smith");
    EXPECT_TRUE(platform::IsDirectory(dataDir_ + "/Alice Smith/install"));
}

// The name typed is as long as the user list holds whole, the limit users --add has: what is
// typed beyond it is not taken.
TEST_F(UserDlgTest, NewUserTakesNamesAsLongAsTheUserListHolds) {
    UseOurLibraryWithUsers({});
    CUserDlg dlg;
    Seen seen;
    std::vector<std::string> after;
    Run(dlg, &seen, [&](ui::Dialog& d) {
        scripted_->OnDialog(IDD_NEWUSER, [](ui::Dialog& n) {
            test::Type(n, IDC_NEWUSER_NAME, std::string(200, 'n'));
            test::Click(n, ui::IDOK);
        });
        test::Click(d, IDC_NEWUSER);
        after = test::Items(d, IDC_USERCOMBO);
        test::Click(d, ui::IDCANCEL);
    });
    EXPECT_TRUE(scripted_->Boxes().empty()) << scripted_->Describe();
    EXPECT_EQ(after, std::vector<std::string>{std::string(kMaxUserNameBytes, 'n')});
}

// A name that cannot be a folder's is refused with the reason; the list stays as it was, and
// Cancel in the New Palm User dialog changes nothing either.
TEST_F(UserDlgTest, NewUserRefusesNamesThatCannotBeAFoldersName) {
    UseOurLibraryWithUsers({"alice"});
    CUserDlg dlg;
    Seen seen;
    std::vector<std::string> after;
    Run(dlg, &seen, [&](ui::Dialog& d) {
        scripted_->OnDialog(IDD_NEWUSER, [](ui::Dialog& n) {
            test::Type(n, IDC_NEWUSER_NAME, ".hidden");
            test::Click(n, ui::IDOK);
        });
        test::Click(d, IDC_NEWUSER);
        scripted_->OnDialog(IDD_NEWUSER, [](ui::Dialog& n) {
            test::Type(n, IDC_NEWUSER_NAME, "Bob");
            test::Click(n, ui::IDCANCEL);
        });
        test::Click(d, IDC_NEWUSER);
        after = test::Items(d, IDC_USERCOMBO);
        test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(after, std::vector<std::string>{"alice"});
    ASSERT_EQ(scripted_->Boxes().size(), 1u) << scripted_->Describe();
    EXPECT_EQ(scripted_->Boxes()[0].text, "Could not make the Palm user '.hidden'.");
    EXPECT_EQ(scripted_->Boxes()[0].caption, "Install Error");
    EXPECT_EQ(scripted_->Boxes()[0].detail,
              "'.hidden' cannot be a Palm user's folder: a user's name is 1 to 179 bytes, without "
              "\"/\" or control characters, and does not start with \".\"");
    EXPECT_EQ(ListNames(dataDir_), std::vector<std::string>{"alice"});
}

struct LibraryRow {
    const char* name;
    const char* fakeFolder;  // under the fakes folder; "" for a folder without libInstAide.so
    std::vector<std::string> items;
    int queueResult;  // QueueFile after OK, when somebody is listed
};

void PrintTo(const LibraryRow& row, std::ostream* os) {
    *os << row.name;
}

class LibraryTest : public UserDlgTest, public ::testing::WithParamInterface<LibraryRow> {};

const LibraryRow kLibraryRows[] = {
    {"all_four", "full", {"Alice", "bob"}, 0},
    {"library_not_loadable", "", {}, 0},
    {"no_get_user", "no_get_user", {}, 0},
    {"no_get_user_count", "no_get_user_count", {}, 0},
    {"no_install_file", "no_install_file", {"Alice", "bob"}, -5},
    // The removal's own code is not looked at, so the file is still queued.
    {"no_remove_install_file", "no_remove_install_file", {"Alice", "bob"}, 0},
};

TEST_P(LibraryTest, WhatTheUserSeesAndWhatQueueFileGives) {
    const LibraryRow& row = GetParam();
    SetRegistryPath(*row.fakeFolder ? kFakes + "/" + row.fakeFolder : Root());
    CUserDlg dlg;
    Seen seen;
    bool endedByOk = false;
    int result = Run(dlg, &seen, [&](ui::Dialog& d) {
        // None of these makes Palm users.
        EXPECT_FALSE(test::IsEnabled(d, IDC_NEWUSER));
        ClickOk(d);
        endedByOk = d.HasEnded();
        if (!endedByOk)
            test::Click(d, ui::IDCANCEL);
    });
    EXPECT_EQ(seen.items, row.items);
    if (row.items.empty()) {
        EXPECT_FALSE(endedByOk);
        EXPECT_EQ(result, ui::IDCANCEL);
        ASSERT_EQ(scripted_->Boxes().size(), 1u) << scripted_->Describe();
        EXPECT_EQ(scripted_->Boxes()[0].text, "You must Choose a user before clicking OK");
        return;
    }
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(dlg.ChosenUser(), "Alice");
    EXPECT_EQ(dlg.QueueFile(MakeFile("Rock.pdb", "db")), row.queueResult);
    EXPECT_TRUE(scripted_->Boxes().empty()) << scripted_->Describe();
}

INSTANTIATE_TEST_SUITE_P(Fakes, LibraryTest, ::testing::ValuesIn(kLibraryRows),
                         [](const auto& info) { return std::string(info.param.name); });

class QueueTest : public UserDlgTest {
  protected:
    void SetUp() override {
        UserDlgTest::SetUp();
        UseOurLibraryWithUsers({"Alice", "bob"});
        StorePalmUser("bob");
    }
    // OK on the preselected "bob".
    void ChooseBob(CUserDlg& dlg) {
        Seen seen;
        ASSERT_EQ(Run(dlg, &seen, ClickOk), ui::IDOK);
        ASSERT_EQ(dlg.ChosenUser(), "bob");
    }
    std::string BobsQueue() const { return dataDir_ + "/bob/install"; }
};

TEST_F(QueueTest, QueueFileReplacesAnEarlierCopyAndUnqueueTakesItOut) {
    CUserDlg dlg;
    ChooseBob(dlg);
    std::string file = MakeFile("Rock/Rock.pdb", "first build");
    ASSERT_EQ(dlg.QueueFile(file), 0);
    MakeFile("Rock/Rock.pdb", "second build");
    ASSERT_EQ(dlg.QueueFile(file), 0);
    EXPECT_EQ(test::QueuedNames(BobsQueue()), std::vector<std::string>{"Rock.pdb"});
    EXPECT_EQ(test::ReadFile(test::QueuedPath(BobsQueue(), "Rock.pdb")), "second build");
    EXPECT_TRUE(ListNames(dataDir_ + "/Alice").empty());

    EXPECT_EQ(dlg.UnqueueFile(file), 0);
    EXPECT_TRUE(ListNames(BobsQueue()).empty());
}

TEST_F(QueueTest, QueueFolderThatCannotBeWrittenFails) {
    CUserDlg dlg;
    ChooseBob(dlg);
    MakeFile("data/bob/install", "a file where the queue folder belongs");
    EXPECT_NE(dlg.QueueFile(MakeFile("Rock.pdb", "db")), 0);
    EXPECT_EQ(test::ReadFile(BobsQueue()), "a file where the queue folder belongs");
}

}  // namespace
}  // namespace hotsync_test
