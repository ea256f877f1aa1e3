// sorvane-tool users [--add NAME]: the Palm users the install library knows, one per line, in
// its order; or a new Palm user named as the handheld, made by that library. The same binding
// the window's Install command uses, so what is listed here is what the Choose Palm User dialog
// offers, and --add does what its New User button does.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "hotsync/install_libs.h"
#include "hotsync/palm_users.h"
#include "hotsync/queue_book.h"
#include "platform/text.h"
#include "plugins/instaide_paths.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("users", reason, status);
}

constexpr tool::Option kOptions[] = {
    {.name = "--add",
     .value = "NAME",
     .about = "make the Palm user NAME, which should be the handheld's HotSync name exactly",
     // The install library says what a user's name must be.
     .mayBeEmpty = true},
};

// Whether the install library bound cannot serve, with *status set: the binding has said why it
// found no folder (a line on standard error), which is not said twice.
bool Unusable(CInstallLibs& libs, int* status) {
    if (libs.Folder().empty()) {
        *status = kExitFailed;
        return true;
    }
    if (int code = libs.BindResult(); code != hotsync::kBindOk &&
                                      code != hotsync::kBindNoInstallFile &&
                                      code != hotsync::kBindNoRemoveInstallFile) {
        *status = Fail("cannot use the install library " + libs.Folder() +
                       "/libInstAide.so (code " + std::to_string(code) + ")");
        return true;
    }
    return false;
}

// A Palm user named as the handheld's HotSync name (which palm-sync wants its queue folder to
// carry), made by the install library loaded.
int AddUser(const std::string& name) {
    CInstallLibs libs;
    int status = kExitOk;
    if (Unusable(libs, &status))
        return status;
    if (!libs.CanAddUser()) {
        return Fail("cannot make a Palm user: the install library " + libs.Folder() +
                    "/libInstAide.so has no function " + kPltAddUser);
    }
    if (int code = libs.AddUser(name.c_str()); code != kInstallOk) {
        // The library's reason names the user.
        return Fail("cannot make the Palm user: " + hotsync::InstallFailureReason(libs, code));
    }
    // Where our library keeps the new user's queue, when that is where it is.
    const std::string queue = instaide::QueueFolder(instaide::DataFolder(), name);
    if (instaide::IsFolder(queue)) {
        std::printf("made the Palm user %s: its queue is %s\n", platform::Quoted(name).c_str(),
                    platform::ShowControls(queue).c_str());
    } else {
        std::printf("made the Palm user %s\n", platform::Quoted(name).c_str());
    }
    return kExitOk;
}

}  // namespace

const tool::Syntax kUsersSyntax = {
    "users",
    "[--add NAME]",
    "list the Palm users the install library knows, or make one named as the handheld",
    kOptions,
    {}};

int RunUsersCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kUsersSyntax, argc, argv, &status);
    if (!args)
        return status;
    if (const std::string* name = args->Value("--add"))
        return AddUser(*name);
    CInstallLibs libs;
    if (Unusable(libs, &status))
        return status;
    int count = libs.GetUserCount();
    if (count < 0)
        return Fail("the install library could not list the users: " +
                    hotsync::InstallFailureReason(libs, count));
    // A user the library cannot name within the dialog's buffer (a folder name too long) is
    // left out, as the Choose Palm User dialog leaves it out, rather than failing the list.
    const std::vector<std::string> users = hotsync::ListPalmUsers(libs);
    for (const std::string& user : users) std::printf("%s\n", platform::ShowControls(user).c_str());
    return kExitOk;
}
