// "HotSync Now": sends a Palm user's queued files straight to a connected handheld through
// pilot-link, without waiting for the user's sync tool:
//
//   pilot-install-user [-p PORT] -l       prints "   Palm user: NAME": checked against the user
//   pilot-xfer [-p PORT] -i FILE...       installs the files, all in one run
//
// (without -p, pilot-link takes $PILOTPORT). Both are found on PATH, absolute folders only, and
// started without a shell. pilot-link waits for a handheld for as long as it takes, whatever
// its own -t says, so each run gets our own time limit. pilot-xfer exits 0 even when every
// install failed, so its output is read (pilot_link_output.h): any "ERROR:" line is a failure
// of the run, and pilot-link's own last words are the reason given. A file leaves the queue
// only once the handheld took it, so the next HotSync sends what did not go over.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hotsync {

inline constexpr const char* kPilotXfer = "pilot-xfer";
inline constexpr const char* kPilotInstallUser = "pilot-install-user";
inline constexpr auto kHotSyncTimeLimit = std::chrono::seconds(120);

struct HotSyncSetup {
    std::string path;  // the PATH-style list the two programs are looked for in
    std::chrono::milliseconds limit = kHotSyncTimeLimit;  // for each of the two runs
    // How the user names a port where pilot-link found none ("give --port or set PILOTPORT").
    std::string portAdvice = "set PILOTPORT";

    // $PATH and the usual time limit.
    static HotSyncSetup FromEnvironment();
};

// What the caller shows while HotSync Now waits for the handheld: `begin` at the start of each
// of the two steps (false: cancelled before it starts), `keepWaiting` while one runs (false:
// cancelled, the program is stopped).
struct HotSyncProgress {
    std::function<bool(int step, const std::string& label)> begin;
    std::function<bool()> keepWaiting;
};
inline constexpr int kHotSyncSteps = 2;

struct HotSyncResult {
    bool ok = false;
    bool cancelled = false;         // by the user; nothing went wrong
    std::string reason;             // why not, for the user
    std::vector<std::string> sent;  // the files the handheld took (they left the queue)
    // The handheld's user, when it is none of the users listed: the user may make a queue
    // user of that name (palm-sync sends a queue only to a handheld of its name).
    std::optional<std::string> unlistedHandheldUser;
};

// Why `port` cannot be given to pilot-link ("'-x' is not a port"), or nullopt; "" leaves the
// port to $PILOTPORT and is none of ours to check.
std::optional<std::string> HotSyncPortProblem(const std::string& port);

// Whether pilot-xfer is installed (on the setup's path).
bool CanHotSyncNow(const HotSyncSetup& setup);

// Sends the queued files of `user` (a name as the Choose Palm User dialog lists it, found in
// any letter case) to the handheld on `port` ("" for $PILOTPORT).
HotSyncResult HotSyncNow(const std::string& user, const std::string& port,
                         const HotSyncSetup& setup, const HotSyncProgress& progress = {});

}  // namespace hotsync
