#include "hotsync/install_book.h"

#include <optional>

#include "hotsync/queue_folder_offer.h"
#include "hotsync/userDlg.h"
#include "pdb/build_book.h"
#include "ui/message_box.h"
#include "ui/progress.h"

namespace hotsync {

void InstallBook(const workspace::BookPlaces& book, const std::vector<std::string>& songTitles,
                 const ui::Dialog* owner, const std::function<void()>& installed) {
    if (!pdb::CheckInstallSongCount(songTitles.size()))
        return;
    // Nothing here reads or changes the working directory (the folder the user browses), so
    // an install works when that folder has been removed.
    const pdb::BuildResult built = pdb::BuildBookDatabases(book, songTitles);
    if (built == pdb::BuildResult::Failed)
        return;

    CUserDlg dlg;
    if (dlg.DoModal() != ui::IDOK)
        return;

    // Without its Big Chunks database a song database would send the handheld looking for
    // chunks it never gets, so it is not queued alone.
    QueueOutcome outcome;
    if (built == pdb::BuildResult::Built) {
        std::optional<ui::ProgressWait> waiting;
        QueueWait wait;
        wait.begin = [&](const std::string& label) {
            waiting.reset();
            waiting.emplace("Install", label);
        };
        wait.keepWaiting = [&] { return !waiting || !waiting->Cancelled(); };
        outcome = dlg.QueueFiles({book.songDatabasePath, book.bigChunksDatabasePath}, wait);
        waiting.reset();
        if (outcome.queued) {
            installed();
            OfferQueueFolder(book.name, dlg.ChosenUser(), owner);
            return;
        }
        // The user stopped the wait: nothing was queued, as when the user dialog is cancelled.
        if (outcome.cancelled)
            return;
    } else {
        // Neither file stays in the queue, nor an earlier copy that would pair with the other.
        dlg.UnqueueFile(book.songDatabasePath);
        dlg.UnqueueFile(book.bigChunksDatabasePath);
    }
    ui::MessageBoxWithDetail("Install of book '" + book.name + "'  failed.", outcome.reason,
                             "ERROR", ui::Buttons::Ok, ui::Icon::None, owner);
}

}  // namespace hotsync
