/*
 * Queues files for a Palm user, waits out a busy queue and words the failures. QueueBookFiles
 * passes either the library's joint call or QueueFile, one file at a time, to RetryWhileBusy,
 * which repeats it until the answer is no busy code or the wait ends. A BusyRetry that is not done
 * is then turned into the outcome's reason, from the wait itself or from the library's code.
 */
#include "hotsync/queue_book.h"

#include <thread>

#include "platform/text.h"
#include "plugins/instaide_paths.h"

namespace hotsync {

namespace {

constexpr auto kCancelPoll = std::chrono::milliseconds(50);

bool IsBusy(int code) {
    return code == kInstallListBusy || code == kInstallFolderBusy;
}

const char* WaitLabel(int busyCode) {
    return busyCode == kInstallFolderBusy ? kOtherInstallLabel : kJPilotSyncingLabel;
}

// Whole units, rounded down: 119 seconds stay "119 seconds", while 150 become "2 minutes".
std::string Duration(std::chrono::milliseconds length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    if (seconds >= 120)
        return std::to_string(seconds / 60) + " minutes";
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string Shown(const std::string& text) {
    return "'" + platform::ShowControls(text) + "'";
}

}  // namespace

// The limit is looked at only after a pause, and the call is not made again once it has passed: a
// limit of 0 gives one call, one pause and stayedBusy. The deadline is set once, so a change from
// one busy code to the other does not extend it.
BusyRetry RetryWhileBusy(const std::function<int()>& call, const QueueWait& wait) {
    BusyRetry tried;
    tried.code = call();
    const auto deadline = std::chrono::steady_clock::now() + wait.limit;
    int shown = kInstallOk;  // the busy code whose label is shown
    while (IsBusy(tried.code)) {
        // Tells the caller only when the cause of the wait changes, not at each try.
        if (tried.code != shown && wait.begin)
            wait.begin(WaitLabel(tried.code));
        shown = tried.code;
        const auto retry =
            std::chrono::steady_clock::now() +
            (tried.code == kInstallFolderBusy ? kOtherInstallRetry : kJPilotSyncRetry);
        // The pause is slept in short steps, so a cancel is noticed within about 50 ms even when
        // the next try is 500 ms away.
        while (std::chrono::steady_clock::now() < retry) {
            if (wait.keepWaiting && !wait.keepWaiting()) {
                tried.cancelled = true;
                return tried;
            }
            std::this_thread::sleep_for(kCancelPoll);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            tried.stayedBusy = true;
            return tried;
        }
        tried.code = call();
    }
    return tried;
}

std::string BusyRetry::WaitReason(const QueueWait& wait) const {
    const bool jpilot = code == kInstallListBusy;
    if (cancelled)
        return jpilot ? "cancelled while J-Pilot was syncing"
                      : "cancelled while another install was under way";
    return jpilot ? "J-Pilot is still syncing: its install list stayed locked for " +
                        Duration(wait.limit)
                  : "another install into the same queue was still under way after " +
                        Duration(wait.limit);
}

namespace {

// Why the queueing failed, for the user, into *outcome.
void Failed(const BusyRetry& tried, const QueueWait& wait, CInstallLibs& libs,
            QueueOutcome* outcome) {
    // A wait that was ended still holds a busy code, so EndedByWait is asked before the code is
    // explained; otherwise a cancel would read as a library failure.
    outcome->cancelled = tried.cancelled;
    if (!tried.EndedByWait())
        outcome->reason = InstallFailureReason(libs, tried.code);
    else if (tried.cancelled)
        outcome->reason = tried.WaitReason(wait);
    else if (tried.code == kInstallListBusy)
        outcome->reason = tried.WaitReason(wait) + ". Install again once its HotSync has ended";
    else
        outcome->reason = tried.WaitReason(wait) + ". Install again once it has ended";
}

}  // namespace

int QueueFile(CInstallLibs& libs, const std::string& user, const std::string& path) {
    // Out first, so a copy left from an earlier install is replaced, never doubled.
    libs.RemoveInstallFile(user.c_str(), path.c_str());
    // Only this code is returned; the removal's is dropped, as there may be nothing to remove. A
    // busy answer makes the retry repeat both steps.
    return libs.InstallFile(user.c_str(), path.c_str());
}

QueueOutcome QueueBookFiles(CInstallLibs& libs, const std::string& user,
                            const std::vector<std::string>& paths, const QueueWait& wait) {
    QueueOutcome outcome;
    if (libs.CanInstallFiles()) {
        const BusyRetry tried =
            RetryWhileBusy([&] { return libs.InstallFiles(user.c_str(), paths); }, wait);
        // No cleanup follows a failure here, unlike below: the joint call queues all or none, and
        // removing would take out the earlier copies it leaves.
        outcome.queued = tried.Done();
        if (!outcome.queued)
            Failed(tried, wait, libs, &outcome);
        return outcome;
    }
    outcome.queued = true;
    for (const std::string& path : paths) {
        // Each file gets a wait of its own, so the limit counts per file, not for the whole set.
        const BusyRetry tried = RetryWhileBusy([&] { return QueueFile(libs, user, path); }, wait);
        if (!tried.Done()) {
            // The reason is fetched before the removals below, which are library calls too and
            // could change what LastErrorText says.
            Failed(tried, wait, libs, &outcome);
            if (!tried.cancelled)
                outcome.reason = "could not queue " + Shown(path) + ": " + outcome.reason;
            outcome.queued = false;
            break;
        }
    }
    if (!outcome.queued) {
        // Neither file stays in the queue, nor an earlier copy that would pair with the other.
        for (const std::string& path : paths) libs.RemoveInstallFile(user.c_str(), path.c_str());
    }
    return outcome;
}

std::string InstallFailureReason(CInstallLibs& libs, int code) {
    // The library's words win over the code's meaning, so this must run before anything else is
    // called on the library.
    if (std::string said = libs.LastErrorText(); !said.empty())
        return platform::ShowControls(said);
    // The number means a missing function only while InstallFile is unbound; from a bound one it
    // goes on to the switch.
    if (code == kBindNoInstallFile && !libs.CanInstallFile())
        return "the install library has no function " + std::string(kPltInstallFile);
    switch (code) {
        case kInstallBadUser:
            return "the Palm user's name cannot be the name of a folder";
        case kInstallBadFile:
            return "the file cannot be read";
        case kInstallNoQueueFolder:
            return "the user's queue folder cannot be made or read";
        case kInstallWriteFailed:
            return "the copy could not be written";
        case kInstallNoData:
            return instaide::kNoDataFolderReason;
        case kInstallListBusy:
            return "J-Pilot is syncing: its install list is locked";
        case kInstallFolderBusy:
            return "another install into the same queue is under way";
        case kInstallListUnusable:
            return "J-Pilot's install list is not a regular file";
        default:
            break;
    }
    return "the install library failed (code " + std::to_string(code) + ")";
}

}  // namespace hotsync
