// sorvane-tool users: its output, exit status and one-line reasons.
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "support/tool_run.h"
#include "tool/command.h"

namespace hotsync_test {
namespace {

class UsersCommandTest : public HotSyncTest {
  protected:
    // The tool shows message boxes as lines on standard error.
    void SetUp() override {
        HotSyncTest::SetUp();
        ui::SetHost(nullptr);
    }

    using Result = test::ToolOutput;
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "users");
        return test::CallTool(RunUsersCommand, std::move(args));
    }
};

TEST_F(UsersCommandTest, ListsTheUsersOnePerLine) {
    SetRegistryPath(kPluginDir);
    for (const char* name : {"bob", "Alice"})
        std::filesystem::create_directories(dataDir_ + "/" + name);
    Result r = Run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alice\nbob\n");
    EXPECT_EQ(r.err, "");
}

// A folder name that does not fit the dialog's 180-byte buffer is one user left out, as the
// window leaves it out; a hidden folder is no user at all.
TEST_F(UsersCommandTest, SkipsAUserTooLongToNameAndHiddenFolders) {
    SetRegistryPath(kPluginDir);
    for (std::string name :
         {std::string("bob"), std::string(200, 'x'), std::string(".cache"), std::string("Alice")}) {
        std::filesystem::create_directories(dataDir_ + "/" + name);
    }
    Result r = Run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alice\nbob\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(UsersCommandTest, ListsUsersEvenWhenTheLibraryCannotInstall) {
    SetRegistryPath(kFakes + "/no_install_file");
    Result r = Run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Alice\nbob\n");
}

TEST_F(UsersCommandTest, FailuresGiveOneLineOnStandardError) {
    struct Row {
        const char* name;
        std::optional<std::string> registryPath;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Row rows[] = {
        {"no folder",
         std::nullopt,
         {},
         kExitFailed,
         "Install Error: Could not find path to Install DLLs\n"},
        {"no library",
         Root(),
         {},
         kExitFailed,
         "sorvane-tool users: cannot use the install library " + Root() +
             "/libInstAide.so (code -2)\n"},
        {"no user count",
         kFakes + "/no_get_user_count",
         {},
         kExitFailed,
         "sorvane-tool users: cannot use the install library " + kFakes +
             "/no_get_user_count/libInstAide.so (code -4)\n"},
        {"extra argument",
         kPluginDir,
         {"Alice"},
         kExitUsage,
         "sorvane-tool users: unexpected argument 'Alice' (usage: sorvane-tool users [--add "
         "NAME])\n"},
        {"--add without a name",
         kPluginDir,
         {"--add"},
         kExitUsage,
         "sorvane-tool users: --add needs a NAME (usage: sorvane-tool users [--add NAME])\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(registryFile_);
        if (row.registryPath)
            SetRegistryPath(*row.registryPath);
        Result r = Run(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
    }
}

// A library refused for its folder is said to be refused once, with the reason, in both
// commands that bind it.
TEST_F(UsersCommandTest, ARefusedLibraryIsSaidOnce) {
    const std::string open = Root() + "/open";
    std::filesystem::create_directories(open);
    std::filesystem::copy_file(kFakes + "/full/libInstAide.so", open + "/libInstAide.so");
    ::chmod(open.c_str(), 0777);
    SetRegistryPath(open);
    const std::string refusal = "The install library '" + open +
                                "/libInstAide.so' was not loaded: its folder " + open +
                                " can be changed by other users.";
    for (const Result& r :
         {Run({}), test::CallTool(RunInstallCommand, {"install", Root(), "--user", "Alice"})}) {
        EXPECT_EQ(r.status, kExitFailed);
        const std::size_t first = r.err.find(refusal);
        EXPECT_NE(first, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(refusal, first + 1), std::string::npos) << r.err;
    }
}

// The library's own reason, not its code.
TEST_F(UsersCommandTest, UsersThatCannotBeListedSayWhy) {
    SetRegistryPath(kPluginDir);
    MakeFile("data", "a file where the data folder belongs");
    Result r = Run({});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "sorvane-tool users: the install library could not list the users: cannot "
              "read '" +
                  dataDir_ + "': Not a directory\n");

    // A data folder that cannot be named gave "code -7".
    env_.Set("SORVANE_HOTSYNC_DIR", "relative/data");
    r = Run({});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err,
              "sorvane-tool users: the install library could not list the users: there is "
              "no folder for the install queues: set SORVANE_HOTSYNC_DIR or HOME to an "
              "absolute folder\n");
}

// A queue user named as the handheld, for palm-sync; names that cannot be a folder's are
// refused with the reason, and nothing is made.
TEST_F(UsersCommandTest, AddMakesAQueueUserNamedAsTheHandheld) {
    SetRegistryPath(kPluginDir);
    Result r = Run({"--add", "Alice Smith"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "made the Palm user 'Alice Smith': its queue is " + dataDir_ +
                         "/Alice Smith/install\n");
    EXPECT_TRUE(platform::IsDirectory(dataDir_ + "/Alice Smith/install"));
    EXPECT_EQ(Run({}).out, "Alice Smith\n");
    // Made already: nothing changes.
    EXPECT_EQ(Run({"--add", "Alice Smith"}).status, kExitOk);

    const std::string rule =
        "cannot be a Palm user's folder: a user's name is 1 to 179 bytes, "
        "without \"/\" or control characters, and does not start with \".\"";
    struct Row {
        std::string name;
        std::string err;
    };
    const Row rows[] = {
        {"", "'' " + rule},
        {".hidden", "'.hidden' " + rule},
        {"a/b", "'a/b' " + rule},
        {"bad\x1b[2Jname", "'bad\\x1b[2Jname' " + rule},
        {std::string(180, 'n'), "'" + std::string(180, 'n') + "' " + rule},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        r = Run({"--add", row.name});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(r.err, "sorvane-tool users: cannot make the Palm user: " + row.err + "\n");
    }
    EXPECT_EQ(ListNames(dataDir_), std::vector<std::string>{"Alice Smith"});
}

// --add asks the install library loaded, which may be another than ours: one without the
// function is refused, and one that fails says its own reason; neither makes anything.
TEST_F(UsersCommandTest, AddIsTheLoadedLibrarysToMake) {
    struct Row {
        const char* fake;
        std::string err;
    };
    const Row rows[] = {
        {"full", "cannot make a Palm user: the install library " + kFakes +
                     "/full/libInstAide.so has no function PltAddUser"},
        {"full_queue",
         "cannot make the Palm user: cannot write "
         "'/data/Alice/install/.sorvane-partial-1-0': No space left on device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fake);
        SetRegistryPath(kFakes + "/" + row.fake);
        Result r = Run({"--add", "Zed"});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(r.err, "sorvane-tool users: " + row.err + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(platform::Exists(dataDir_));
    }
}

// The program itself, run as a person would from the build tree: no setting names the libraries,
// so it finds the ones built beside it.
TEST_F(UsersCommandTest, ToolFromTheBuildTreeFindsItsOwnLibraries) {
    env_.Set("SORVANE_CONDMGR", std::nullopt);
    std::filesystem::create_directories(dataDir_ + "/Zoë");
    std::filesystem::create_directories(dataDir_ + "/Ann");
    FILE* pipe = ::popen("'" SORVANE_TOOL "' users 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitOk);
    EXPECT_EQ(out, "Ann\nZoë\n");
}

}  // namespace
}  // namespace hotsync_test
