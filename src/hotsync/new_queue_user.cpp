#include "hotsync/new_queue_user.h"

#include "hotsync/install_api.h"
#include "last_failure.h"
#include "platform/text.h"
#include "queue_install.h"
#include "ui/message_box.h"

namespace {

std::string Shown(const std::string& name) {
    return "'" + platform::ShowControls(name) + "'";
}

}  // namespace

bool MakeQueueUserTellingWhy(const std::string& name, const ui::Dialog* owner) {
    instaide::ClearFailure();
    if (instaide::MakeQueueUser(name) == kInstallOk)
        return true;
    ui::MessageBoxWithDetail("Could not make the Palm user " + Shown(name) + ".",
                             platform::ShowControls(instaide::LastFailure()),
                             std::string("Install Error"), ui::Buttons::Ok, ui::Icon::Error, owner);
    return false;
}

void OfferQueueUserFor(const std::string& name, const ui::Dialog* owner) {
    if (ui::MessageBox("The handheld's HotSync name is " + Shown(name) +
                           ", and no Palm user has that name yet.\n\nMake the Palm user " +
                           Shown(name) + ", so that Books can be queued for this handheld?",
                       std::nullopt, ui::Buttons::YesNo, ui::Icon::Question, owner) != ui::IDYES) {
        return;
    }
    if (MakeQueueUserTellingWhy(name, owner)) {
        ui::MessageBox("The Palm user " + Shown(name) + " is made: choose it to install a Book.",
                       std::nullopt, ui::Buttons::Ok, ui::Icon::Information, owner);
    }
}
