// Install: builds a Book's two databases, asks whose HotSync queue they go to, and queues them
// both, or neither.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "workspace/book_places.h"

namespace ui {
class Dialog;
}

namespace hotsync {

// Installs the Book with the songs `songTitles` (the song list's lines, in its order); every
// failure is said in a box over `owner`. Once both files are queued, `installed` runs (the
// window takes the Book off its changed-Books list) before the queue's folder is offered.
void InstallBook(const workspace::BookPlaces& book, const std::vector<std::string>& songTitles,
                 const ui::Dialog* owner, const std::function<void()>& installed);

}  // namespace hotsync
