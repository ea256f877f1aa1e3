// What the HotSync tests share: a temporary folder for the registry file and the data folder,
// environment settings that point the binding and our libraries there (and nowhere near the
// real user's files), and a host that records message boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "ui/host.h"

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
        boxes.push_back({request.text, request.caption});
        owners.push_back(request.owner);
        return ui::IDOK;
    }
    std::vector<Box> boxes;
    std::vector<const ui::Dialog*> owners;
};

// Sets environment variables for the life of the fixture and puts the old values back.
class ScopedEnvironment {
  public:
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class HotSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = platform::SystemTempDir() + "/sorvane-hotsync-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        registryFile = m_root + "/config/registry.ini";
        dataDir = m_root + "/data";
        env.Set("SORVANE_REGISTRY_FILE", registryFile);
        env.Set("SORVANE_HOTSYNC_DIR", dataDir);
        // No libCondMgr.so unless a test names one.
        env.Set("SORVANE_CONDMGR", m_root + "/no-such-condmgr.so");
        // No J-Pilot home of the real user's, and the sync tools' settings beside registry.ini.
        home = m_root + "/home";
        env.Set("HOME", home);
        env.Set("JPILOT_HOME", std::nullopt);
        env.Set("XDG_CONFIG_HOME", std::nullopt);
        ui::SetHost(&host);
    }
    void TearDown() override {
        ui::SetHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Points the registry value "Path" at `folder`.
    void SetRegistryPath(const std::string& folder) {
        ASSERT_TRUE(platform::WriteUserRegistryString(
            "Software\\U.S. Robotics\\Pilot Desktop\\Core", "Path", folder));
    }

    // Writes a file under the temporary folder and gives its path.
    std::string MakeFile(const std::string& relative, const std::string& bytes) {
        std::string path = m_root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string Root() const { return m_root; }

    ScopedEnvironment env;
    RecordingHost host;
    std::string registryFile;
    std::string dataDir;
    std::string home;  // $HOME, not made

  private:
    std::string m_root;
};

// Our own libInstAide.so, bound as the program binds it.
class OurLibraryTest : public HotSyncTest {
  protected:
    void SetUp() override {
        HotSyncTest::SetUp();
        SetRegistryPath(kPluginDir);
        libs.emplace();
        ASSERT_EQ(libs->Bind(), 0);
    }
    void TearDown() override {
        libs.reset();
        HotSyncTest::TearDown();
    }

    // The users the library lists, in its order.
    std::vector<std::string> Users() {
        std::vector<std::string> users;
        int count = libs->GetUserCount();
        for (int i = 0; i < count; ++i) {
            char buffer[180];
            std::int32_t size = sizeof buffer;
            EXPECT_EQ(libs->GetUser(i, buffer, &size), 0);
            users.push_back(buffer);
        }
        return users;
    }

    std::optional<CInstallLibs> libs;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
