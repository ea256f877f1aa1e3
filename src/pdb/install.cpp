// The Install command: builds the current Book's two databases, asks whose HotSync queue they
// go to, and queues them both, or neither.
#include <optional>
#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "hotsync/queue_folder_offer.h"
#include "hotsync/userDlg.h"
#include "pdb/build_book.h"
#include "pdb/makepdb.h"
#include "pdb/pdb_names.h"
#include "ui/message_box.h"
#include "ui/progress.h"

namespace {

std::vector<std::string> ListTexts(const ui::ListBox& list) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.TextAt(i));
    return texts;
}

}  // namespace

int CMidiplayDlg::MakePdb(int pdbType, const std::string& bookName) {
    return pdb::MakePdb(pdbType, bookName, ListTexts(m_songList));
}

void CMidiplayDlg::OnInstall() {
    if (!pdb::CheckInstallSongCount(static_cast<std::size_t>(m_songList.Count())))
        return;
    // Nothing here reads or changes the working directory (the folder the user browses), so
    // an install works when that folder has been removed.
    const std::string book = m_strCurrentBook;
    const pdb::BuildResult built = pdb::BuildBookDatabases(book, ListTexts(m_songList));
    if (built == pdb::BuildResult::Failed)
        return;

    CUserDlg dlg;
    if (dlg.DoModal() != ui::IDOK)
        return;

    const std::string songDatabase = pdb::SongDatabasePath(book);
    const std::string bigChunksDatabase = pdb::BigChunksDatabasePath(book);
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
        outcome = dlg.QueueFiles({songDatabase, bigChunksDatabase}, wait);
        waiting.reset();
        if (outcome.queued) {
            MarkBookChanged(book, false);
            OfferQueueFolder(book, dlg.ChosenUser(), this);
            return;
        }
        // The user stopped the wait: nothing was queued, as when the user dialog is cancelled.
        if (outcome.cancelled)
            return;
    } else {
        // Neither file stays in the queue, nor an earlier copy that would pair with the other.
        dlg.UnqueueFile(songDatabase);
        dlg.UnqueueFile(bigChunksDatabase);
    }
    ui::MessageBoxWithDetail("Install of book '" + book + "'  failed.", outcome.reason, "ERROR",
                             ui::Buttons::Ok, ui::Icon::None, this);
}
