// Making a Palm user named as a handheld, through the install library loaded (ours makes a queue
// folder: palm-sync sends the files of <folder>/<name>/install only to the handheld whose HotSync
// name is <name>, so the folder must carry that name exactly). The Choose Palm User dialog's New
// User button and HotSync Now (when the handheld's user has no queue yet) make one, where the
// library can (CInstallLibs::CanAddUser).
#pragma once

#include <string>

#include "hotsync/install_libs.h"
#include "ui/dialog.h"

namespace hotsync {

// Makes the Palm user `name` through `libs`, which can; true when it is there afterwards, else
// the user was told why.
bool MakeQueueUserTellingWhy(CInstallLibs& libs, const std::string& name, const ui::Dialog* owner);

// Asks whether to make a Palm user for the handheld's user `name`, and makes it on Yes; nothing
// when the install library cannot make users.
void OfferQueueUserFor(const std::string& name, const ui::Dialog* owner);

}  // namespace hotsync
