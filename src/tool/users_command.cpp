// sorvane-tool users: the Palm users the install library knows, one per line, in its order.
// The same binding the window's Install command uses, so what is listed here is what the
// Choose Palm User dialog offers.
#include <cstdio>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

// Room for one user name with its terminator, as the Choose Palm User dialog has.
constexpr std::int32_t kUserNameCapacity = 180;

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
    std::vector<std::string> users;
    for (int i = 0; i < count; ++i) {
        char buffer[kUserNameCapacity] = "";
        std::int32_t size = kUserNameCapacity;
        if (int code = libs.GetUser(i, buffer, &size); code != 0) {
            return Fail("the install library could not name user " + std::to_string(i + 1) +
                        " of " + std::to_string(count) + " (code " + std::to_string(code) + ")");
        }
        buffer[kUserNameCapacity - 1] = '\0';
        users.push_back(buffer);
    }
    for (const std::string& user : users) std::printf("%s\n", user.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
