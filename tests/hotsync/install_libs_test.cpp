// CInstallLibs against stand-in libraries: each missing function gives its code, the wrappers
// then answer with theirs, and the library folder is found from the registry value or from
// libCondMgr.so.
#include "hotsync/install_libs.h"

#include <sys/stat.h>

#include "hotsync/library_names.h"
#include "hotsync_fixture.h"

namespace hotsync_test {
namespace {

constexpr int kUnboundCount = -4, kUnboundGet = -3, kUnboundInstall = -5, kUnboundRemove = -7;

struct BindRow {
    const char* name;
    const char* fakeFolder;  // under the fakes folder; "" for a folder without libInstAide.so
    int bindCode;
    int userCount;  // GetUserCount afterwards
    int getUser;    // GetUser(0, ...) afterwards
    int install;    // InstallFile afterwards
    int remove;     // RemoveInstallFile afterwards
};

void PrintTo(const BindRow& row, std::ostream* os) {
    *os << row.name;
}

class BindTest : public HotSyncTest, public ::testing::WithParamInterface<BindRow> {};

// Stops at the first missing function, so every function after it stays unbound too.
const BindRow kBindRows[] = {
    {"all_four", "full", 0, 2, 0, 0, 0},
    {"no_library", "", -2, kUnboundCount, kUnboundGet, kUnboundInstall, kUnboundRemove},
    {"no_get_user", "no_get_user", -3, kUnboundCount, kUnboundGet, kUnboundInstall, kUnboundRemove},
    {"no_get_user_count", "no_get_user_count", -4, kUnboundCount, 0, kUnboundInstall,
     kUnboundRemove},
    {"no_install_file", "no_install_file", -5, 2, 0, kUnboundInstall, kUnboundRemove},
    {"no_remove_install_file", "no_remove_install_file", -7, 2, 0, 0, kUnboundRemove},
};

TEST_P(BindTest, CodeAndWhatTheWrappersAnswer) {
    const BindRow& row = GetParam();
    std::string folder = *row.fakeFolder ? kFakes + "/" + row.fakeFolder : Root();
    SetRegistryPath(folder);

    CInstallLibs libs;
    EXPECT_EQ(libs.Folder(), folder);
    EXPECT_EQ(libs.Bind(), row.bindCode);
    EXPECT_EQ(libs.GetUserCount(), row.userCount);
    char buffer[180] = "unchanged";
    std::int32_t size = sizeof buffer;
    EXPECT_EQ(libs.GetUser(0, buffer, &size), row.getUser);
    if (row.getUser == 0) {
        EXPECT_STREQ(buffer, "Alice");
    }
    std::string file = MakeFile("song.pdb", "x");
    EXPECT_EQ(libs.InstallFile("Alice", file.c_str()), row.install);
    EXPECT_EQ(libs.RemoveInstallFile("Alice", file.c_str()), row.remove);
    // Only a missing folder is the user's to hear about.
    EXPECT_TRUE(host_.boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Fakes, BindTest, ::testing::ValuesIn(kBindRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotSyncTest, NoFolderShowsTheMessageOnceForEachBindAndLeavesAllUnbound) {
    CInstallLibs libs;  // no registry value, no libCondMgr.so
    ASSERT_EQ(host_.boxes_.size(), 1u);
    EXPECT_EQ(host_.boxes_[0].text, "Could not find path to Install DLLs");
    EXPECT_EQ(host_.boxes_[0].caption, "Install Error");
    EXPECT_EQ(host_.owners_[0], nullptr);
    EXPECT_EQ(libs.Folder(), "");
    EXPECT_EQ(libs.GetUserCount(), kUnboundCount);
    char buffer[180];
    std::int32_t size = sizeof buffer;
    EXPECT_EQ(libs.GetUser(0, buffer, &size), kUnboundGet);
    EXPECT_EQ(libs.InstallFile("u", "/p"), kUnboundInstall);
    EXPECT_EQ(libs.RemoveInstallFile("u", "/p"), kUnboundRemove);

    EXPECT_EQ(libs.Bind(), -1);
    EXPECT_EQ(host_.boxes_.size(), 2u);
}

TEST_F(HotSyncTest, BindAgainAfterSuccessKeepsTheBinding) {
    SetRegistryPath(kFakes + "/full");
    CInstallLibs libs;
    SetRegistryPath(Root());  // a later change is not looked at once bound
    EXPECT_EQ(libs.Bind(), 0);
    EXPECT_EQ(libs.GetUserCount(), 2);
}

TEST_F(HotSyncTest, RegistryValueWinsOverCondMgr) {
    env_.Set("SORVANE_CONDMGR", kPluginDir + "/libCondMgr.so");
    SetRegistryPath(kFakes + "/full");
    CInstallLibs libs;
    EXPECT_EQ(libs.Folder(), kFakes + "/full");
}

TEST_F(HotSyncTest, OurCondMgrNamesTheFolderOfOurInstAide) {
    env_.Set("SORVANE_CONDMGR", kPluginDir + "/libCondMgr.so");
    CInstallLibs libs;
    EXPECT_EQ(libs.Bind(), 0);
    EXPECT_EQ(std::filesystem::canonical(libs.Folder()), std::filesystem::canonical(kPluginDir));
    EXPECT_TRUE(host_.boxes_.empty());
}

TEST_F(HotSyncTest, WithoutOverrideTheBuildTreeCondMgrIsFound) {
    env_.Set("SORVANE_CONDMGR", std::nullopt);
    std::vector<std::string> candidates = hotsync::CondMgrCandidates();
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.back(), "libCondMgr.so");  // the system loader's search comes last
    CInstallLibs libs;
    EXPECT_EQ(libs.Bind(), 0);
    EXPECT_EQ(std::filesystem::canonical(libs.Folder()), std::filesystem::canonical(kPluginDir));
}

TEST_F(HotSyncTest, OverrideIsTheOnlyCondMgrCandidate) {
    env_.Set("SORVANE_CONDMGR", "/somewhere/libCondMgr.so");
    EXPECT_EQ(hotsync::CondMgrCandidates(), std::vector<std::string>{"/somewhere/libCondMgr.so"});
    // Relative to the folder being browsed: no candidate at all, not the browsed folder's file.
    env_.Set("SORVANE_CONDMGR", "lib/libCondMgr.so");
    EXPECT_EQ(hotsync::CondMgrCandidates(), std::vector<std::string>{});
}

// A copy of a fake library in a folder of the given mode, and the copy's path.
std::string CopyLibraryInto(const std::string& folder, mode_t mode, const std::string& from) {
    std::filesystem::create_directories(folder);
    std::string to = folder + "/" + std::filesystem::path(from).filename().string();
    std::filesystem::copy_file(from, to);
    ::chmod(folder.c_str(), mode);  // whatever the umask
    return to;
}

TEST_F(HotSyncTest, LibraryInAFolderOthersCanWriteIsNotLoaded) {
    const std::string open = Root() + "/open";
    CopyLibraryInto(open, 0777, kFakes + "/full/libInstAide.so");
    SetRegistryPath(open);
    CInstallLibs libs;
    EXPECT_EQ(libs.Bind(), -2);
    EXPECT_EQ(libs.GetUserCount(), kUnboundCount);
    ASSERT_GE(host_.boxes_.size(), 1u);
    EXPECT_EQ(host_.boxes_[0].text, "The install library '" + open +
                                        "/libInstAide.so' was not loaded: its folder " + open +
                                        " can be changed by other users.");
    EXPECT_EQ(host_.boxes_[0].caption, "Install Error");

    // The same file in a folder only its owner writes is loaded.
    ::chmod(open.c_str(), 0755);
    host_.boxes_.clear();
    CInstallLibs trusted;
    EXPECT_EQ(trusted.Bind(), 0);
    EXPECT_TRUE(host_.boxes_.empty());
}

TEST_F(HotSyncTest, CondMgrThatOthersCanChangeIsNotLoaded) {
    const std::string open = Root() + "/open";
    const std::string condMgr = CopyLibraryInto(open, 0755, kPluginDir + "/libCondMgr.so");
    ::chmod(condMgr.c_str(), 0666);
    env_.Set("SORVANE_CONDMGR", condMgr);
    CInstallLibs libs;
    EXPECT_EQ(libs.Folder(), "");
    ASSERT_EQ(host_.boxes_.size(), 2u);
    EXPECT_EQ(host_.boxes_[0].text,
              "The install library '" + condMgr +
                  "' was not loaded: the file can be changed by other users.");
    EXPECT_EQ(host_.boxes_[1].text, "Could not find path to Install DLLs");
}

// What libCondMgr.so reports, and the folder the binding takes from it.
struct ExecPathRow {
    const char* name;
    const char* condMgrFolder;  // under the fakes folder
    std::optional<std::string> text;
    const char* result;
    std::string expectedFolder;
};

void PrintTo(const ExecPathRow& row, std::ostream* os) {
    *os << row.name;
}

class ExecPathTest : public HotSyncTest, public ::testing::WithParamInterface<ExecPathRow> {};

const ExecPathRow kExecPathRows[] = {
    {"exe_is_cut_at_last_slash", "condmgr", "/opt/palm/sync/sync.exe", "0", "/opt/palm/sync"},
    {"exe_at_root", "condmgr", "/sync.exe", "0", "/"},
    {"exe_anywhere_in_the_text", "condmgr", "/opt/a.exe.d/tool", "0", "/opt/a.exe.d"},
    {"folder_without_exe_is_kept", "condmgr", "/opt/palm", "0", "/opt/palm"},
    {"upper_case_exe_is_not_cut", "condmgr", "/opt/palm/SYNC.EXE", "0", "/opt/palm/SYNC.EXE"},
    {"bare_file_name_names_no_folder", "condmgr", "sync.exe", "0", ""},
    {"relative_folder_is_refused", "condmgr", "palm/lib", "0", ""},
    {"nonzero_result", "condmgr", "/opt/palm/sync.exe", "3", ""},
    {"text_not_terminated_in_the_buffer", "condmgr", "/" + std::string(400, 'a'), "0", ""},
    {"function_missing", "condmgr_no_function", "/opt/palm", "0", ""},
};

TEST_P(ExecPathTest, FolderFromCondMgr) {
    const ExecPathRow& row = GetParam();
    env_.Set("SORVANE_CONDMGR", kFakes + "/" + row.condMgrFolder + "/libCondMgr.so");
    env_.Set("SORVANE_FAKE_EXEC_PATH", row.text);
    env_.Set("SORVANE_FAKE_EXEC_RESULT", std::string(row.result));
    CInstallLibs libs;
    EXPECT_EQ(libs.Folder(), row.expectedFolder);
    // A folder is found, or the user hears why nothing is installed.
    EXPECT_EQ(host_.boxes_.size(), row.expectedFolder.empty() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Fakes, ExecPathTest, ::testing::ValuesIn(kExecPathRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotSyncTest, RelativeRegistryFolderFallsBackToCondMgr) {
    SetRegistryPath("lib");
    env_.Set("SORVANE_CONDMGR", kFakes + "/condmgr/libCondMgr.so");
    env_.Set("SORVANE_FAKE_EXEC_PATH", "/opt/palm/sync.exe");
    CInstallLibs libs;
    EXPECT_EQ(libs.Folder(), "/opt/palm");
}

}  // namespace
}  // namespace hotsync_test
