// sorvane-tool users [--add NAME]: the Palm users the install library knows, one per line, in
// its order; or a new queue user named as the handheld. The same binding the window's Install
// command uses, so what is listed here is what the Choose Palm User dialog offers.
#include <cstdio>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "hotsync/install_libs.h"
#include "hotsync/palm_users.h"
#include "hotsync/queue_book.h"
#include "instaide_paths.h"
#include "last_failure.h"
#include "platform/text.h"
#include "queue_install.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

constexpr const char* kUsage = "usage: sorvane-tool users [--add NAME]";

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("users", reason, status);
}

// A queue user of our own library, named as the handheld's HotSync name (which palm-sync
// wants its folder to carry).
int AddUser(const std::string& name) {
    instaide::ClearFailure();
    if (instaide::MakeQueueUser(name) != kInstallOk) {
        return Fail("cannot make the Palm user '" + platform::ShowControls(name) +
                    "': " + platform::ShowControls(instaide::LastFailure()));
    }
    std::printf(
        "made the Palm user '%s': its queue is %s\n", platform::ShowControls(name).c_str(),
        platform::ShowControls(instaide::QueueFolder(instaide::DataFolder(), name)).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int RunUsersCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    if (argc == 3 && std::string(argv[1]) == "--add")
        return AddUser(argv[2]);
    if (argc > 1)
        return Fail(kUsage, kExitUsage);
    CInstallLibs libs;
    // With no folder the binding has already said so (as a line on standard error); binding
    // again would only say it twice.
    if (libs.Folder().empty())
        return kExitFailed;
    if (int code = libs.BindResult();
        code != kBindOk && code != kBindNoInstallFile && code != kBindNoRemoveInstallFile) {
        return Fail("cannot use the install library " + libs.Folder() + "/libInstAide.so (code " +
                    std::to_string(code) + ")");
    }
    int count = libs.GetUserCount();
    if (count < 0)
        return Fail("the install library could not list the users: " +
                    InstallFailureReason(libs, count));
    // A user the library cannot name within the dialog's buffer (a folder name too long) is
    // left out, as the Choose Palm User dialog leaves it out, rather than failing the list.
    const std::vector<std::string> users = ListPalmUsers(libs);
    for (const std::string& user : users) std::printf("%s\n", platform::ShowControls(user).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
