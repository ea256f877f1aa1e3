// The per-user file that stands in for the registry.
#include "platform/registry.h"

#include "hotsync_fixture.h"

namespace hotsync_test {
namespace {

// Checks the strings kept per user in an INI-style file, where the section name is the whole key
// path and each line under it is a value. The tests seed config/registry.ini through the fixture
// or let a write create the file, then read back through platform::ReadUserRegistryString with a
// limit of 260 bytes. The last test is about where the file lies, which it steers through the
// environment and platform::SetUserRegistryFile.
constexpr const char* kKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";

using RegistryTest = HotSyncTest;

TEST_F(RegistryTest, AbsentFileKeyOrValueReadsAsNoValue) {
    EXPECT_FALSE(platform::ReadUserRegistryString(kKey, "Path", 260));
    MakeFile("config/registry.ini",
             "[Software\\Other]\nPath=/x\n[Software\\U.S. Robotics]\nPath=/y\n");
    // A section for a parent of the key does not count as the key: "Software\U.S. Robotics" holds
    // a Path here, yet the longer key still reads as absent.
    EXPECT_FALSE(platform::ReadUserRegistryString(kKey, "Path", 260));
    MakeFile("config/registry.ini", std::string("[") + kKey + "]\nOther=/x\n");
    EXPECT_FALSE(platform::ReadUserRegistryString(kKey, "Path", 260));
}

TEST_F(RegistryTest, ValueIsReadFromTheSectionNamedByTheWholeKeyPath) {
    MakeFile("config/registry.ini", std::string("[Software\\U.S. Robotics]\nPath=/wrong\n[") +
                                        kKey + "]\nPath = /opt/palm lib \nEmpty=\n");
    // Blanks around the equals sign and at the end of the line are dropped, while the one inside
    // "palm lib" stays.
    EXPECT_EQ(platform::ReadUserRegistryString(kKey, "Path", 260), "/opt/palm lib");
    // Value names match whatever their case.
    EXPECT_EQ(platform::ReadUserRegistryString(kKey, "path", 260), "/opt/palm lib");
    // Present but empty is a value, unlike absent.
    EXPECT_EQ(platform::ReadUserRegistryString(kKey, "Empty", 260), "");
}

TEST_F(RegistryTest, ValueThatDoesNotFitIsNotReadAtAll) {
    std::string folder = "/" + std::string(258, 'a');  // 259 bytes and its terminator: fits
    MakeFile("config/registry.ini",
             std::string("[") + kKey + "]\nPath=" + folder + "\nLong=" + folder + "b\n");
    EXPECT_EQ(platform::ReadUserRegistryString(kKey, "Path", 260), folder);
    // One byte longer than the value above: 260 bytes and the terminator need 261, so the read
    // gives no value rather than a path cut short that would name another folder.
    EXPECT_FALSE(platform::ReadUserRegistryString(kKey, "Long", 260));
}

TEST_F(RegistryTest, WriteMakesTheFileAndItsFoldersAndReadsBack) {
    env_.Set("SORVANE_REGISTRY_FILE", Root() + "/a/b/c/registry.ini");
    ASSERT_TRUE(platform::WriteUserRegistryString(kKey, "Path", "/usr/lib/x"));
    ASSERT_TRUE(platform::WriteUserRegistryString(kKey, "Path", "/usr/lib/y"));
    EXPECT_EQ(platform::ReadUserRegistryString(kKey, "Path", 260), "/usr/lib/y");
    // The second write replaced the line of the first, so the file holds one section with one
    // Path.
    EXPECT_EQ(test::ReadFile(Root() + "/a/b/c/registry.ini"),
              "[Software\\U.S. Robotics\\Pilot Desktop\\Core]\nPath=/usr/lib/y\n");
}

TEST_F(RegistryTest, FileLocationFollowsOverrideThenXdgThenHome) {
    struct Row {
        const char* name;
        std::optional<std::string> registryFile, xdg, home;
        std::string expected;
    };
    const Row rows[] = {
        {"override wins", "/r/registry.ini", "/xdg", "/home/u", "/r/registry.ini"},
        {"xdg config home", std::nullopt, "/xdg", "/home/u", "/xdg/sorvane-loader/registry.ini"},
        {"relative xdg is ignored", std::nullopt, "rel", "/home/u",
         "/home/u/.config/sorvane-loader/registry.ini"},
        {"home", std::nullopt, std::nullopt, "/home/u",
         "/home/u/.config/sorvane-loader/registry.ini"},
        // It would be read from the folder the user browses: refused, not replaced.
        {"relative override is refused", "registry.ini", "/xdg", "/home/u", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        env_.Set("SORVANE_REGISTRY_FILE", row.registryFile);
        env_.Set("XDG_CONFIG_HOME", row.xdg);
        env_.Set("HOME", row.home);
        EXPECT_EQ(platform::UserRegistryFile(), row.expected);
    }
    env_.Set("SORVANE_REGISTRY_FILE", "config/registry.ini");
    // With a relative override there is no file to use, so the read gives no value and the write
    // reports failure instead of falling back to XDG_CONFIG_HOME or HOME.
    EXPECT_FALSE(platform::ReadUserRegistryString(kKey, "Path", 260));
    EXPECT_FALSE(platform::WriteUserRegistryString(kKey, "Path", "/usr/lib/x"));
    // Both variables are cleared so that neither can supply the location in the checks below. HOME
    // keeps /home/u from the last row, and the final expectation relies on it.
    env_.Set("SORVANE_REGISTRY_FILE", std::nullopt);
    env_.Set("XDG_CONFIG_HOME", std::nullopt);
    platform::SetUserRegistryFile("/set/by/test.ini");
    EXPECT_EQ(platform::UserRegistryFile(), "/set/by/test.ini");
    platform::SetUserRegistryFile("");
    EXPECT_EQ(platform::UserRegistryFile(), "/home/u/.config/sorvane-loader/registry.ini");
}

}  // namespace
}  // namespace hotsync_test
