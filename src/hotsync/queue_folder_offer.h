// After a successful Install: the offer to open the folder the Book's files were queued in, in
// the desktop's file manager, so that they can be dragged into an emulator that has no folder of
// its own to read (CloudpilotEmu) or handed to any other tool.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace hotsync {

inline constexpr const char* kFileManagerOpener = "xdg-open";

// Says that `book` is queued for `user` and, when the user answers Yes, opens that user's
// queue folder with xdg-open (from PATH, absolute folders only, no shell).
void OfferQueueFolder(const std::string& book, const std::string& user, const ui::Dialog* owner);

}  // namespace hotsync
