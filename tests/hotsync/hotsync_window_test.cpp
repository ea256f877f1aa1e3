// HotSync Now from the window: the user is chosen in the Choose Palm User dialog, the two waits
// for the handheld show in a progress window whose Cancel stops pilot-link, and a message says
// how it went.
#include "hotsync/hotsync_window.h"

#include <thread>

#include "fake_pilot_link.h"
#include "hotsync/queue_folder_offer.h"
#include "platform/fs.h"
#include "resources/resource.h"
#include "support/scripted_host.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace hotsync_test {
namespace {

class HotSyncWindowTest : public FakePilotLinkTest {
  protected:
    void SetUp() override {
        FakePilotLinkTest::SetUp();
        scripted_.emplace(Root() + "/loader");  // takes over from the fixture's recording host
    }
    // The reverse of SetUp: the scripted host puts back the title and home folder first, then the
    // base clears the host and releases the library.
    void TearDown() override {
        scripted_.reset();
        FakePilotLinkTest::TearDown();
    }
    // Clicks OK without touching the selection, so it relies on the dialog opening with a user
    // already selected; the tests that use it queue for Alice alone.
    void ChooseFirstUser() {
        scripted_->OnDialog(IDD_USER, [](ui::Dialog& d) { test::Click(d, ui::IDOK); });
    }
    std::vector<std::string> Texts() { return test::BoxLines(scripted_->Boxes()); }

    std::optional<ProgramHost> scripted_;
};

TEST_F(HotSyncWindowTest, SendsTheChosenUsersFilesWithAProgressWindow) {
    const std::string queue = Queue("Alice");
    ChooseFirstUser();
    hotsync::RunHotSyncNow(nullptr);
    EXPECT_EQ(scripted_->DialogsRun(), std::vector<int>{IDD_USER});
    EXPECT_EQ(scripted_->ProgressWindows(), 1);
    EXPECT_EQ(
        scripted_->ProgressLabels(),
        (std::vector<std::string>{"1/2 Press HotSync on the handheld: checking its user",
                                  "2/2 Press HotSync on the handheld again: sending 2 files"}));
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "[sorvane-loader] The queued files are on the handheld of 'Alice'."});
    EXPECT_NE(ArgsOf("pilot-xfer"), "");
    EXPECT_TRUE(ListNames(queue).empty());
}

TEST_F(HotSyncWindowTest, CancelWhileWaitingForTheHandheldStopsPilotLink) {
    const std::string queue = Queue("Alice");
    env_.Set("FAKE_DEVICE", "none");
    scripted_->CancelProgressAfter(1);
    ChooseFirstUser();
    const auto start = std::chrono::steady_clock::now();
    hotsync::RunHotSyncNow(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Texts(), std::vector<std::string>{"[sorvane-loader] HotSync Now for 'Alice' was "
                                                "cancelled. What was not sent stays queued."});
    EXPECT_EQ(ArgsOf("pilot-xfer"), "");
    EXPECT_EQ(ListNames(queue).size(), 2u);
}

// A failure says pilot-link's reason as the box's detail; a handheld whose user has no queue
// here is offered one, named as the handheld, which Install can then queue for.
TEST_F(HotSyncWindowTest, FailureSaysWhyAndOffersAQueueForAnUnknownHandheld) {
    const std::string queue = Queue("Alice");
    env_.Set("FAKE_PALM_USER", "Bob Jones");
    ChooseFirstUser();
    scripted_->AnswerBox(ui::IDOK);
    scripted_->AnswerBox(ui::IDYES);
    hotsync::RunHotSyncNow(nullptr);
    ASSERT_EQ(Texts(), (std::vector<std::string>{
                           "[HotSync Error] HotSync Now failed for 'Alice'.",
                           "[sorvane-loader] The handheld's HotSync name is 'Bob Jones', and no "
                           "Palm user has that name yet.\n\nMake the Palm user 'Bob Jones', so "
                           "that Books can be queued for this handheld?",
                           "[sorvane-loader] The Palm user 'Bob Jones' is made: choose it to "
                           "install a Book."}));
    EXPECT_EQ(scripted_->Boxes()[0].detail, "the handheld's user is 'Bob Jones', not 'Alice'");
    EXPECT_TRUE(platform::IsDirectory(dataDir_ + "/Bob Jones/install"));
    EXPECT_EQ(ListNames(queue).size(), 2u);
    EXPECT_EQ(Users(), (std::vector<std::string>{"Alice", "Bob Jones"}));

    // Refused: the queue stays as it was, and nothing more is asked.
    scripted_->ClearBoxes();
    env_.Set("FAKE_XFER", "refuse");
    env_.Set("FAKE_PALM_USER", "Alice");
    ChooseFirstUser();
    hotsync::RunHotSyncNow(nullptr);
    ASSERT_EQ(Texts(), std::vector<std::string>{"[HotSync Error] HotSync Now failed for 'Alice'."});
    EXPECT_EQ(scripted_->Boxes()[0].detail,
              "nothing was sent, the 2 files stay queued: pilot-xfer: ERROR: pi_file_install "
              "failed (-301, PalmOS 0x0010).");
    EXPECT_EQ(ListNames(queue).size(), 2u);
}

TEST_F(HotSyncWindowTest, CancelInTheUserDialogDoesNothing) {
    Queue("Alice");
    scripted_->OnDialog(IDD_USER, [](ui::Dialog& d) { test::Click(d, ui::IDCANCEL); });
    hotsync::RunHotSyncNow(nullptr);
    EXPECT_TRUE(scripted_->Boxes().empty());
    EXPECT_EQ(scripted_->ProgressWindows(), 0);
    EXPECT_EQ(ArgsOf("pilot-install-user"), "");
}

// After an Install: the offer to open the queue folder, and xdg-open started with it on Yes.
TEST_F(HotSyncWindowTest, InstallOffersToOpenTheQueueFolder) {
    const std::string queue = Queue("Alice");
    const std::string opened = log_ + "/xdg-open.args";
    WriteProgram("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + opened + ".part\nmv " +
                                 opened + ".part " + opened + "\n");
    scripted_->AnswerBox(ui::IDNO);
    hotsync::OfferQueueFolder("Rock", "Alice", nullptr);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "[sorvane-loader] Book 'Rock' is queued for 'Alice'.\n\nOpen the folder "
                  "of the queued files in the file manager (to drag them into an emulator)?"});
    EXPECT_EQ(scripted_->Boxes()[0].buttons, ui::Buttons::YesNo);

    scripted_->ClearBoxes();
    scripted_->AnswerBox(ui::IDYES);
    hotsync::OfferQueueFolder("Rock", "Alice", nullptr);
    for (int i = 0; i < 500 && !platform::Exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ReadFile(opened), queue + "\n");
    EXPECT_EQ(scripted_->Boxes().size(), 1u);

    // Without a file manager the user is told where the files are.
    std::filesystem::remove(bin_ + "/xdg-open");
    scripted_->ClearBoxes();
    scripted_->AnswerBox(ui::IDYES);
    hotsync::OfferQueueFolder("Rock", "Alice", nullptr);
    ASSERT_EQ(scripted_->Boxes().size(), 2u);
    EXPECT_EQ(scripted_->Boxes()[1].text,
              "The file manager could not be started. The queued files are in " + queue);
    EXPECT_EQ(scripted_->Boxes()[1].icon, ui::Icon::Error);
}

}  // namespace
}  // namespace hotsync_test
