// The Install command: builds the current Book's two databases, asks whose HotSync queue they
// go to, and queues them both, or neither.
#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "hotsync/queue_folder_offer.h"
#include "hotsync/userDlg.h"
#include "pdb/build_book.h"
#include "pdb/makepdb.h"
#include "pdb/pdb_names.h"
#include "ui/message_box.h"

namespace {

std::vector<std::string> ListTexts(const ui::ListBox& list) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.TextAt(i));
    return texts;
}

}  // namespace

int CMidiplayDlg::MakePdb(int pdbType, const std::string& bookName) {
    return ::MakePdb(pdbType, bookName, ListTexts(m_songList));
}

void CMidiplayDlg::OnInstall() {
    if (!CheckInstallSongCount(static_cast<std::size_t>(m_songList.Count())))
        return;
    // Nothing here reads or changes the working directory (the folder the user browses), so
    // an install works when that folder has been removed.
    const std::string book = m_strCurrentBook;
    const BuildResult built = BuildBookDatabases(book, ListTexts(m_songList));
    if (built == BuildResult::Failed)
        return;

    CUserDlg dlg;
    if (dlg.DoModal() != ui::IDOK)
        return;

    const std::string songDatabase = SongDatabasePath(book);
    const std::string bigChunksDatabase = BigChunksDatabasePath(book);
    // Without its Big Chunks database a song database would send the handheld looking for
    // chunks it never gets, so it is not queued alone.
    if (built == BuildResult::Built) {
        // Both are tried whatever the first gives, as the user is told of one failure only.
        int songResult = dlg.QueueFile(songDatabase);
        int bigChunksResult = dlg.QueueFile(bigChunksDatabase);
        if (songResult == 0 && bigChunksResult == 0) {
            MarkBookChanged(book, false);
            OfferQueueFolder(book, dlg.ChosenUser(), this);
            return;
        }
    }
    // Neither file stays in the queue, nor an earlier copy that would pair with the other.
    dlg.UnqueueFile(songDatabase);
    dlg.UnqueueFile(bigChunksDatabase);
    ui::MessageBox("Install of book '" + book + "'  failed.", "ERROR", ui::Buttons::Ok,
                   ui::Icon::None, this);
}
