// sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]: sends the user's queued
// files to a connected handheld at once, through pilot-link (see hotsync/hotsync_now.h).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hotsync/hotsync_now.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

constexpr const char* kUsage =
    "usage: sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]";

// pilot-link runs in a process group of its own, so Ctrl-C reaches only us: it is passed on by
// ending the wait, which stops pilot-link.
volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

// Catches SIGINT and SIGTERM for as long as it lives.
class InterruptCatcher {
  public:
    InterruptCatcher() {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        g_interrupted = 0;
        ::sigaction(SIGINT, &action, &int_);
        ::sigaction(SIGTERM, &action, &term_);
    }
    ~InterruptCatcher() {
        ::sigaction(SIGINT, &int_, nullptr);
        ::sigaction(SIGTERM, &term_, nullptr);
    }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  private:
    struct sigaction int_ {};
    struct sigaction term_ {};
};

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
    HotSyncSetup setup = HotSyncSetup::FromEnvironment();
    if (args.seconds > 0)
        setup.limit = std::chrono::seconds(args.seconds);
    InterruptCatcher interrupts;
    HotSyncProgress progress;
    progress.begin = [](int, const std::string& label) {
        std::fprintf(stderr, "%s\n", label.c_str());
        return !g_interrupted;
    };
    progress.keepWaiting = [] { return !g_interrupted; };
    const HotSyncResult result = HotSyncNow(args.user, args.port, setup, progress);
    if (!result.ok)
        return Fail(result.reason);
    for (const std::string& file : result.sent) std::printf("sent '%s'\n", file.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
