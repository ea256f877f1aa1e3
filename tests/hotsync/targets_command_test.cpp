// sorvane-tool targets: what it lists, and the configuration file it changes.
#include <sys/stat.h>

#include "hotsync_fixture.h"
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

TEST_F(TargetsCommandTest, AHomeWithoutUserIsSaidAndAFolderWithoutJPilotRefused) {
    MakeFile("home/.jpilot/jpilot.rc", "user_id 0\n");
    std::filesystem::create_directories(Root() + "/empty");
    Result listed = Run({});
    EXPECT_NE(
        listed.out.find("(no user yet)\tJ-Pilot home " + home_ + ": HotSync once with J-Pilot\n"),
        std::string::npos)
        << listed.out;

    Result refused = Run({"--add", "jpilot-home", Root() + "/empty"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, "sorvane-tool targets: '" + Root() +
                               "/empty' holds no .jpilot folder: run J-Pilot with JPILOT_HOME=" +
                               Root() + "/empty once\n");
    // A refused add must not leave a new configuration behind.
    EXPECT_FALSE(platform::Exists(config_));
    // An unknown kind of target is a usage error, unlike a known kind whose folder is refused,
    // which gives kExitFailed.
    EXPECT_EQ(Run({"--add", "palm-home", "/x"}).status, kExitUsage);
}

// A configuration that is there but cannot be read is refused, not taken for an empty one
// whose replacement would lose its lines; a FIFO in its place is not waited on.
TEST_F(TargetsCommandTest, AConfigurationThatCannotBeReadIsLeftAsItIs) {
    std::filesystem::create_directories(Root() + "/config");
    // The folder to add exists, so the refusal can only come from the configuration.
    std::filesystem::create_directories(Root() + "/autoload");
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(config_.c_str(), 0600), 0);
    Result refused = Run({"--add", "pose-autoload", Root() + "/autoload"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, "sorvane-tool targets: cannot read " + config_ + "\n");
    // Still a FIFO, so no regular file was put in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(config_));
}

}  // namespace
}  // namespace hotsync_test
