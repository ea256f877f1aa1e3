// Installing a Book from the window: both databases are built in the Book's folder, land in the
// chosen user's queue as complete, readable databases, and the Book leaves the changed-Books
// list; cancelling the user dialog queues nothing.
#include <filesystem>
#include <sstream>

#include "install/install_fixture.h"

namespace install_test {
namespace {

// Each table row drives one run: its songs go in through the window, Install is pressed, and the
// queued files are first compared byte for byte with the Book's own and then parsed for name, type
// and records. The later tests use the same fixture for cancelling, installing again and a J-Pilot
// home. In each, the library and its users are set up before the window opens, and songs are added
// before Install is pressed.
struct Song {
    const char* title;
    bool large;
};

struct WholeRow {
    const char* name;
    const char* book;
    std::vector<Song> songs;
    const char* songDatabase;       // its name; the file adds ".pdb"
    const char* bigChunksDatabase;  // likewise
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WholeRow; without it a failing row would be printed as raw bytes.
void PrintTo(const WholeRow& row, std::ostream* os) {
    *os << row.name;
}

class WholeInstallTest : public InstallTest, public ::testing::WithParamInterface<WholeRow> {};

// A Book's chunk database name is the Book name padded with spaces to ten characters, then "data":
// "Rock" takes six spaces. The all-songs row follows no such pattern, which is why both names are
// spelled out per row. The first field becomes the test name suffix, so it must be unique and hold
// only letters, digits and underscores.
const WholeRow kWholeRows[] = {
    {"small_songs", "Rock", {{"Jazz", false}, {"Blues", false}}, "Rock", "Rock      data"},
    {"one_large_song", "Rock", {{"Jazz", false}, {"Big", true}}, "Rock", "Rock      data"},
    {"all_songs_list", "All Songs List", {{"Jazz", false}}, "Midi Song Files", "Midi Song Data"},
};

TEST_P(WholeInstallTest, BothDatabasesLandInTheChosenUsersQueue) {
    const WholeRow& row = GetParam();
    UseOurLibraryWithUsers({"Alice", "bob"});
    OpenWindow(row.book);
    // One large song is enough to expect chunk files; this picks the branch checked further down.
    bool anyLarge = false;
    for (const Song& song : row.songs) {
        AddSong(song.title, song.large ? LargeSong() : SmallSong());
        anyLarge = anyLarge || song.large;
    }
    ASSERT_TRUE(IsChanged(row.book));
    ASSERT_TRUE(InstallButtonIsGreen());

    std::string offered;
    // The dialog's contents are read before the OK click, while it is still open. The text is the
    // selected user, a bar, then the first list entry.
    PressInstallAndChoose([&](ui::Dialog& d) {
        offered = SelectedUser(d) + "|" + test::Items(d, IDC_USERCOMBO).at(0);
        ClickOk(d);
    });
    SCOPED_TRACE(Describe());
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_EQ(QueueFolderOffers(), 1);
    EXPECT_EQ(host_.DialogsRun(), std::vector<int>{IDD_USER});

    const std::string songFile = std::string(row.songDatabase) + ".pdb";
    const std::string bigFile = std::string(row.bigChunksDatabase) + ".pdb";
    std::vector<std::string> expected{songFile, bigFile};
    // Byte order puts the space (0x20) before the dot (0x2E), so "Rock      data.pdb" comes ahead
    // of "Rock.pdb".
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Queued("Alice"), expected);
    EXPECT_TRUE(Queued("bob").empty());
    for (const std::string& file : {songFile, bigFile}) {
        EXPECT_EQ(test::ReadFile(test::QueuedPath(QueueOf("Alice"), file)),
                  test::ReadFile(BookFile(row.book, file)))
            << file;
    }

    std::optional<Database> songs = ReadDatabase(test::QueuedPath(QueueOf("Alice"), songFile));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->name, row.songDatabase);
    EXPECT_EQ(songs->type + songs->creator, "smfrQRZ7");
    std::vector<std::string> titles;
    for (const Song& song : row.songs) titles.push_back(song.title);
    // Songs added as Jazz, Blues are expected as Blues, Jazz: the records follow the sorted
    // titles, not the order of adding.
    std::sort(titles.begin(), titles.end());  // the song list's order
    EXPECT_EQ(songs->recordNames, titles);

    std::optional<Database> chunks = ReadDatabase(test::QueuedPath(QueueOf("Alice"), bigFile));
    ASSERT_TRUE(chunks);
    EXPECT_EQ(chunks->name, row.bigChunksDatabase);
    EXPECT_EQ(chunks->type + chunks->creator, "smfrQRZ7");
    std::vector<std::string> chunkFiles = test::ListNames(BookFile(row.book, "bigchunks"));
    if (anyLarge) {
        ASSERT_FALSE(chunkFiles.empty());
        std::vector<std::string> chunkTitles;
        // The title is what stands before the first dot; the records must come in the same order
        // as the listed chunk files.
        for (const std::string& f : chunkFiles) chunkTitles.push_back(f.substr(0, f.find('.')));
        EXPECT_EQ(chunks->recordNames, chunkTitles);
    } else {
        // Without a large song the chunk database is still built and queued, with a single record
        // and 88 bytes in all.
        EXPECT_TRUE(chunkFiles.empty());
        EXPECT_EQ(chunks->size, 88u);
        EXPECT_EQ(chunks->recordNames.size(), 1u);
    }

