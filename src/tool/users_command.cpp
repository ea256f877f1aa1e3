// sorvane-tool users: the Palm users the install library knows, one per line, in its order.
// The same binding the window's Install command uses, so what is listed here is what the
// Choose Palm User dialog offers.
#include <cstdio>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "hotsync/palm_users.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("users", reason, status);
}

}  // namespace

int RunUsersCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    (void)argv;
    if (argc > 1)
        return Fail("takes no arguments", kExitUsage);
    CInstallLibs libs;
    // With no folder the binding has already said so (as a line on standard error); binding
    // again would only say it twice.
    if (libs.Folder().empty())
        return kExitFailed;
    if (int code = libs.Bind();
        code != kBindOk && code != kBindNoInstallFile && code != kBindNoRemoveInstallFile) {
        return Fail("cannot use the install library " + libs.Folder() + "/libInstAide.so (code " +
                    std::to_string(code) + ")");
    }
    int count = libs.GetUserCount();
    if (count < 0) {
        return Fail("the install library could not list the users (code " + std::to_string(count) +
                    ")");
    }
    // A user the library cannot name within the dialog's buffer (a folder name too long) is
    // left out, as the Choose Palm User dialog leaves it out, rather than failing the list.
    const std::vector<std::string> users = ListPalmUsers(libs);
    for (const std::string& user : users) std::printf("%s\n", user.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
