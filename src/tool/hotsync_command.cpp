// sorvane-tool hotsync --user NAME [--port PORT] [--timeout SECONDS]: sends the user's queued
// files to a connected handheld at once, through pilot-link (see hotsync/hotsync_now.h).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "hotsync/hotsync_now.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/interrupt_catcher.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("hotsync", reason, status);
}

// The limits of --timeout, in seconds.
constexpr int kFewestSeconds = 1;
constexpr int kMostSeconds = 3600;

std::string TimeoutRange() {
    return std::to_string(kFewestSeconds) + ".." + std::to_string(kMostSeconds);
}

// Built at run time from other strings, so it must stay above kOptions, which uses it: objects of
// one source file are initialized in the order they are defined.
const std::string kTimeoutAbout = "how long each step waits for the handheld, " + TimeoutRange() +
                                  " (without it, " + std::to_string(hotsync::kHotSyncTimeLimit.count()) +
                                  ")";

const tool::Option kOptions[] = {
    {.name = "--user",
     .value = "NAME",
     .about = "the Palm user whose queued files are sent, as 'sorvane-tool users' lists it",
     .required = true},
    {"--port", "PORT",
     "pilot-link's port: net:any, net:any:PORT, net:127.0.0.1, a serial device such as "
     "/dev/ttyUSB0, or usb: (without it, $PILOTPORT)"},
    {"--timeout", "SECONDS", kTimeoutAbout},
};

// The seconds of a --timeout within its limits; nullopt for anything else.
std::optional<int> ReadSeconds(const std::string& text) {
    int seconds = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no leading space and takes no '+', and stop must reach the end, so "", "
    // 30" and "30s" all give nullopt. "99999999999" sets error because it overflows an int; "0"
    // and "3601" parse but fall outside the limits.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end || seconds < kFewestSeconds || seconds > kMostSeconds)
        return std::nullopt;
    return seconds;
}

}  // namespace

const tool::Syntax kHotSyncSyntax = {
    "hotsync",
    "--user NAME [--port PORT] [--timeout SECONDS]",
    "send a Palm user's queued files to a connected handheld now, through pilot-link",
    kOptions,
    {}};

int RunHotSyncCommand(int argc, char** argv) {
    // Declared before the other locals so that it is destroyed after them, and a Fail on any
    // return below still finds it open.
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> args =
        tool::ReadArguments(kHotSyncSyntax, argc, argv, &status);
    if (!args)
        return status;
    hotsync::HotSyncSetup setup = hotsync::HotSyncSetup::FromEnvironment();
    setup.portAdvice = "give --port or set PILOTPORT";
    if (const std::string* timeout = args->Value("--timeout")) {
        const std::optional<int> seconds = ReadSeconds(*timeout);
        if (!seconds) {
            return tool::UsageError(kHotSyncSyntax, "--timeout takes a number of seconds in " +
                                                        TimeoutRange() + ", not " +
                                                        platform::Quoted(*timeout));
        }
        // Replaces the limit FromEnvironment left in setup; without --timeout that one stays.
        setup.limit = std::chrono::seconds(*seconds);
    }
    const std::string* port = args->Value("--port");
    if (port) {
        // Checked before the sync starts, so a bad port ends as a usage error. Without --port,
        // HotSyncNow gets an empty string.
        if (const std::optional<std::string> problem = hotsync::HotSyncPortProblem(*port))
            return tool::UsageError(kHotSyncSyntax, "--port: " + *problem);
    }
    // Must live until HotSyncNow returns: both callbacks below read the flag its handlers set, and
    // its constructor clears that flag.
    tool::InterruptCatcher interrupts;
    hotsync::HotSyncProgress progress;
    // The label goes to standard error, which leaves standard output to the "sent" lines. The
    // answer is false once Ctrl-C or SIGTERM has come.
    progress.begin = [](int, const std::string& label) {
        std::fprintf(stderr, "%s\n", label.c_str());
        return !tool::InterruptCatcher::Interrupted();
    };
    progress.keepWaiting = [] { return !tool::InterruptCatcher::Interrupted(); };
    const hotsync::HotSyncResult result =
        hotsync::HotSyncNow(*args->Value("--user"), port ? *port : "", setup, progress);
    // Printed before the outcome is looked at, so a run that was interrupted or failed midway
    // still lists the files that did go.
    for (const std::string& file : result.sent)
        std::printf("sent %s\n", platform::Quoted(file).c_str());
    // Tested before ok, so that an interrupted run ends with kExitInterrupted and not with the
    // general failure status.
    if (result.cancelled) {
        return Fail("interrupted: what was not sent stays queued", kExitInterrupted);
    }
    if (!result.ok) {
        std::string reason = result.reason;
        if (result.unlistedHandheldUser) {
            reason += " (sorvane-tool users --add " +
                      platform::Quoted(*result.unlistedHandheldUser) +
                      " makes a queue user of the handheld's name)";
        }
        // Only gathered here: errorLine prints it on return, after flushing the "sent" lines.
        return Fail(reason);
    }
    return kExitOk;
}
