/*
 * Hands the user picked in a dialog to HotSyncNow, whose two callbacks drive a progress window,
 * then turns the result into one of three message boxes.
 */
#include "hotsync/hotsync_window.h"

#include "hotsync/hotsync_now.h"
#include "hotsync/new_queue_user.h"
#include "hotsync/userDlg.h"
#include "platform/text.h"
#include "ui/host.h"
#include "ui/message_box.h"
#include "ui/progress.h"

namespace hotsync {

void RunHotSyncNow(ui::Dialog* owner) {
    std::string user;
    {
        CUserDlg dlg;
        if (dlg.DoModal() != ui::IDOK)
            return;
        user = dlg.ChosenUser();
    }
    HotSyncResult result;
    {
        // The callbacks below refer to this object, so it must outlive the HotSyncNow call; the
        // block destroys it before a message box opens.
        ui::Progress progress("HotSync Now", kHotSyncSteps, ui::ProgressUnit::Step);
        HotSyncProgress report;
        report.begin = [&](int step, const std::string& label) {
            return progress.Begin(step, label);
        };
        // The host lets the Cancel button be pressed while the handheld is waited for.
        report.keepWaiting = [] { return !ui::CurrentHost().ProgressCancelled(); };
        // With the empty port pilot-link takes $PILOTPORT; if it finds none, the reason shown
        // advises setting it.
        result = HotSyncNow(user, "", HotSyncSetup::FromEnvironment(), report);
    }
    const std::string shown = "'" + platform::ShowControls(user) + "'";
    if (result.ok) {
        ui::MessageBox("The queued files are on the handheld of " + shown + ".", std::nullopt,
                       ui::Buttons::Ok, ui::Icon::Information, owner);
    } else if (result.cancelled) {
        // A cancel during the second run can come after some files went over; those have already
        // left the queue.
        ui::MessageBox(
            "HotSync Now for " + shown + " was cancelled. What was not sent stays queued.",
            std::nullopt, ui::Buttons::Ok, ui::Icon::Information, owner);
    } else {
        ui::MessageBoxWithDetail("HotSync Now failed for " + shown + ".", result.reason,
                                 std::string("HotSync Error"), ui::Buttons::Ok, ui::Icon::Error,
                                 owner);
        // Set only when the handheld names a user that no listed target has, so a mismatch with
        // another listed user ends at the error box.
        if (result.unlistedHandheldUser)
            OfferQueueUserFor(*result.unlistedHandheldUser, owner);
    }
}

}  // namespace hotsync
