// The targets of our libInstAide.so beyond its queue folders: J-Pilot homes (the user named by
// jpilot.rc, the install list written as J-Pilot reads and rewrites it), the queue laid out for
// palm-sync, and a POSE Autoload folder, all through the binding as the program calls them.
#include "plugins/jpilot.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hotsync/install_libs.h"
#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "support/temp_home.h"

namespace hotsync_test {
namespace {

class TargetsTest : public OurLibraryTest {
  protected:
    // A J-Pilot home at `home` whose jpilot.rc holds `rc`.
    void MakeJPilotHome(const std::string& home, const std::string& rc) {
        std::filesystem::create_directories(home + "/.jpilot");
        test::WriteFile(home + "/.jpilot/jpilot.rc", rc);
    }
    // The home's list, with the install time taken out of our copies' names.
    std::string ListOf(const std::string& home) {
        return test::WithoutStamps(test::ReadFile(home + "/.jpilot/jpilot.install"));
    }
    // Where our copies for J-Pilot wait: the one folder under <data>/.j-pilot for that home.
    std::string CopiesFolder() {
        std::vector<std::string> keys = ListNames(dataDir_ + "/.j-pilot");
        EXPECT_EQ(keys.size(), 1u);
        return keys.empty() ? "" : dataDir_ + "/.j-pilot/" + keys[0];
    }
    void WriteConfig(const std::string& text) { MakeFile("config/hotsync-targets.conf", text); }
    int Install(const std::string& user, const std::string& path) {
        libs_->RemoveInstallFile(user.c_str(), path.c_str());
        return libs_->InstallFile(user.c_str(), path.c_str());
    }
};

TEST(JPilotUserTest, NameFromJPilotRc) {
    struct Row {
        const char* name;
        std::optional<std::string> rc;  // nothing: no jpilot.rc
        std::optional<std::string> user;
    };
    const Row rows[] = {
        {"missing file", std::nullopt, std::nullopt},
        {"empty file", "", std::nullopt},
        {"no user line", "user_id 42\nsync_datebook 1\n", std::nullopt},
        {"empty name", "user \nuser_id 42\n", std::nullopt},
        {"plain", "sync_memo 1\nuser_id 42\nuser Alice Smith\n", "Alice Smith"},
        {"no line break at the end", "user Alice Smith", "Alice Smith"},
        {"written on Windows", "user Alice Smith\r\nuser_id 42\r\n", "Alice Smith"},
        {"UTF-8 kept", "user Zo\xc3\xab\n", "Zo\xc3\xab"},
        {"handheld bytes read as Windows-1252", "user M\xfcller \x80\n",
         "M\xc3\xbcller \xe2\x82\xac"},
        {"control character", "user Al\tice\n", std::nullopt},
        // As J-Pilot reads it: the last line with a name wins, blanks before the key are
        // skipped, and the value is all after the one blank that ends the key.
        {"last user line wins", "user Bob\nuser Carol\n", "Carol"},
        {"a line without a name sets nothing", "user Bob\nuser \nuser\n", "Bob"},
        {"blanks before the key", "  user Alice\n", "Alice"},
        {"a second blank is the name's", "user  Alice\n", " Alice"},
        {"another key", "username Bob\nusers Carol\n", std::nullopt},
    };
    std::string home =
        platform::SystemTempDir() + "/sorvane-jpilot-rc-" + std::to_string(::getpid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home + "/.jpilot");
        if (row.rc)
            test::WriteFile(home + "/.jpilot/jpilot.rc", *row.rc);
        EXPECT_EQ(instaide::ReadJPilotUser(home), row.user);
    }
    // A FIFO in its place is never waited on.
    std::filesystem::remove(home + "/.jpilot/jpilot.rc");
    ASSERT_EQ(::mkfifo((home + "/.jpilot/jpilot.rc").c_str(), 0600), 0);
    EXPECT_EQ(instaide::ReadJPilotUser(home), std::nullopt);
    std::filesystem::remove_all(home);
}

// The list as J-Pilot reads it back after each step, with JPILOT_HOME set (it replaces HOME)
// and unset (HOME's .jpilot is the home).
TEST_F(TargetsTest, JPilotListGetsEachFileOnceAndLosesItOnRemove) {
    for (bool jpilotHomeSet : {true, false}) {
        SCOPED_TRACE(jpilotHomeSet ? "JPILOT_HOME" : "HOME");
        std::filesystem::remove_all(dataDir_);
        std::filesystem::remove_all(Root() + "/palm");
        std::filesystem::remove_all(home_);
        const std::string jpilot = jpilotHomeSet ? Root() + "/palm" : home_;
        env_.Set("JPILOT_HOME", jpilotHomeSet ? std::optional<std::string>(jpilot) : std::nullopt);
        MakeJPilotHome(jpilot, "user_id 7\nuser Alice Smith\n");
        EXPECT_EQ(Users(), std::vector<std::string>{"Alice Smith (J-Pilot)"});

        const std::string song = MakeFile("Rock/Rock.pdb", "song database");
        const std::string chunks = MakeFile("Rock/Rock      data.pdb", "big chunks");
        ASSERT_EQ(Install("Alice Smith (J-Pilot)", song), 0);
        ASSERT_EQ(Install("Alice Smith (J-Pilot)", chunks), 0);
        const std::string copies = CopiesFolder();
        const std::string expected = copies + "/Rock.pdb\n" + copies + "/Rock      data.pdb\n";
        EXPECT_EQ(ListOf(jpilot), expected);
        EXPECT_EQ(test::ReadFile(test::QueuedPath(copies, "Rock.pdb")), "song database");
        struct stat st {};
        ASSERT_EQ(::stat((jpilot + "/.jpilot/jpilot.install").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);

        // Installing the Book again: new copies in the place of the old ones, no second line.
        MakeFile("Rock/Rock.pdb", "rebuilt");
        ASSERT_EQ(Install("Alice Smith (J-Pilot)", song), 0);
        ASSERT_EQ(Install("Alice Smith (J-Pilot)", chunks), 0);
        EXPECT_EQ(ListOf(jpilot), expected);
        EXPECT_EQ(test::ReadFile(test::QueuedPath(copies, "Rock.pdb")), "rebuilt");
        // Only what was queued: no partial files beside the list or the copies.
        EXPECT_EQ(ListNames(jpilot + "/.jpilot"),
                  (std::vector<std::string>{"jpilot.install", "jpilot.rc"}));
        EXPECT_EQ(test::QueuedNames(copies),
                  (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb", "Rock.pdb"}));

        EXPECT_EQ(libs_->RemoveInstallFile("Alice Smith (J-Pilot)", song.c_str()), 0);
        EXPECT_EQ(ListOf(jpilot), copies + "/Rock      data.pdb\n");
        EXPECT_EQ(test::QueuedNames(copies),
                  (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb"}));
        // Nothing went to a queue folder.
        EXPECT_EQ(ListNames(dataDir_), std::vector<std::string>{".j-pilot"});
    }
}

TEST_F(TargetsTest, OtherLinesOfTheListStayByteForByte) {
    MakeJPilotHome(home_, "user Alice\n");
    const std::string others =
        "/home/me/Games/Frotz.prc\n/home/me/a  b\t c.pdb\n/last/without/break";
    MakeFile("home/.jpilot/jpilot.install", others);
    const std::string song = MakeFile("Rock/Rock.pdb", "x");
    ASSERT_EQ(Install("Alice (J-Pilot)", song), 0);
    const std::string ours = CopiesFolder() + "/Rock.pdb\n";
    EXPECT_EQ(ListOf(home_), others + "\n" + ours);
    ASSERT_EQ(libs_->RemoveInstallFile("Alice (J-Pilot)", song.c_str()), 0);
    EXPECT_EQ(ListOf(home_), others + "\n");
}

TEST(JPilotListTest, PathsTheListCannotHoldAreRefused) {
    // J-Pilot reads lines into 1000 bytes, and a path of 998 bytes or more does not come back
    // whole.
    const std::string fits = "/" + std::string(996, 'a');
    const std::string tooLong = "/" + std::string(997, 'a');
    EXPECT_EQ(instaide::CheckListPath(tooLong), kInstallBadFile);
    EXPECT_EQ(instaide::CheckListPath("/two\nlines"), kInstallBadFile);
    EXPECT_EQ(instaide::CheckListPath("relative/path"), kInstallBadFile);
    EXPECT_EQ(instaide::CheckListPath(fits), kInstallOk);
}

// Two handhelds of one name in two J-Pilot homes, and a queue folder of that name too: three
// users, each install going to its own place.
TEST_F(TargetsTest, TargetsWithTheSameUserNameStayApart) {
    const std::string second = Root() + "/palm-two";
    MakeJPilotHome(home_, "user Alice\n");
    MakeJPilotHome(second, "user Alice\n");
    WriteConfig("# our J-Pilot homes\njpilot-home=" + second + "\njpilot-home=relative/ignored\n");
    std::filesystem::create_directories(dataDir_ + "/Alice");
    const std::string first = "Alice (J-Pilot " + home_ + ")";
    const std::string other = "Alice (J-Pilot " + second + ")";
    EXPECT_EQ(Users(), (std::vector<std::string>{first, other, "Alice"}));

    const std::string song = MakeFile("Rock/Rock.pdb", "x");
    ASSERT_EQ(Install(other, song), 0);
    EXPECT_EQ(ListOf(home_), "");
    EXPECT_NE(ListOf(second), "");
    EXPECT_TRUE(ListNames(dataDir_ + "/Alice").empty());
    ASSERT_EQ(Install("Alice", song), 0);
    EXPECT_EQ(test::QueuedNames(dataDir_ + "/Alice/install"), std::vector<std::string>{"Rock.pdb"});
    EXPECT_EQ(ListOf(home_), "");
}

// A home whose jpilot.rc names nobody (never synced, or synced by jpilot-sync or the SQLite
// build alone) is offered by its folder: its list needs no name.
TEST_F(TargetsTest, JPilotHomeThatNamesNoUserIsOfferedByItsFolder) {
    MakeJPilotHome(home_, "user_id 0\n");
    std::filesystem::create_directories(dataDir_ + "/bob");
    const std::string label = "J-Pilot (" + home_ + ")";
    EXPECT_EQ(Users(), (std::vector<std::string>{label, "bob"}));
    const std::string song = MakeFile("Rock/Rock.pdb", "x");
    ASSERT_EQ(Install(label, song), 0);
    EXPECT_EQ(ListOf(home_), CopiesFolder() + "/Rock.pdb\n");
}

// palm-sync prefers DIR/<user>/backup/<file name> to the queued file of that name; our queued
// copies are named apart from any backup, and a copy of an earlier install (any name it had)
// goes once the new one is whole.
TEST_F(TargetsTest, QueueNamesCannotBeShadowedByAPalmSyncBackup) {
    MakeFile("data/Alice/backup/Rock.pdb", "the Book as the handheld had it");
    MakeFile("data/Alice/install/Rock.pdb", "queued by an earlier version");
    const std::string song = MakeFile("Rock/Rock.pdb", "new build");
    ASSERT_EQ(Install("Alice", song), 0);
    std::vector<std::string> queued = ListNames(dataDir_ + "/Alice/install");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_FALSE(platform::Exists(dataDir_ + "/Alice/backup/" + queued[0]));
    EXPECT_EQ(test::ReadFile(dataDir_ + "/Alice/install/" + queued[0]), "new build");
    EXPECT_EQ(test::ReadFile(dataDir_ + "/Alice/backup/Rock.pdb"),
              "the Book as the handheld had it");
    EXPECT_EQ(Users(), std::vector<std::string>{"Alice"});  // backup/ is palm-sync's, no user
}

TEST_F(TargetsTest, PoseAutoloadFolderGetsTheFilesItself) {
    const std::string autoload = Root() + "/pose/Autoload";
    std::filesystem::create_directories(autoload);
    WriteConfig("pose-autoload=" + autoload + "\n");
    std::filesystem::create_directories(dataDir_ + "/bob");
    EXPECT_EQ(Users(), (std::vector<std::string>{"Autoload (POSE)", "bob"}));
    const std::string song = MakeFile("Rock/Rock.pdb", "x");
    ASSERT_EQ(Install("Autoload (POSE)", song), 0);
    EXPECT_EQ(ListNames(autoload), std::vector<std::string>{"Rock.pdb"});
    ASSERT_EQ(libs_->RemoveInstallFile("Autoload (POSE)", song.c_str()), 0);
    EXPECT_TRUE(ListNames(autoload).empty());
}

// POSE loads its files by their own names: a Book's pair replaces the pair before it, or, when
// one of them cannot (its name is a folder's), leaves it as it was.
TEST_F(TargetsTest, PoseAutoloadFolderGetsABooksPairOrNothing) {
    const std::string autoload = Root() + "/pose/Autoload";
    WriteConfig("pose-autoload=" + autoload + "\n");
    const std::vector<std::string> book = {MakeFile("Rock/Rock.pdb", "second"),
                                           MakeFile("Rock/Rock      data.pdb", "second chunks")};
    MakeFile("pose/Autoload/Rock.pdb", "first");
    MakeFile("pose/Autoload/Rock      data.pdb", "first chunks");
    ASSERT_EQ(libs_->InstallFiles("Autoload (POSE)", book), 0) << libs_->LastErrorText();
    EXPECT_EQ(ListNames(autoload), (std::vector<std::string>{"Rock      data.pdb", "Rock.pdb"}));
    EXPECT_EQ(test::ReadFile(autoload + "/Rock.pdb"), "second");
    EXPECT_EQ(test::ReadFile(autoload + "/Rock      data.pdb"), "second chunks");

    std::filesystem::remove(autoload + "/Rock      data.pdb");
    std::filesystem::create_directories(autoload + "/Rock      data.pdb/in the way");
    MakeFile("Rock/Rock.pdb", "third");
    EXPECT_EQ(libs_->InstallFiles("Autoload (POSE)", book), kInstallWriteFailed);
    EXPECT_EQ(libs_->LastErrorText(), "'" + autoload + "/Rock      data.pdb' is a folder");
    EXPECT_EQ(ListNames(autoload), (std::vector<std::string>{"Rock      data.pdb", "Rock.pdb"}));
    EXPECT_EQ(test::ReadFile(autoload + "/Rock.pdb"), "second");
}

}  // namespace
}  // namespace hotsync_test
