/*
 * Runs pilot-link's two programs in turn to move a user's queued files onto a handheld. HotSyncNow
 * first settles what needs no handheld: the programs, the port, the user and the queue. It then
 * asks the handheld for its user name and sends only when that equals the target's name. Small
 * helpers build the argument lists, split the output into lines and word the way a run ended.
 * Files leave the queue only after the sending run has shown neither an error line nor a bad
 * ending.
 */
#include "hotsync/hotsync_now.h"

#include <cstdlib>
#include <optional>

#include "platform/child_process.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "targets.h"
#include "text_bytes.h"

namespace {

constexpr const char* kUserLine = "Palm user: ";
constexpr const char* kErrorLine = "ERROR:";

// Rounds up, so a limit is never shown shorter than it is: 1500 ms gives (1500 + 999) / 1000 = 2
// seconds, and 1 ms gives "1 second".
std::string Seconds(std::chrono::milliseconds limit) {
    const long long seconds = (limit.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Empty lines are kept and one trailing '\r' is dropped, so "a\r\n\nb" gives "a", "" and "b". A
// newline at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

// The port as one argument of pilot-link, or why it cannot be one. pilot-link listens on a
// network port and cannot bind another host's address.
std::optional<std::string> PortProblem(const std::string& port) {
    if (port.empty())
        return std::nullopt;
    if (port[0] == '-' || port.find_first_of("\r\n") != std::string::npos)
        return "'" + port + "' is not a port";
    if (port.rfind("net:", 0) == 0) {
        // "net:any:PORT" has its second colon at 7, so 7 - 4 = 3 characters are taken: "any".
        // Without a second colon, npos - 4 is still far beyond the text and substr stops at its
        // end. A bare "net:" gives an empty host, which passes.
        std::string host = port.substr(4, port.find(':', 4) - 4);
        if (!host.empty() && host != "any")
            return "pilot-link cannot listen on '" + port + "': use net:any or net:any:PORT";
    }
    return std::nullopt;
}

std::vector<std::string> PortArguments(const std::string& program, const std::string& port) {
    std::vector<std::string> argv{program};
    if (!port.empty()) {
        argv.push_back("-p");
        argv.push_back(port);
    }
    return argv;
}

// The target listed under `user`: the same label first, else one that differs in letter case.
std::optional<instaide::Target> FindListedTarget(const std::string& user) {
    std::vector<instaide::Target> targets;
    instaide::ListTargets(&targets);
    for (const instaide::Target& target : targets) {
        if (target.label == user)
            return target;
    }
    // A second pass, so that an exact label late in the list wins over a case variant before it:
    // with "ann" and "Ann" listed, "Ann" finds the second.
    for (const instaide::Target& target : targets) {
        if (platform::EqualsIgnoreCase(target.label, user))
            return target;
    }
    return std::nullopt;
}

// Why a run did not end well, or "" when it exited with 0.
std::string RunProblem(const platform::ProgramRun& run, const std::string& program,
                       std::chrono::milliseconds limit) {
    // `limit` only words the timeout message, so it must be the limit the run was really given.
    switch (run.end) {
        case platform::ProgramRun::End::Exited:
            return run.exitCode == 0
                       ? std::string()
                       : program + " ended with status " + std::to_string(run.exitCode);
        case platform::ProgramRun::End::Signalled:
            return program + " was stopped by a signal";
        case platform::ProgramRun::End::TimedOut:
            return "no handheld answered " + program + " within " + Seconds(limit);
        case platform::ProgramRun::End::Cancelled:
            return "cancelled";
        case platform::ProgramRun::End::NotStarted:
            break;
    }
    return program + " could not be started";
}

}  // namespace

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
    // Returns a copy of `result` with `ok` still false and `sent` empty, since both are set only
    // after the last check.
    auto fail = [&](std::string reason) {
        result.reason = std::move(reason);
        return result;
    };
    const std::string xfer = platform::FindProgram(kPilotXfer, setup.path);
    const std::string installUser = platform::FindProgram(kPilotInstallUser, setup.path);
    if (xfer.empty() || installUser.empty()) {
        return fail(std::string(xfer.empty() ? kPilotXfer : kPilotInstallUser) +
                    " was not found on PATH: install pilot-link");
    }
    if (std::optional<std::string> problem = PortProblem(port))
        return fail(*problem);
    std::optional<instaide::Target> target = FindListedTarget(user);
    if (!target)
        return fail("no Palm user '" + user + "'");
    if (target->kind == instaide::TargetKind::Pose)
        return fail("'" + target->label + "' is an emulator's folder: start POSE to load it");
    // Taken once, before the waits: this same list is counted, sent and unqueued, so a file queued
    // in the meantime is not removed unsent.
    const std::vector<std::string> files = instaide::QueuedFiles(*target);
    if (files.empty())
        return fail("nothing is queued for '" + target->label + "'");

    // The handheld's user first: files meant for one handheld must not land on another.
    if (progress.begin && !progress.begin(0, "Press HotSync on the handheld: checking its user"))
        return fail("cancelled");
    std::vector<std::string> ask = PortArguments(installUser, port);
    ask.push_back("-l");
    platform::ProgramRun asked = platform::RunToEnd(ask, setup.limit, progress.keepWaiting);
    if (std::string problem = RunProblem(asked, kPilotInstallUser, setup.limit); !problem.empty())
        return fail(problem);
    std::optional<std::string> deviceUser;
    // If several lines carry the prefix, the last one counts.
    for (const std::string& line : Lines(asked.output)) {
        if (line.rfind(kUserLine, 0) == 0)
            deviceUser = platform::Trim(line.substr(std::char_traits<char>::length(kUserLine)));
    }
    // The handheld reports its user in its own character set, as J-Pilot writes it down.
    if (deviceUser && !instaide::IsUtf8(*deviceUser))
        deviceUser = instaide::Windows1252ToUtf8(*deviceUser);
    if (!deviceUser)
        return fail("pilot-install-user did not name the handheld's user");
    // The comparison is exact and uses the target's name, not its label: letter case is forgiven
    // in what the caller typed, but not in what the handheld reports.
    if (*deviceUser != target->name) {
        return fail("the handheld's user is '" + *deviceUser + "', not '" + target->name + "'");
    }

    // `begin` is empty in the default progress, and calling an empty std::function throws, hence
    // the test before the call. Cancelling here leaves the queue untouched.
    if (progress.begin && !progress.begin(1, "Press HotSync on the handheld again: sending " +
                                                 std::to_string(files.size()) +
                                                 (files.size() == 1 ? " file" : " files"))) {
        return fail("cancelled");
    }
    std::vector<std::string> send = PortArguments(xfer, port);
    send.push_back("-i");
    send.insert(send.end(), files.begin(), files.end());
    platform::ProgramRun sent = platform::RunToEnd(send, setup.limit, progress.keepWaiting);
    // pilot-xfer says "ERROR:" and still exits 0: its lines count whatever the status.
    for (const std::string& line : Lines(sent.errors + "\n" + sent.output)) {
        // Only a line that starts with the prefix counts. The newline joined between the two
        // streams keeps an unfinished last line of errors from hiding an "ERROR:" that opens the
        // output.
        if (line.rfind(kErrorLine, 0) == 0)
            return fail("pilot-xfer: " + line);
    }
    // Checked after the lines, so pilot-xfer's own message is preferred to a bare exit status.
    if (std::string problem = RunProblem(sent, kPilotXfer, setup.limit); !problem.empty())
        return fail(problem);
    // Reached only when the whole run passed; after any failure all files stay queued, even those
    // that may have gone over.
    for (const std::string& file : files) instaide::UnqueueCopy(*target, file);
    result.ok = true;
    result.sent = files;
    return result;
}
