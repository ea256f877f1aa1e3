// HotSync Now from the window: the user is chosen in the Choose Palm User dialog, the two waits
// for the handheld show in a progress window whose Cancel stops pilot-link, and a message says
// how it went.
#include "hotsync/hotsync_window.h"

#include "app/globals.h"
#include "fake_pilot_link.h"
#include "resources/resource.h"
#include "support/scripted_host.h"
#include "ui/message_box.h"

namespace hotsync_test {
namespace {

class HotSyncWindowTest : public FakePilotLinkTest {
  protected:
    void SetUp() override {
        FakePilotLinkTest::SetUp();
        scripted.emplace();  // takes over from the fixture's recording host
        savedTitle = ui::AppTitle();
        ui::SetAppTitle("sorvane-loader");
        g_strHomeDir = Root() + "/loader";
        std::filesystem::create_directories(g_strHomeDir);
    }
    void TearDown() override {
        scripted.reset();
        ui::SetAppTitle(savedTitle);
        g_strHomeDir.clear();
        FakePilotLinkTest::TearDown();
    }
    void ChooseFirstUser() {
        scripted->OnDialog(IDD_USER, [](ui::Dialog& d) { test::Click(d, ui::IDOK); });
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : scripted->Boxes())
            texts.push_back("[" + box.caption + "] " + box.text);
        return texts;
    }

    std::optional<test::ScriptedHost> scripted;
    std::string savedTitle;
};

TEST_F(HotSyncWindowTest, SendsTheChosenUsersFilesWithAProgressWindow) {
    const std::string queue = Queue("Alice");
    ChooseFirstUser();
    RunHotSyncNow(nullptr);
    EXPECT_EQ(scripted->DialogsRun(), std::vector<int>{IDD_USER});
    EXPECT_EQ(scripted->ProgressWindows(), 1);
    EXPECT_EQ(
        scripted->ProgressLabels(),
        (std::vector<std::string>{"1/2 Press HotSync on the handheld: checking its user",
                                  "2/2 Press HotSync on the handheld again: sending 2 files"}));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "[sorvane-loader] The queued files are on the handheld of 'Alice'."});
    EXPECT_NE(ArgsOf("pilot-xfer"), "");
    EXPECT_TRUE(ListNames(queue).empty());
}

TEST_F(HotSyncWindowTest, CancelWhileWaitingForTheHandheldStopsPilotLink) {
    const std::string queue = Queue("Alice");
    env.Set("FAKE_DEVICE", "none");
    scripted->CancelProgressAfter(1);
    ChooseFirstUser();
    const auto start = std::chrono::steady_clock::now();
    RunHotSyncNow(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "[HotSync Error] HotSync Now failed for 'Alice': cancelled."});
    EXPECT_EQ(ArgsOf("pilot-xfer"), "");
    EXPECT_EQ(ListNames(queue).size(), 2u);
}

TEST_F(HotSyncWindowTest, CancelInTheUserDialogDoesNothing) {
    Queue("Alice");
    scripted->OnDialog(IDD_USER, [](ui::Dialog& d) { test::Click(d, ui::IDCANCEL); });
    RunHotSyncNow(nullptr);
    EXPECT_TRUE(scripted->Boxes().empty());
    EXPECT_EQ(scripted->ProgressWindows(), 0);
    EXPECT_EQ(ArgsOf("pilot-install-user"), "");
}

}  // namespace
}  // namespace hotsync_test
