// Install when something is wrong: no install library or one lacking a function, user names in
// other letters, a queue that cannot take a file, too many songs or none, a Big Chunks database
// that cannot be built, no working directory. Each shows its message and leaves nothing
// half-queued; the Book stays changed unless the install went through.
#include <unistd.h>

#include <filesystem>

#include "install/install_fixture.h"
#include "platform/fault.h"

namespace install_test {
namespace {

const std::string kInstallFailed = "Install of book 'Rock'  failed.";

TEST_F(InstallTest, NoLibraryFoundLeavesOnlyCancel) {
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    std::vector<std::string> items{"<not run>"};
    bool endedByOk = true;
    PressInstallAndChoose([&](ui::Dialog& d) {
        items = test::Items(d, IDC_USERCOMBO);
        ClickOk(d);
        endedByOk = d.HasEnded();
        ClickCancel(d);
    });
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(endedByOk);
    EXPECT_EQ(
        test::BoxLines(InstallBoxes()),
        (std::vector<std::string>{"[Install Error] Could not find path to Install DLLs",
                                  "[sorvane-loader] You must Choose a user before clicking OK"}));
    EXPECT_TRUE(test::FileExists(BookFile("Rock", "Rock.pdb")));
    EXPECT_TRUE(IsChanged("Rock"));
    EXPECT_TRUE(InstallButtonIsGreen());
}

struct LibraryRow {
    const char* name;
    const char* fake;  // a folder under tests/hotsync's fakes; "" names one without a library
    bool listsUsers;
    bool installs;
};

void PrintTo(const LibraryRow& row, std::ostream* os) {
    *os << row.name;
}

class LibraryInstallTest : public InstallTest, public ::testing::WithParamInterface<LibraryRow> {};

const LibraryRow kLibraryRows[] = {
    {"all_four", "full", true, true},
    {"library_not_loadable", "", false, false},
    {"no_get_user", "no_get_user", false, false},
    {"no_get_user_count", "no_get_user_count", false, false},
    {"no_install_file", "no_install_file", true, false},
    // Without the removal a file is still queued.
    {"no_remove_install_file", "no_remove_install_file", true, true},
};

TEST_P(LibraryInstallTest, WhatTheUserSeesAndWhetherTheBookIsInstalled) {
    const LibraryRow& row = GetParam();
    UseFakeLibrary(row.fake);
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    std::vector<std::string> items;
    PressInstallAndChoose([&](ui::Dialog& d) {
        items = test::Items(d, IDC_USERCOMBO);
        ClickOk(d);
        if (!d.HasEnded())
            ClickCancel(d);
    });
    SCOPED_TRACE(Describe());
    const std::vector<std::string> users =
        row.listsUsers ? std::vector<std::string>{"Alice", "bob"} : std::vector<std::string>{};
    EXPECT_EQ(items, users);
    std::vector<std::string> boxes;
    if (!row.listsUsers) {
        boxes.push_back("[sorvane-loader] You must Choose a user before clicking OK");
    } else if (!row.installs) {
        boxes.push_back("[ERROR] " + kInstallFailed);
    }
    EXPECT_EQ(test::BoxLines(InstallBoxes()), boxes);
    EXPECT_EQ(IsChanged("Rock"), !row.installs);
    EXPECT_EQ(InstallButtonIsGreen(), !row.installs);
    EXPECT_EQ(InstallButtonHasDefaultColours(), row.installs);
}

INSTANTIATE_TEST_SUITE_P(Fakes, LibraryInstallTest, ::testing::ValuesIn(kLibraryRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A queue on a full disk: the box says so, with the library's words as its detail.
TEST_F(InstallTest, AFullQueueSaysWhy) {
    UseFakeLibrary("full_queue");
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    PressInstallAndChoose(ClickOk);
    SCOPED_TRACE(Describe());
    const std::vector<test::ScriptedHost::Box> boxes = InstallBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kInstallFailed);
    EXPECT_EQ(boxes[0].detail,
              "cannot write '/data/Alice/install/.sorvane-partial-1-0': No space left on device");
    EXPECT_TRUE(IsChanged("Rock"));
}

struct CaseRow {
    const char* name;
    const char* stored;
    const char* queuedFor;
};

void PrintTo(const CaseRow& row, std::ostream* os) {
    *os << row.name;
}

class UserCaseTest : public InstallTest, public ::testing::WithParamInterface<CaseRow> {};

// "Alice" and "alice" are two users with two queues; a stored name in other letters picks the
// first listed match, and the files go to exactly that user's queue.
const CaseRow kCaseRows[] = {
    {"stored_matches_two_users", "ALICE", "Alice"},
    {"stored_in_other_letters", "BOB", "bob"},
};

TEST_P(UserCaseTest, FilesGoToTheUserAsListed) {
    const CaseRow& row = GetParam();
    UseOurLibraryWithUsers({"Alice", "alice", "bob"});
    StorePalmUser(row.stored);
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    std::string selected;
    PressInstallAndChoose([&](ui::Dialog& d) {
        selected = SelectedUser(d);
        ClickOk(d);
    });
    SCOPED_TRACE(Describe());
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_EQ(selected, row.queuedFor);
    for (const char* user : {"Alice", "alice", "bob"}) {
        EXPECT_EQ(Queued(user).size(), user == std::string(row.queuedFor) ? 2u : 0u) << user;
    }
    EXPECT_EQ(StoredPalmUser(), row.queuedFor);
    EXPECT_FALSE(IsChanged("Rock"));
}

INSTANTIATE_TEST_SUITE_P(Users, UserCaseTest, ::testing::ValuesIn(kCaseRows),
                         [](const auto& info) { return std::string(info.param.name); });

class QueueFailureTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        UseOurLibraryWithUsers({"Alice"});
        OpenWindow("Rock");
        AddSong("Jazz", SmallSong());
    }
    // The failure message, the Book still changed, both databases still in its folder.
    void ExpectFailedInstall() {
        SCOPED_TRACE(Describe());
        EXPECT_EQ(test::BoxLines(host_.Boxes()),
                  std::vector<std::string>{"[ERROR] " + kInstallFailed});
        EXPECT_TRUE(IsChanged("Rock"));
        EXPECT_TRUE(InstallButtonIsGreen());
        EXPECT_TRUE(test::FileExists(BookFile("Rock", "Rock.pdb")));
        EXPECT_TRUE(test::FileExists(BookFile("Rock", "Rock      data.pdb")));
    }
};

TEST_F(QueueFailureTest, QueueFolderThatCannotBeWritten) {
    test::WriteFile(QueueOf("Alice"), "a file where the queue folder belongs");
    PressInstallAndChoose(ClickOk);
    ExpectFailedInstall();
    EXPECT_EQ(test::ReadFile(QueueOf("Alice")), "a file where the queue folder belongs");
}

// The song database could replace its earlier copy, the Big Chunks database cannot replace
// what holds its name: neither goes in, and the queue is as it was, the earlier copy with it.
TEST_F(QueueFailureTest, SecondFileRefusedLeavesTheQueueAsItWas) {
    test::MakeDirs(QueueOf("Alice") + "/Rock      data.pdb");  // the name is taken by a folder
    test::WriteFile(QueueOf("Alice") + "/Rock.pdb", "from an earlier install");
    PressInstallAndChoose(ClickOk);
    ExpectFailedInstall();
    EXPECT_EQ(test::ListNames(QueueOf("Alice")),
              (std::vector<std::string>{"Rock      data.pdb/", "Rock.pdb"}));
    EXPECT_EQ(test::ReadFile(QueueOf("Alice") + "/Rock.pdb"), "from an earlier install");
}

struct CountRow {
    const char* name;
    int songs;
    const char* refusal;  // nullptr: the install goes through
};

void PrintTo(const CountRow& row, std::ostream* os) {
    *os << row.name;
}

class SongCountTest : public InstallTest, public ::testing::WithParamInterface<CountRow> {};

const CountRow kCountRows[] = {
    {"four_hundred", 400, nullptr},
    {"four_hundred_and_one", 401,
     "Cannot install more than 400 files to the Sorvane.  Delete excess from the list."},
    {"empty_book", 0,
     "Cannot install an empty book.  You can delete the book on the Palm without deleting the "
     "Playlist (starting with Sorvane Player version 2.0)"},
};

TEST_P(SongCountTest, LimitAndEmptyBook) {
    const CountRow& row = GetParam();
    UseOurLibraryWithUsers({"Alice"});
    const Bytes song = SongOfAtLeast(40);
    for (int i = 0; i < row.songs; ++i) {
        char title[16];
        std::snprintf(title, sizeof title, "s%03d", i);
        PutSong("Rock", title, song);
    }
    OpenWindow("Rock");
    dlg_.MarkBookChanged("Rock", true);
    ASSERT_EQ(dlg_.m_songList.Count(), row.songs);
    if (!row.refusal)
        host_.OnDialog(IDD_USER, ClickOk);
    PressInstall();
    SCOPED_TRACE(Describe());
    if (!row.refusal) {
        EXPECT_TRUE(InstallBoxes().empty());
        EXPECT_EQ(Queued("Alice").size(), 2u);
        std::optional<Database> songs =
            ReadDatabase(test::QueuedPath(QueueOf("Alice"), "Rock.pdb"));
        ASSERT_TRUE(songs);
        EXPECT_EQ(songs->recordNames.size(), 400u);
        EXPECT_FALSE(IsChanged("Rock"));
        return;
    }
    EXPECT_EQ(test::BoxLines(InstallBoxes()),
              std::vector<std::string>{std::string("[Error] ") + row.refusal});
    EXPECT_TRUE(host_.DialogsRun().empty());
    EXPECT_FALSE(test::FileExists(BookFile("Rock", "Rock.pdb")));
    EXPECT_TRUE(Queued("Alice").empty());
    EXPECT_TRUE(IsChanged("Rock"));
}

INSTANTIATE_TEST_SUITE_P(Songs, SongCountTest, ::testing::ValuesIn(kCountRows),
                         [](const auto& info) { return std::string(info.param.name); });

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The Big Chunks database of a Book with a large song cannot be written. The user is still
// asked (the song database was built), but nothing of the Book stays in the queue, not even
// the pair an earlier install left there.
TEST_F(InstallTest, BigChunksFailureQueuesNothing) {
    UseOurLibraryWithUsers({"Alice"});
    test::MakeDirs(QueueOf("Alice"));
    test::WriteFile(QueueOf("Alice") + "/Rock.pdb", "earlier song database");
    test::WriteFile(QueueOf("Alice") + "/Rock      data.pdb", "earlier chunks");
    OpenWindow("Rock");
    AddSong("Big", LargeSong());
    {
        platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Open && EndsWith(path, "Rock      data.pdb");
        });
        PressInstallAndChoose(ClickOk);
    }
    SCOPED_TRACE(Describe());
    std::vector<std::string> boxes = test::BoxLines(InstallBoxes());
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2], "[ERROR] Failed to create Big Chunks database");
    EXPECT_EQ(boxes.back(), "[ERROR] " + kInstallFailed);
    EXPECT_EQ(host_.DialogsRun(), std::vector<int>{IDD_USER});
    EXPECT_TRUE(Queued("Alice").empty());
    EXPECT_TRUE(IsChanged("Rock"));
    EXPECT_TRUE(InstallButtonIsGreen());
}

