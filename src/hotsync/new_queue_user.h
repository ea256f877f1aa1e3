// Making a queue user of our own install library named as a handheld: palm-sync sends the files
// of <folder>/<name>/install only to the handheld whose HotSync name is <name>, so the folder
// must carry that name exactly. The Choose Palm User dialog's New User button and HotSync Now
// (when the handheld's user has no queue yet) make one.
#pragma once

#include <string>

#include "ui/dialog.h"

// Makes the queue user `name`; true when it is there afterwards, else the user was told why.
bool MakeQueueUserTellingWhy(const std::string& name, const ui::Dialog* owner);

// Asks whether to make a queue user for the handheld's user `name`, and makes it on Yes.
void OfferQueueUserFor(const std::string& name, const ui::Dialog* owner);
