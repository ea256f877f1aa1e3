#include "hotsync/hotsync_now.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

#include "hotsync/palm_users.h"
#include "hotsync/pilot_link_output.h"
#include "hotsync/queue_book.h"
#include "platform/child_process.h"
#include "platform/text.h"
#include "plugins/instaide_paths.h"
#include "plugins/last_failure.h"
#include "plugins/queue_install.h"
#include "plugins/targets.h"
#include "plugins/text_bytes.h"

namespace hotsync {

namespace {

constexpr const char* kNoPortReason = "Unable to determine port to bind";
constexpr const char* kBareUsbPort = "usb:";
constexpr const char* kNoUsbAdvice =
    "this pilot-link has no USB support: try /dev/ttyUSB0 or net:any";

// Rounds up, so a limit is never shown shorter than it is: 1500 ms gives (1500 + 999) / 1000 = 2
// seconds, and 1 ms gives "1 second".
std::string Seconds(std::chrono::milliseconds limit) {
    const long long seconds = (limit.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// 1 to 65535: a TCP port that can be listened on by its number.
bool IsPortNumber(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long number = std::stol(text);
    return number >= 1 && number <= 65535;
}

std::vector<std::string> PortArguments(const std::string& program, const std::string& port) {
    std::vector<std::string> argv{program};
    if (!port.empty()) {
        argv.push_back("-p");
        argv.push_back(port);
    }
    return argv;
}

// The target listed under `user`, found as the Choose Palm User dialog finds a name.
std::optional<instaide::Target> FindListedTarget(const std::string& user,
                                                 const std::vector<instaide::Target>& targets) {
    std::vector<std::string> labels;
    labels.reserve(targets.size());
    for (const instaide::Target& target : targets) labels.push_back(target.label);
    const std::optional<std::size_t> found = FindPalmUser(labels, user);
    return found ? std::optional(targets[*found]) : std::nullopt;
}

// pilot-link's own reason, with what the user can do about it where that is clear.
std::string WithAdvice(const std::string& reason, const std::string& port,
                       const HotSyncSetup& setup) {
    if (reason == kNoPortReason)
        return reason + " (" + setup.portAdvice + ")";
    if (port == kBareUsbPort && reason == std::string("Unable to bind to port: ") + kBareUsbPort)
        return reason + " (" + kNoUsbAdvice + ")";
    return reason;
}

// Why a run did not go well, or "" when it exited with 0 and printed no error.
std::string RunProblem(const platform::ProgramRun& run, const PilotLinkOutput& said,
                       const std::string& program, const std::string& port,
                       const HotSyncSetup& setup) {
    switch (run.end) {
        case platform::ProgramRun::End::Exited:
            if (run.exitCode == 0 && !said.SawError())
                return {};
            if (said.Reason().empty())
                return program + " ended with status " + std::to_string(run.exitCode);
            return program + ": " + platform::ShowControls(WithAdvice(said.Reason(), port, setup));
        case platform::ProgramRun::End::Signalled:
            return program + " was stopped by a signal";
        case platform::ProgramRun::End::TimedOut:
            return "no handheld answered " + program + " within " + Seconds(setup.limit);
        case platform::ProgramRun::End::Cancelled:
            return "cancelled";
        case platform::ProgramRun::End::NotStarted:
            break;
    }
    return program + " could not be started";
}

// Runs one pilot-link program, reading all it prints.
platform::ProgramRun RunPilotLink(const std::vector<std::string>& argv, PilotLinkOutput* said,
                                  const HotSyncSetup& setup, const HotSyncProgress& progress) {
    platform::ProgramRun run = platform::RunToEnd(
        argv, setup.limit, progress.keepWaiting,
        [&](platform::OutputStream stream, std::string_view bytes) { said->Take(stream, bytes); });
    said->Finish();
    return run;
}

std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// "the 2 files", "the file", "1 of the 2 files".
std::string Taken(std::size_t taken, std::size_t sent) {
    if (taken < sent)
        return std::to_string(taken) + " of the " + Files(sent);
    return sent == 1 ? "the file" : "the " + Files(sent);
}

// Takes the files the handheld took out of the queue, in one change of it (for J-Pilot, one new
// list); while the queue is busy (J-Pilot syncing, an install under way), for as long as a run
// may take. "" when they are out, else why they stay queued.
std::string Unqueue(const instaide::Target& target, const std::vector<std::string>& taken,
                    const HotSyncSetup& setup, const HotSyncProgress& progress) {
    if (taken.empty())
        return {};
    QueueWait wait;
    wait.keepWaiting = progress.keepWaiting;
    wait.limit = setup.limit;
    const BusyRetry out = RetryWhileBusy(
        [&] {
            instaide::ClearFailure();
            return instaide::UnqueueCopies(target, taken);
        },
        wait);
    if (out.Done())
        return {};
    return out.EndedByWait() ? out.WaitReason(wait)
                             : platform::ShowControls(instaide::LastFailure());
}

}  // namespace

// A port is one argument of pilot-link. pilot-link listens on the
// address after "net:": any address ("", "any", or "any:PORT", the only form that takes a
// port), or one of this machine's own given as an IPv4 literal or "localhost" (then always on
// its port 14238: "net:127.0.0.1:14238" would be taken as one host name, and fail).
std::optional<std::string> HotSyncPortProblem(const std::string& port) {
    if (port.empty())
        return std::nullopt;
    if (port[0] == '-' || platform::HasControlCharacter(port))
        return platform::Quoted(port) + " is not a port";
    if (port.rfind("net:", 0) != 0)
        return std::nullopt;
    const std::string address = port.substr(4);
    if (address.empty() || address == "any")
        return std::nullopt;
    if (address.rfind("any:", 0) == 0) {
        if (IsPortNumber(address.substr(4)))
            return std::nullopt;
        return platform::Quoted(port) + " names no port number: use net:any:PORT, as net:any:14238";
    }
    in_addr ip{};
    if (address == "localhost" || ::inet_pton(AF_INET, address.c_str(), &ip) == 1)
        return std::nullopt;
    if (address.find(':') != std::string::npos) {
        return "pilot-link takes a port only after \"any\": use net:any:PORT, or " +
               platform::Quoted("net:" + address.substr(0, address.find(':'))) +
               " for its usual port 14238";
    }
    return "pilot-link cannot listen on " + platform::Quoted(port) +
           ": use net:any, net:any:PORT, or an address of this machine (net:127.0.0.1)";
}

HotSyncSetup HotSyncSetup::FromEnvironment() {
    HotSyncSetup setup;
    // getenv gives null when PATH is unset, and a std::string must not be assigned from null; the
    // path then stays empty.
    if (const char* path = std::getenv("PATH"))
        setup.path = path;
    return setup;
}

bool CanHotSyncNow(const HotSyncSetup& setup) {
    return !platform::FindProgram(kPilotXfer, setup.path).empty();
}

HotSyncResult HotSyncNow(const std::string& user, const std::string& port,
                         const HotSyncSetup& setup, const HotSyncProgress& progress) {
    HotSyncResult result;
    auto fail = [&](std::string reason) {
        result.reason = std::move(reason);
        return result;
    };
    auto cancelled = [&] {
        result.cancelled = true;
        return fail("cancelled");
    };
    if (std::optional<std::string> problem = HotSyncPortProblem(port))
        return fail(*problem);
    const std::string xfer = platform::FindProgram(kPilotXfer, setup.path);
    const std::string installUser = platform::FindProgram(kPilotInstallUser, setup.path);
    if (xfer.empty() || installUser.empty()) {
        return fail(std::string(xfer.empty() ? kPilotXfer : kPilotInstallUser) +
                    " was not found on PATH: install pilot-link");
    }
    std::vector<instaide::Target> targets;
    instaide::ListTargets(&targets);
    std::optional<instaide::Target> target = FindListedTarget(user, targets);
    if (!target)
        return fail("no Palm user " + platform::Quoted(user));
    if (target->kind == instaide::TargetKind::Pose)
        return fail(platform::Quoted(target->label) +
                    " is an emulator's folder: start POSE to load it");
    const std::vector<std::string> files = instaide::QueuedFiles(*target);
    if (files.empty())
        return fail("nothing is queued for " + platform::Quoted(target->label));

    // The handheld's user first: files meant for one handheld must not land on another.
    if (progress.begin && !progress.begin(0, "Press HotSync on the handheld: checking its user"))
        return cancelled();
    std::vector<std::string> ask = PortArguments(installUser, port);
    ask.push_back("-l");
    PilotLinkOutput asked;
    const platform::ProgramRun askRun = RunPilotLink(ask, &asked, setup, progress);
    if (std::string problem = RunProblem(askRun, asked, kPilotInstallUser, port, setup);
        !problem.empty()) {
        return askRun.end == platform::ProgramRun::End::Cancelled ? cancelled() : fail(problem);
    }
    std::optional<std::string> deviceUser = asked.PalmUser();
    if (!deviceUser)
        return fail("pilot-install-user did not name the handheld's user");
    // The handheld reports its user in its own character set, as J-Pilot writes it down.
    if (!instaide::IsUtf8(*deviceUser))
        deviceUser = instaide::Windows1252ToUtf8(*deviceUser);
    // A J-Pilot home that names no user takes any handheld, as J-Pilot itself does.
    if (!target->name.empty() && *deviceUser != target->name) {
        const bool listed = std::any_of(targets.begin(), targets.end(),
                                        [&](const auto& t) { return t.name == *deviceUser; });
        if (!listed && !deviceUser->empty())
            result.unlistedHandheldUser = *deviceUser;
        return fail("the handheld's user is " + platform::Quoted(*deviceUser) + ", not " +
                    platform::Quoted(target->name));
    }

    if (progress.begin &&
        !progress.begin(1, "Press HotSync on the handheld again: sending " + Files(files.size()))) {
        return cancelled();
    }
    std::vector<std::string> send = PortArguments(xfer, port);
    send.push_back("-i");
    send.insert(send.end(), files.begin(), files.end());
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::string& file : files) names.push_back(instaide::BaseName(file));
    PilotLinkOutput sent(names);
    const platform::ProgramRun sendRun = RunPilotLink(send, &sent, setup, progress);
    const std::string problem = RunProblem(sendRun, sent, kPilotXfer, port, setup);
    // A run that went well took every file. Otherwise only what pilot-xfer says went over
    // leaves the queue; the rest is sent again next time.
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (problem.empty() || sent.Taken()[i])
            taken.push_back(files[i]);
    }
    if (std::string kept = Unqueue(*target, taken, setup, progress); !kept.empty()) {
        std::string reason = "the handheld took " + Taken(taken.size(), files.size()) + ", but " +
                             (taken.size() == 1 ? "it stays" : "they stay") +
                             " queued and would be sent again: " + kept;
        return fail(problem.empty() ? reason : reason + "; " + problem);
    }
    result.sent = taken;
    if (!problem.empty()) {
        if (sendRun.end == platform::ProgramRun::End::Cancelled)
            return cancelled();
        const std::size_t kept = files.size() - result.sent.size();
        if (result.sent.empty()) {
            return fail(kept == 1
                            ? "nothing was sent, the file stays queued: " + problem
                            : "nothing was sent, the " + Files(kept) + " stay queued: " + problem);
        }
        return fail(std::to_string(kept) + " of the " + Files(files.size()) +
                    (kept == 1 ? " stays" : " stay") + " queued: " + problem);
    }
    result.ok = true;
    return result;
}

}  // namespace hotsync
