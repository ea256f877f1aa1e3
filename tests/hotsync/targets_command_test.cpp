// sorvane-tool targets: what it lists, and the configuration file it changes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace hotsync_test {
namespace {

// Runs the targets command in-process and compares its exit status, output and error text, then
// looks at what it did to hotsync-targets.conf. Each test first lays out J-Pilot homes, queue
// folders or the configuration under the fixture's root, because the listing is built from what is
// on disk. Run puts the command name before the arguments, so an empty list asks for the plain
// listing.
class TargetsCommandTest : public HotSyncTest {
  protected:
    void SetUp() override {
        HotSyncTest::SetUp();
        // Has to follow the base set-up, so that no host installed there is still in place when
        // the command runs.
        ui::SetHost(nullptr);
        config_ = Root() + "/config/hotsync-targets.conf";  // beside registry.ini
    }
    using Result = test::ToolOutput;
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "targets");
        return test::CallTool(RunTargetsCommand, std::move(args));
    }
    std::string config_;
};

TEST_F(TargetsCommandTest, AddListAndRemoveAJPilotHome) {
    const std::string palm = Root() + "/palm";
    MakeFile("palm/.jpilot/jpilot.rc", "user Alice Smith\n");
    MakeFile("config/hotsync-targets.conf", "# mine\npose-autoload=/nowhere\n");
    std::filesystem::create_directories(dataDir_ + "/bob");

    // The slash at the end is dropped before the line is stored, which is why adding the same home
    // without it is then found to be there already.
    Result added = Run({"--add", "jpilot-home", palm + "/"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "added jpilot-home=" + palm + "\n");
    EXPECT_EQ(test::ReadFile(config_),
              "# mine\npose-autoload=/nowhere\njpilot-home=" + palm + "\n");
    EXPECT_EQ(Run({"--add", "jpilot-home", palm}).out, "already there: jpilot-home=" + palm + "\n");

    Result listed = Run({});
    EXPECT_EQ(listed.status, 0);
    // The configured /nowhere gets no line in the listing, though its entry stays in the file.
    EXPECT_EQ(listed.out, "configuration: " + config_ + "\nAlice Smith (J-Pilot)\tJ-Pilot home " +
                              palm + "\nbob\tqueue folder " + dataDir_ + "/bob/install\n");

    EXPECT_EQ(Run({"--remove", "jpilot-home", palm}).out, "removed jpilot-home=" + palm + "\n");
    // Removing takes out just the matching line; the comment and the other target are back exactly
    // as they were seeded.
    EXPECT_EQ(test::ReadFile(config_), "# mine\npose-autoload=/nowhere\n");
}

TEST_F(TargetsCommandTest, AHomeWithoutUserIsListedByItsFolderAndAFolderWithoutJPilotRefused) {
    MakeFile("home/.jpilot/jpilot.rc", "user_id 0\n");
    std::filesystem::create_directories(Root() + "/empty");
    Result listed = Run({});
    EXPECT_NE(listed.out.find("J-Pilot (" + home_ + ")\tJ-Pilot home " + home_ + "\n"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("no user"), std::string::npos) << listed.out;

    Result refused = Run({"--add", "jpilot-home", Root() + "/empty"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, "sorvane-tool targets: '" + Root() +
                               "/empty' holds no .jpilot folder: run J-Pilot with JPILOT_HOME=" +
                               Root() + "/empty once\n");
    EXPECT_FALSE(platform::Exists(config_));
    EXPECT_EQ(Run({"--add", "palm-home", "/x"}).status, kExitUsage);
}

// A configuration that is there but cannot be read is refused, not taken for an empty one
// whose replacement would lose its lines; a FIFO in its place is not waited on.
TEST_F(TargetsCommandTest, AConfigurationThatCannotBeReadIsLeftAsItIs) {
    std::filesystem::create_directories(Root() + "/config");
    std::filesystem::create_directories(Root() + "/autoload");
    ASSERT_EQ(::mkfifo(config_.c_str(), 0600), 0);
    Result refused = Run({"--add", "pose-autoload", Root() + "/autoload"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err,
              "sorvane-tool targets: cannot read " + config_ + ": it is not a regular file\n");
    EXPECT_TRUE(std::filesystem::is_fifo(config_));
    // Nor is the listing kept waiting: the file is said not to be read.
    Result listed = Run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out.substr(0, listed.out.find('\n', listed.out.find('\n') + 1) + 1),
              "configuration: " + config_ + "\nnot read: it is not a regular file\n");
}

// Every line of the configuration is one setting, taken whole or left out and said: nothing
// cut at a NUL, a CR or a tab, nothing a line holds beside its folder.
TEST_F(TargetsCommandTest, ALineThatIsNoSettingIsLeftOutAndSaidInTheListing) {
    const std::string autoload = Root() + "/autoload";
    std::filesystem::create_directories(autoload);
    struct Row {
        std::string line;
        std::string said;  // "" when the line is taken or passed over
    };
    const std::vector<Row> rows = {
        {"# a comment", ""},
        {"", ""},
        {" \t", ""},
        {"pose-autoload=" + autoload + "\r", ""},  // written on Windows
        {"nonsense", "'nonsense': it is not KEY=FOLDER"},
        {"jpilot_home=/home/me",
         "'jpilot_home=/home/me': its key is neither jpilot-home nor "
         "pose-autoload"},
        {" pose-autoload=" + autoload,
         "' pose-autoload=" + autoload + "': its key is neither jpilot-home nor pose-autoload"},
        {"pose-autoload=Autoload", "'pose-autoload=Autoload': the folder is not an absolute path"},
        {"pose-autoload=", "'pose-autoload=': the folder is not an absolute path"},
        {"pose-autoload=" + autoload + std::string("\0/evil", 6),
         "'pose-autoload=" + autoload + "\\x00/evil': the folder's name holds a control character"},
        {"pose-autoload=" + autoload + "\r/evil",
         "'pose-autoload=" + autoload + "\\r/evil': the folder's name holds a control character"},
        {"jpilot-home=/home/me\t",
         "'jpilot-home=/home/me\\t': the folder's name holds a control "
         "character"},
        {"pose-autoload=/x\x1b[2J",
         "'pose-autoload=/x\\x1b[2J': the folder's name holds a control "
         "character"},
        {"pose-autoload=/x\xC2\x85y",  // U+0085, a line break to some readers
         "'pose-autoload=/x\\u0085y': the folder's name holds a control character"},
    };
    std::string text, said;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += rows[i].line + "\n";
        if (!rows[i].said.empty())
            said += "line " + std::to_string(i + 1) + " left out: " + rows[i].said + "\n";
    }
    MakeFile("config/hotsync-targets.conf", text);
    Result listed = Run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "configuration: " + config_ + "\n" + said +
                              "Autoload (POSE)\tPOSE Autoload folder " + autoload + "\n");
    EXPECT_EQ(test::ReadFile(config_), text);
}

TEST_F(TargetsCommandTest, AConfigurationOverOneMegabyteIsNeitherReadNorChanged) {
    std::filesystem::create_directories(Root() + "/autoload");
    const std::string text = "pose-autoload=" + Root() + "/autoload\n" + std::string(1 << 20, '#');
    MakeFile("config/hotsync-targets.conf", text);
    Result listed = Run({});
    EXPECT_EQ(listed.out.substr(0, listed.out.find('\n', listed.out.find('\n') + 1) + 1),
              "configuration: " + config_ + "\nnot read: it is larger than 1 MB\n");
    EXPECT_EQ(listed.out.find("(POSE)"), std::string::npos) << listed.out;
    Result refused = Run({"--add", "pose-autoload", Root() + "/autoload"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, "sorvane-tool targets: '" + config_ +
                               "' is larger than 1 MB, too large for a configuration file\n");
    EXPECT_EQ(test::ReadFile(config_), text);
}

// A folder whose name holds a control character is refused, shown escaped, before anything is
// looked at: a line break in it would have written a second line of the user's making.
TEST_F(TargetsCommandTest, AFolderNameWithAControlCharacterIsRefused) {
    struct Row {
        const char* key;
        std::string name;   // of a folder made under the temporary folder
        std::string shown;  // as the refusal shows it
    };
    const std::vector<Row> rows = {
        {"pose-autoload", "a\npose-autoload=/elsewhere", "a\\npose-autoload=/elsewhere"},
        {"jpilot-home", "a\njpilot-home=/elsewhere", "a\\njpilot-home=/elsewhere"},
        {"pose-autoload", "car\rriage", "car\\rriage"},
        {"pose-autoload", "tab\t", "tab\\t"},
        {"jpilot-home", "esc\x1b[31m", "esc\\x1b[31m"},
        {"pose-autoload", "del\x7f", "del\\x7f"},
        {"pose-autoload", "c1\xc2\x9b", "c1\\u009b"},
    };
    const std::string before = "# mine\n";
    MakeFile("config/hotsync-targets.conf", before);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        const std::string folder = Root() + "/" + row.name;
        std::filesystem::create_directories(folder + "/.jpilot");
        Result refused = Run({"--add", row.key, folder});
        EXPECT_EQ(refused.status, kExitFailed);
        EXPECT_EQ(refused.err, "sorvane-tool targets: '" + Root() + "/" + row.shown +
                                   "' holds a control character, which no folder of the "
                                   "configuration may hold\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(test::ReadFile(config_), before);
    }
}

// A J-Pilot home whose folder's name holds a control character ($JPILOT_HOME's) is left out by
// every command alike, and the listing says why; so is a queue user whose name holds one, of
// any range.
TEST_F(TargetsCommandTest, NamesWithControlCharactersAreLeftOutEverywhere) {
    const std::string palm = Root() + "/pa\x1b[31mlm";
    MakeFile("pa\x1b[31mlm/.jpilot/jpilot.rc", "user_id 0\n");
    env_.Set("JPILOT_HOME", palm);
    SetRegistryPath(kPluginDir);
    for (const char* user : {"bob", "Al\xc2\x85ice", "Car\x1bol"})
        std::filesystem::create_directories(dataDir_ + "/" + user);
    Result listed = Run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "configuration: " + config_ + "\nJ-Pilot home left out: '" + Root() +
                              "/pa\\x1b[31mlm': the folder's name holds a control "
                              "character\nbob\tqueue folder " +
                              dataDir_ + "/bob/install\n");
    const test::ToolOutput users = test::CallTool(RunUsersCommand, {"users"});
    EXPECT_EQ(users.out, "bob\n");
    std::filesystem::create_directories(Root() + "/Rock");
    const test::ToolOutput install = test::CallTool(
        RunInstallCommand, {"install", Root() + "/Rock", "--user", "J-Pilot (" + palm + ")"});
    EXPECT_EQ(install.err, "sorvane-tool install: no Palm user 'J-Pilot (" + Root() +
                               "/pa\\x1b[31mlm)' (users: bob); sorvane-tool users --add NAME "
                               "makes one named as the handheld\n");
}

// A configuration that is a symbolic link stays one: the file it leads to changes, in its own
// folder, keeping its permissions. A link that leads nowhere is refused and left alone.
TEST_F(TargetsCommandTest, ALinkedConfigurationIsChangedThroughItsLinkAndADanglingOneRefused) {
    const std::string autoload = Root() + "/autoload";
    std::filesystem::create_directories(autoload);
    const std::string real = MakeFile("dotfiles/targets.conf", "# mine\n");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    std::filesystem::create_directories(Root() + "/config");
    ASSERT_EQ(::symlink("../dotfiles/targets.conf", config_.c_str()), 0);

    Result added = Run({"--add", "pose-autoload", autoload});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(std::filesystem::read_symlink(config_), "../dotfiles/targets.conf");
    EXPECT_EQ(test::ReadFile(real), "# mine\npose-autoload=" + autoload + "\n");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(test::ListNames(Root() + "/dotfiles"), std::vector<std::string>{"targets.conf"});
    EXPECT_EQ(Run({"--remove", "pose-autoload", autoload}).status, 0);
    EXPECT_EQ(test::ReadFile(real), "# mine\n");

    ASSERT_TRUE(platform::DeleteFile(real));
    Result refused = Run({"--add", "pose-autoload", autoload});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, "sorvane-tool targets: cannot change " + config_ +
                               ": It is a symbolic link to '" + Root() +
                               "/config/../dotfiles/targets.conf', which does not exist\n");
    EXPECT_EQ(std::filesystem::read_symlink(config_), "../dotfiles/targets.conf");
    EXPECT_TRUE(test::ListNames(Root() + "/dotfiles").empty());
}

// Another writer that read the file before the change and writes it back after keeps its
// line and the change's: the change waits for the folder's lock, and reads what was written.
TEST_F(TargetsCommandTest, AChangeWaitsForAnotherWriterAndKeepsItsLine) {
    std::filesystem::create_directories(Root() + "/autoload");
    MakeFile("config/hotsync-targets.conf", "pose-autoload=/first\n");
    const int folder = ::open((Root() + "/config").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const std::string before = test::ReadFile(config_);

    Result added;
    std::thread change([&] { added = Run({"--add", "pose-autoload", Root() + "/autoload"}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    test::WriteFile(config_, before + "pose-autoload=/second\n");
    ::close(folder);  // the other writer is done
    change.join();

    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(
        test::ReadFile(config_),
        "pose-autoload=/first\npose-autoload=/second\npose-autoload=" + Root() + "/autoload\n");
}

}  // namespace
}  // namespace hotsync_test
