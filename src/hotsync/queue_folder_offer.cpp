/*
 * Offers, after a Book was queued, to open the folder holding the copies. The folder comes from
 * the target found for the user; without one nothing is asked. On Yes the file manager is started
 * detached, and the program does not wait for it.
 */
#include "hotsync/queue_folder_offer.h"

#include <cstdlib>
#include <optional>

#include "platform/child_process.h"
#include "plugins/targets.h"
#include "ui/message_box.h"

namespace hotsync {

void OfferQueueFolder(const std::string& book, const std::string& user, const ui::Dialog* owner) {
    std::int32_t code = 0;
    const std::optional<instaide::Target> target = instaide::FindTarget(user, &code);
    // J-Pilot reads its copies where they are; an Autoload folder is the emulator's own.
    const std::string folder = target ? target->copies : std::string();
    if (folder.empty())
        return;
    if (ui::MessageBox("Book '" + book + "' is queued for '" + user +
                           "'.\n\nOpen the folder of the queued files in the file manager (to "
                           "drag them into an emulator)?",
                       std::nullopt, ui::Buttons::YesNo, ui::Icon::Question, owner) != ui::IDYES) {
        return;
    }
    // getenv gives null when PATH is unset, so an empty text stands in for it.
    const char* path = std::getenv("PATH");
    const std::string opener = platform::FindProgram(kFileManagerOpener, path ? path : "");
    // An opener not found and one that fails to start end alike: the box names the folder, so the
    // user can still reach it by hand.
    if (opener.empty() || !platform::StartDetached({opener, folder})) {
        ui::MessageBox("The file manager could not be started. The queued files are in " + folder,
                       std::nullopt, ui::Buttons::Ok, ui::Icon::Error, owner);
    }
}

}  // namespace hotsync
