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
#include "tool/standard_output.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("hotsync", reason, status);
}

constexpr tool::Option kOptions[] = {
    {.name = "--user",
     .value = "NAME",
     .about = "the Palm user whose queued files are sent, as 'sorvane-tool users' lists it",
     .required = true},
    {"--port", "PORT",
     "pilot-link's port: net:any, net:any:PORT, net:127.0.0.1, a serial device such as "
     "/dev/ttyUSB0, or usb: (without it, $PILOTPORT)"},
    {"--timeout", "SECONDS",
     "how long each step waits for the handheld, 1..3600 (without it, 120)"},
};

// The seconds of a --timeout, from 1 to an hour; nullopt for anything else.
std::optional<int> ReadSeconds(const std::string& text) {
    int seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end || seconds < 1 || seconds > 3600)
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
            return tool::UsageError(kHotSyncSyntax,
                                    "--timeout takes a number of seconds in 1..3600, not '" +
                                        platform::ShowControls(*timeout) + "'");
        }
        setup.limit = std::chrono::seconds(*seconds);
    }
    const std::string* port = args->Value("--port");
    tool::InterruptCatcher interrupts;
    hotsync::HotSyncProgress progress;
    progress.begin = [](int, const std::string& label) {
        std::fprintf(stderr, "%s\n", label.c_str());
        return !tool::InterruptCatcher::Interrupted();
    };
    progress.keepWaiting = [] { return !tool::InterruptCatcher::Interrupted(); };
    const hotsync::HotSyncResult result =
        hotsync::HotSyncNow(*args->Value("--user"), port ? *port : "", setup, progress);
    for (const std::string& file : result.sent)
        std::printf("sent '%s'\n", platform::ShowControls(file).c_str());
    if (result.cancelled) {
        tool::FlushStandardOutput();
        return Fail("interrupted: what was not sent stays queued", kExitInterrupted);
    }
    if (!result.ok) {
        std::string reason = result.reason;
        if (result.unlistedHandheldUser) {
            reason += " (sorvane-tool users --add '" +
                      platform::ShowControls(*result.unlistedHandheldUser) +
                      "' makes a queue user of the handheld's name)";
        }
        tool::FlushStandardOutput();
        return Fail(reason);
    }
    return kExitOk;
}