    EXPECT_FALSE(IsChanged(row.book));
    EXPECT_TRUE(InstallButtonHasDefaultColours());
    EXPECT_EQ(offered, "Alice|Alice");
    EXPECT_EQ(StoredPalmUser(), "Alice");
    EXPECT_TRUE(test::ListNames(tmpDir_).empty());
}

INSTANTIATE_TEST_SUITE_P(Books, WholeInstallTest, ::testing::ValuesIn(kWholeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The databases are already on disk when the user cancels, yet the Book stays marked as changed
// and no user name is stored.
TEST_F(InstallTest, CancelInTheUserDialogWritesTheDatabasesAndQueuesNothing) {
    UseOurLibraryWithUsers({"Alice", "bob"});
    OpenWindow("Rock");
    AddSong("Big", LargeSong());
    PressInstallAndChoose(ClickCancel);
    SCOPED_TRACE(Describe());
    EXPECT_TRUE(host_.Boxes().empty());
    EXPECT_TRUE(test::FileExists(BookFile("Rock", "Rock.pdb")));
    EXPECT_TRUE(test::FileExists(BookFile("Rock", "Rock      data.pdb")));
    EXPECT_TRUE(Queued("Alice").empty());
    EXPECT_TRUE(Queued("bob").empty());
    EXPECT_TRUE(IsChanged("Rock"));
    EXPECT_TRUE(InstallButtonIsGreen());
    EXPECT_EQ(StoredPalmUser(), "<not stored>");
}

// A second install replaces what the first queued, and an unchanged Book can be installed too
// (the colours stay as they were).
TEST_F(InstallTest, InstallingAgainReplacesTheQueuedPair) {
    UseOurLibraryWithUsers({"Alice"});
    OpenWindow("Rock");
    AddSong("Big", LargeSong());
    PressInstallAndChoose(ClickOk);
    ASSERT_FALSE(IsChanged("Rock")) << Describe();
    // Read now, because the next install overwrites this file.
    std::string firstChunks =
        test::ReadFile(test::QueuedPath(QueueOf("Alice"), "Rock      data.pdb"));

    // The song is deleted from the folder directly, so the list has to be refilled before the next
    // add.
    std::filesystem::remove(BookFile("Rock", "Big.mid"));
    dlg_.FillSongList("Rock");
    AddSong("Jazz", SmallSong());
    PressInstallAndChoose(ClickOk);
    SCOPED_TRACE(Describe());
    EXPECT_TRUE(InstallBoxes().empty());
    // The rebuild must also clear the chunk files left by the large song.
    EXPECT_TRUE(test::ListNames(BookFile("Rock", "bigchunks")).empty());
    std::optional<Database> songs = ReadDatabase(test::QueuedPath(QueueOf("Alice"), "Rock.pdb"));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->recordNames, std::vector<std::string>{"Jazz"});
    EXPECT_NE(test::ReadFile(test::QueuedPath(QueueOf("Alice"), "Rock      data.pdb")),
              firstChunks);
    EXPECT_EQ(test::ReadFile(test::QueuedPath(QueueOf("Alice"), "Rock      data.pdb")).size(), 88u);

    // Nothing was added since the last install, so this covers the unchanged Book.
    PressInstallAndChoose(ClickOk);
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_TRUE(InstallButtonHasDefaultColours());
}

// With a J-Pilot home present, its handheld's user is offered by the name in jpilot.rc, and
// Install puts both databases in J-Pilot's install list, once each however often it runs.
TEST_F(InstallTest, JPilotHomeGetsBothDatabasesInItsListOnce) {
    // With no HotSync users, the J-Pilot entry is the only one that can be offered.
    UseOurLibraryWithUsers({});
    const std::string jpilot = std::filesystem::path(dataDir_).parent_path().string() + "/palm";
    test::MakeDirs(jpilot + "/.jpilot");
    test::WriteFile(jpilot + "/.jpilot/jpilot.rc", "user_id 4711\nuser Alice Smith\n");
    env_.Set("JPILOT_HOME", jpilot);
    OpenWindow("Rock");
    AddSong("Big", LargeSong());
    std::vector<std::string> offered;
    // The second run would expose duplicates: appending blindly would leave four lines instead of
    // two.
    for (int run = 0; run < 2; ++run) {
        PressInstallAndChoose([&](ui::Dialog& d) {
            offered = test::Items(d, IDC_USERCOMBO);
            ClickOk(d);
        });
    }
    SCOPED_TRACE(Describe());
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_EQ(offered, std::vector<std::string>{"Alice Smith (J-Pilot)"});
    EXPECT_FALSE(IsChanged("Rock"));
    std::vector<std::string> lines;
    std::istringstream list(test::ReadFile(jpilot + "/.jpilot/jpilot.install"));
    for (std::string line; std::getline(list, line);) lines.push_back(line);
    // Stops here on a wrong count, since both lines are indexed below. Each line is used as a file
    // path, the song database first and the chunk database second.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(test::ReadFile(lines[0]), test::ReadFile(BookFile("Rock", "Rock.pdb")));
    EXPECT_EQ(test::ReadFile(lines[1]), test::ReadFile(BookFile("Rock", "Rock      data.pdb")));
}

}  // namespace
}  // namespace install_test
