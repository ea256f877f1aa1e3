/*
 * Makes a Palm user through the install library and tells the user how it went. The offer binds
 * its own CInstallLibs, gives up silently when that cannot add users, asks first, and then goes
 * through the same call-and-tell step open to other callers, so a failure is worded in one place.
 */
#include "hotsync/new_queue_user.h"

#include "hotsync/install_api.h"
#include "hotsync/queue_book.h"
#include "platform/text.h"
#include "ui/message_box.h"

namespace hotsync {

namespace {

std::string Shown(const std::string& name) {
    return "'" + platform::ShowControls(name) + "'";
}

}  // namespace

bool MakeQueueUserTellingWhy(CInstallLibs& libs, const std::string& name, const ui::Dialog* owner) {
    // The code goes to InstallFailureReason with no other library call between, since that asks
    // the library about its last failure.
    const int code = libs.AddUser(name.c_str());
    if (code == kInstallOk)
        return true;
    ui::MessageBoxWithDetail("Could not make the Palm user " + Shown(name) + ".",
                             InstallFailureReason(libs, code), std::string("Install Error"),
                             ui::Buttons::Ok, ui::Icon::Error, owner);
    return false;
}

void OfferQueueUserFor(const std::string& name, const ui::Dialog* owner) {
    CInstallLibs libs;
    if (!libs.CanAddUser())
        return;
    if (ui::MessageBox("The handheld's HotSync name is " + Shown(name) +
                           ", and no Palm user has that name yet.\n\nMake the Palm user " +
                           Shown(name) + ", so that Books can be queued for this handheld?",
                       std::nullopt, ui::Buttons::YesNo, ui::Icon::Question, owner) != ui::IDYES) {
        return;
    }
    // A failure has been shown by then, so only success needs a box here.
    if (MakeQueueUserTellingWhy(libs, name, owner)) {
        ui::MessageBox("The Palm user " + Shown(name) + " is made: choose it to install a Book.",
                       std::nullopt, ui::Buttons::Ok, ui::Icon::Information, owner);
    }
}

}  // namespace hotsync
