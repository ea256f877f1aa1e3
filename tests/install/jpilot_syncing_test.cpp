// Install while J-Pilot syncs: J-Pilot holds its install list for the whole HotSync, so the
// Install waits, with the progress window's Cancel, and queues the Book once the sync is over;
// a cancelled wait queues nothing and says nothing more, and the Book stays changed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "hotsync/queue_book.h"
#include "install/install_fixture.h"

namespace install_test {
namespace {

class JPilotSyncingTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        UseOurLibraryWithUsers({});
        jpilot_ = std::filesystem::path(dataDir_).parent_path().string() + "/home";
        std::filesystem::create_directories(jpilot_ + "/.jpilot");
        test::WriteFile(jpilot_ + "/.jpilot/jpilot.rc", "user Alice\n");
        test::WriteFile(List(), "/their/Frotz.prc\n");
        OpenWindow("Rock");
        AddSong("Jazz", SmallSong());
    }
    void TearDown() override {
        EndSync();
        InstallTest::TearDown();
    }
    std::string List() const { return jpilot_ + "/.jpilot/jpilot.install"; }

    // A process that holds the list as J-Pilot's HotSync does: a read lock for the whole pass.
    void StartSync() {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        syncing_ = ::fork();
        if (syncing_ == 0) {
            const int fd = ::open(List().c_str(), O_RDONLY);
            struct flock range {};
            range.l_type = F_RDLCK;
            range.l_whence = SEEK_SET;
            ::fcntl(fd, F_SETLK, &range);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    void EndSync() {
        if (syncing_ > 0) {
            ::kill(syncing_, SIGKILL);
            ::waitpid(syncing_, nullptr, 0);
        }
        syncing_ = -1;
    }

    std::string jpilot_;
    pid_t syncing_ = -1;
};

TEST_F(JPilotSyncingTest, InstallWaitsForTheSyncAndThenQueues) {
    StartSync();
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EndSync();
    });
    PressInstallAndChoose(ClickOk);
    ending.join();
    SCOPED_TRACE(Describe());
    EXPECT_EQ(host_.ProgressLabels(), std::vector<std::string>{hotsync::kJPilotSyncingLabel});
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_FALSE(IsChanged("Rock"));
    const std::string list = test::WithoutStamps(test::ReadFile(List()));
    EXPECT_EQ(list.rfind("/their/Frotz.prc\n", 0), 0u);
    EXPECT_NE(list.find("/Rock.pdb\n"), std::string::npos);
    EXPECT_NE(list.find("/Rock      data.pdb\n"), std::string::npos);
}

TEST_F(JPilotSyncingTest, CancelledWaitQueuesNothing) {
    StartSync();
    host_.CancelProgressAfter(1);
    PressInstallAndChoose(ClickOk);
    SCOPED_TRACE(Describe());
    EXPECT_EQ(host_.ProgressLabels(), std::vector<std::string>{hotsync::kJPilotSyncingLabel});
    EXPECT_TRUE(InstallBoxes().empty());
    EXPECT_TRUE(IsChanged("Rock"));
    EXPECT_TRUE(InstallButtonIsGreen());
    EXPECT_EQ(test::ReadFile(List()), "/their/Frotz.prc\n");
}

}  // namespace
}  // namespace install_test
