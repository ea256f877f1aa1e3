// sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]: sends the user's queued
// files to a connected handheld at once, through pilot-link (see hotsync/hotsync_now.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hotsync/hotsync_now.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/interrupt_catcher.h"

namespace {

constexpr const char* kUsage =
    "usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]";

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("hotsync", reason, status);
}

struct Arguments {
    std::string user, port;
    long seconds = 0;  // 0: the usual limit
};

bool ParseArguments(int argc, char** argv, Arguments* out) {
    bool haveUser = false, havePort = false, haveTimeout = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--user" && hasValue && !haveUser) {
            out->user = argv[++i];
            haveUser = true;
        } else if (arg == "--port" && hasValue && !havePort) {
            out->port = argv[++i];
            havePort = true;
        } else if (arg == "--timeout" && hasValue && !haveTimeout) {
            char* end = nullptr;
            out->seconds = std::strtol(argv[++i], &end, 10);
            if (!end || *end || out->seconds < 1 || out->seconds > 3600)
                return false;
            haveTimeout = true;
        } else {
            return false;
        }
    }
    return haveUser && !out->user.empty() && (!havePort || !out->port.empty());
}

}  // namespace

int RunHotSyncCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    Arguments args;
    if (!ParseArguments(argc, argv, &args))
        return Fail(kUsage, kExitUsage);
    hotsync::HotSyncSetup setup = hotsync::HotSyncSetup::FromEnvironment();
    setup.portAdvice = "give --port or set PILOTPORT";
    if (args.seconds > 0)
        setup.limit = std::chrono::seconds(args.seconds);
    tool::InterruptCatcher interrupts;
    hotsync::HotSyncProgress progress;
    progress.begin = [](int, const std::string& label) {
        std::fprintf(stderr, "%s\n", label.c_str());
        return !tool::InterruptCatcher::Interrupted();
    };
    progress.keepWaiting = [] { return !tool::InterruptCatcher::Interrupted(); };
    const hotsync::HotSyncResult result =
        hotsync::HotSyncNow(args.user, args.port, setup, progress);
    for (const std::string& file : result.sent)
        std::printf("sent '%s'\n", platform::ShowControls(file).c_str());
    if (result.cancelled) {
        std::fflush(stdout);
        return Fail("interrupted: what was not sent stays queued", kExitInterrupted);
    }
    if (!result.ok) {
        std::string reason = result.reason;
        if (result.unlistedHandheldUser) {
            reason += " (sorvane-tool users --add '" +
                      platform::ShowControls(*result.unlistedHandheldUser) +
                      "' makes a queue user of the handheld's name)";
        }
        std::fflush(stdout);
        return Fail(reason);
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
