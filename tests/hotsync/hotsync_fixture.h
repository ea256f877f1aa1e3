// What the HotSync tests share: a temporary folder for the registry file and the data folder,
// environment settings that point the binding and our libraries there (and nowhere near the
// real user's files), and a host that records message boxes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"
#include "support/temp_home.h"
#include "ui/host.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace hotsync_test {

inline const std::string kPluginDir = SORVANE_BINARY_DIR "/lib";
inline const std::string kFakes = SORVANE_HOTSYNC_FAKES;

struct Box {
    std::string text;
    std::string caption;
};

class RecordingHost : public ui::Host {
  public:
    int RunModal(ui::Dialog&) override { return ui::IDCANCEL; }
    void EndModal(ui::Dialog&, int) override {}
    int ShowMessageBox(const ui::MessageBoxRequest& request) override {
        boxes_.push_back({request.text, request.caption});
        owners_.push_back(request.owner);
        return ui::IDOK;
    }
    std::vector<Box> boxes_;
    std::vector<const ui::Dialog*> owners_;
};

// The scripted host for a test of the program's own dialogs, in place of a fixture's recording
// host while it lives: the boxes carry the program's title, and the program's home is `home`
// (made here). Both are put back when it goes.
class ProgramHost : public test::ScriptedHost {
  public:
    explicit ProgramHost(const std::string& home) : savedTitle_(ui::AppTitle()) {
        ui::SetAppTitle("sorvane-loader");
        g_strHomeDir = home;
        std::filesystem::create_directories(g_strHomeDir);
    }
    ~ProgramHost() override {
        ui::SetAppTitle(savedTitle_);
        g_strHomeDir.clear();
    }

  private:
    std::string savedTitle_;
};

class HotSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registryFile_ = root_ + "/config/registry.ini";
        dataDir_ = root_ + "/data";
        env_.Set("SORVANE_REGISTRY_FILE", registryFile_);
        env_.Set("SORVANE_HOTSYNC_DIR", dataDir_);
        // No libCondMgr.so unless a test names one.
        env_.Set("SORVANE_CONDMGR", root_ + "/no-such-condmgr.so");
        // No J-Pilot home of the real user's, and the sync tools' settings beside registry.ini.
        home_ = root_ + "/home";
        env_.Set("HOME", home_);
        env_.Set("JPILOT_HOME", std::nullopt);
        env_.Set("XDG_CONFIG_HOME", std::nullopt);
        ui::SetHost(&host_);
    }
    void TearDown() override { ui::SetHost(nullptr); }

    // Points the registry value "Path" at `folder`.
    void SetRegistryPath(const std::string& folder) {
        ASSERT_TRUE(platform::WriteUserRegistryString(
            "Software\\U.S. Robotics\\Pilot Desktop\\Core", "Path", folder));
    }

    // Palm users of our own install library: one data folder each.
    void UseOurLibraryWithUsers(const std::vector<std::string>& users) {
        SetRegistryPath(kPluginDir);
        for (const std::string& user : users)
            std::filesystem::create_directories(dataDir_ + "/" + user);
    }

    // Writes a file under the temporary folder and gives its path.
    std::string MakeFile(const std::string& relative, const std::string& bytes) {
        std::string path = root_ + "/" + relative;
        test::MakeDirs(std::filesystem::path(path).parent_path().string());
        test::WriteFile(path, bytes);
        return path;
    }

    std::string Root() const { return root_; }

    test::ScopedEnv env_;
    RecordingHost host_;
    std::string registryFile_;
    std::string dataDir_;
    std::string home_;  // $HOME, not made

  private:
    test::TempDir folder_{"sorvane-hotsync-test"};
    const std::string root_ = folder_.Path();
};

// Our own libInstAide.so, bound as the program binds it.
class OurLibraryTest : public HotSyncTest {
  protected:
    void SetUp() override {
        HotSyncTest::SetUp();
        SetRegistryPath(kPluginDir);
        libs_.emplace();
        ASSERT_EQ(libs_->Bind(), 0);
    }
    void TearDown() override {
        libs_.reset();
        HotSyncTest::TearDown();
    }

    // The users the library lists, in its order.
    std::vector<std::string> Users() {
        std::vector<std::string> users;
        int count = libs_->GetUserCount();
        for (int i = 0; i < count; ++i) {
            char buffer[180];
            std::int32_t size = sizeof buffer;
            EXPECT_EQ(libs_->GetUser(i, buffer, &size), 0);
            users.push_back(buffer);
        }
        return users;
    }

    std::optional<CInstallLibs> libs_;
};

// The names in a folder, sorted; hidden ones too, so a stray temporary file shows.
inline std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace hotsync_test
