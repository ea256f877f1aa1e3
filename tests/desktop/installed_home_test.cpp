// An installed program keeps its Books in the user's data folder, never beside its executable
// in a system folder; a portable copy keeps them beside itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/home_dir.h"
#include "platform/paths.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

class InstalledHomeTest : public ::testing::Test {
  protected:
    void TearDown() override { app::SetFolderWritableCheck(nullptr); }

    test::TempDir folder_{"installed-home"};
    const std::string data_ = folder_.Path();
    test::ScopedEnv noForcedHome_{"SORVANE_HOME", std::nullopt};
};

bool NothingWritable(const std::string&) {
    return false;
}
bool EverythingWritable(const std::string&) {
    return true;
}

std::string ExecutableFolder() {
    std::string exe = platform::ExecutablePath();
    return exe.substr(0, exe.rfind('/'));
}

TEST_F(InstalledHomeTest, PortableCopyKeepsItsBooksBesideItself) {
    test::ScopedEnv xdg("XDG_DATA_HOME", data_);
    app::SetFolderWritableCheck(EverythingWritable);
    EXPECT_EQ(app::DetermineHomeDir(), ExecutableFolder());
    EXPECT_FALSE(std::filesystem::exists(data_ + "/sorvane-loader"));
}

TEST_F(InstalledHomeTest, ReadOnlyProgramFolderUsesTheUsersDataFolder) {
    app::SetFolderWritableCheck(NothingWritable);
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", data_ + "/deep/er");
        EXPECT_EQ(app::DetermineHomeDir(), data_ + "/deep/er/sorvane-loader");
        EXPECT_TRUE(std::filesystem::is_directory(data_ + "/deep/er/sorvane-loader"));
    }
    {
        // Without XDG_DATA_HOME (or with a relative one): ~/.local/share.
        test::ScopedEnv xdg("XDG_DATA_HOME", "relative");
        test::ScopedEnv home("HOME", data_ + "/home");
        EXPECT_EQ(app::DetermineHomeDir(), data_ + "/home/.local/share/sorvane-loader");
    }
    {
        // Nowhere else to go: the executable's folder stays the home, and start-up reports
        // that no Book can be made there.
        test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        test::ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(app::DetermineHomeDir(), ExecutableFolder());
    }
}

// Root may write to /usr/bin; an installed program still never puts its Books there.
TEST_F(InstalledHomeTest, SystemFoldersAreNeverTheHome) {
    app::SetFolderWritableCheck(EverythingWritable);
    for (const char* folder : {"/", "/usr/bin", "/usr/local/bin", "/usr", "/opt/sorvane/bin",
                               "/bin", "/snap/sorvane-loader/12/bin"}) {
        EXPECT_FALSE(app::IsPortableFolder(folder)) << folder;
    }
    for (const char* folder : {"/home/me/sorvane", "/tmp/build/src/ui/qt", "/usr2/x", "/optical"}) {
        EXPECT_TRUE(app::IsPortableFolder(folder)) << folder;
    }
    app::SetFolderWritableCheck(NothingWritable);
    EXPECT_FALSE(app::IsPortableFolder("/home/me/sorvane"));
}

TEST_F(InstalledHomeTest, SorvaneHomeWinsOverEverything) {
    app::SetFolderWritableCheck(NothingWritable);
    test::ScopedEnv forced("SORVANE_HOME", data_ + "/forced/");
    EXPECT_EQ(app::DetermineHomeDir(), data_ + "/forced");
}

}  // namespace