// Without large songs the Big Chunks database is the one-record one; when it cannot be
// written the install stops before the user is asked.
TEST_F(InstallTest, OneRecordDatabaseThatCannotBeWrittenStopsTheInstall) {
    UseOurLibraryWithUsers({"Alice"});
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    {
        platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Open && EndsWith(path, "Rock      data.pdb");
        });
        PressInstall();
    }
    SCOPED_TRACE(Describe());
    EXPECT_EQ(test::BoxLines(InstallBoxes()),
              std::vector<std::string>{
                  "[ERROR] Unable to open output file 'Rock      data.pdb' in module 'makepdb'"});
    EXPECT_TRUE(host_.DialogsRun().empty());
    EXPECT_TRUE(Queued("Alice").empty());
    EXPECT_TRUE(IsChanged("Rock"));
}

// The browsed folder (the working directory) was removed, as when a stick is pulled out: the
// install does not need it.
TEST_F(InstallTest, WorkingDirectoryGoneStillInstalls) {
    UseOurLibraryWithUsers({"Alice"});
    OpenWindow("Rock");
    AddSong("Jazz", SmallSong());
    AddSong("Big", LargeSong());
    std::string gone = home_.Songs() + "/gone";
    test::MakeDirs(gone);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    std::filesystem::remove(gone);
    PressInstallAndChoose(ClickOk);
    SCOPED_TRACE(Describe());
    EXPECT_EQ(Queued("Alice"), (std::vector<std::string>{"Rock      data.pdb", "Rock.pdb"}));
    EXPECT_FALSE(IsChanged("Rock"));
}

}  // namespace
}  // namespace install_test
