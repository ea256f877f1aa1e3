// "HotSync Now" from the window: the Choose Palm User dialog picks the user (and remembers it,
// as for an install), a progress window with Cancel follows the two waits for the handheld, and
// a message says how it went.
#pragma once

#include "ui/dialog.h"

namespace hotsync {

void RunHotSyncNow(ui::Dialog* owner);

}  // namespace hotsync
