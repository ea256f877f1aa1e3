// Queueing a Book's two databases for the chosen Palm user, as one. With our own install
// library they go in together (PltInstallFiles): all or none, and a failure leaves the Book's
// earlier copies queued as they were. With a library of only the four functions they go one by
// one, each taken out first and then queued, and a failure takes both out again, so that
// neither waits without its partner.
//
// While J-Pilot syncs it holds its install list, for as long as the HotSync takes; and another
// install into the same queue (another window, the tool) holds our own lock on it for a moment.
// The queueing is then tried again until it is free, for as long as a HotSync may take, and the
// caller shows the wait with a way to cancel it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"

namespace hotsync {

inline constexpr const char* kJPilotSyncingLabel =
    "J-Pilot is syncing: waiting for its install list";
inline constexpr const char* kOtherInstallLabel = "Another install is under way: waiting for it";
inline constexpr auto kJPilotSyncWait = std::chrono::minutes(10);
inline constexpr auto kJPilotSyncRetry = std::chrono::milliseconds(500);
// Another install holds the queue for a copy of a Book: tried again sooner.
inline constexpr auto kOtherInstallRetry = std::chrono::milliseconds(50);

struct QueueWait {
    // A wait begins, or turns into a wait for something else: show `label` (kJPilotSyncingLabel
    // or kOtherInstallLabel).
    std::function<void(const std::string& label)> begin;
    // Asked between tries; false: the user cancelled.
    std::function<bool()> keepWaiting;
    std::chrono::milliseconds limit = kJPilotSyncWait;
};

struct QueueOutcome {
    bool queued = false;
    bool cancelled = false;  // the user stopped the wait; nothing was queued
    std::string reason;      // why not, for the user: the library's own words where it has them
};

// How a call tried again while its queue was busy (J-Pilot syncing, another install under way)
// ended: with `code`, the call's last answer, or cancelled, or still busy at the wait's limit.
struct BusyRetry {
    int code = kInstallOk;
    bool cancelled = false;
    bool stayedBusy = false;

    bool Done() const { return code == kInstallOk && !cancelled && !stayedBusy; }
    // Whether the wait ended it: then WaitReason says why, else the call's code does.
    bool EndedByWait() const { return cancelled || stayedBusy; }
    // "cancelled while J-Pilot was syncing", "J-Pilot is still syncing: its install list stayed
    // locked for 10 minutes", and the same of another install.
    std::string WaitReason(const QueueWait& wait) const;
};

// Calls `call` until it answers anything but a busy code, the wait's limit passes or the user
// cancels.
BusyRetry RetryWhileBusy(const std::function<int()>& call, const QueueWait& wait);

// Puts the file (a full path) into the user's queue, replacing an earlier copy of the same
// name: takes it out first, then queues it. 0 when queued, else the library's code.
int QueueFile(CInstallLibs& libs, const std::string& user, const std::string& path);

QueueOutcome QueueBookFiles(CInstallLibs& libs, const std::string& user,
                            const std::vector<std::string>& paths, const QueueWait& wait = {});

// Why a call of the library failed with `code`: its own words when it has them (our library
// names the file and the system's reason), else what the code means.
std::string InstallFailureReason(CInstallLibs& libs, int code);

}  // namespace hotsync
