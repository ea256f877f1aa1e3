// The main window's commands, each a short call into the subsystem it belongs to, and what the
// Book commands reach of the window.
#include <vector>

#include "app/midiplayDlg.h"
#include "books/add_songs.h"
#include "books/remove_rename.h"
#include "hotsync/install_book.h"
#include "pdb/makepdb.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

void CMidiplayDlg::OnAdd() {
    books::AddSelectedFiles(*this);
}

// Takes the row at the caret, whichever rows are selected, and does nothing when the caret is on
// no row.
void CMidiplayDlg::OnDblClkAvailableList() {
    books::AddFileAtCaret(*this);
}

void CMidiplayDlg::AddFileToBook(const std::string& entry) {
    books::AddFileToBook(*this, entry);
}

void CMidiplayDlg::OverwriteSong(const std::string& entry, const books::SongSource& source) {
    books::OverwriteSong(*this, entry, source);
}

// Returns 1 when the song took the destination name and 0 otherwise. Adding it to the list and
// marking the Book changed are left to the caller.
int CMidiplayDlg::CopyFileToBook(const books::SongSource& source, const std::string& destination) {
    return books::CopyFileToBook(*this, source, destination);
}

// Serves drops on the song list as well as the files OnInitDialog queues from the command line.
void CMidiplayDlg::AddDroppedFiles(const std::vector<std::string>& paths) {
    books::AddDroppedFiles(*this, paths);
}

void CMidiplayDlg::OnDelete() {
    books::DeleteSelectedSongs(*this);
}

bool CMidiplayDlg::DeleteSong(int position) {
    return books::DeleteSong(*this, position);
}

void CMidiplayDlg::OnRename() {
    books::RenameSelectedSong(*this);
}

std::string CMidiplayDlg::AskNewName(const std::string& name) {
    return books::AskNewName(*this, name);
}

// The folder comes from bookName but the songs come from the list on screen, so that Book must be
// the one shown.
int CMidiplayDlg::MakePdb(int pdbType, const std::string& bookName) {
    return pdb::MakePdb(pdbType, workspace::BookPlaces::Of(Home(), bookName), m_songList.Texts());
}

void CMidiplayDlg::OnInstall() {
    const workspace::BookPlaces book = CurrentBookPlaces();
    // The callback holds its own copy of the name, so it clears the Book that was installed even
    // if another has been selected since.
    hotsync::InstallBook(book, m_songList.Texts(), this,
                         [this, name = book.name] { MarkBookChanged(name, false); });
}

const std::string& CMidiplayDlg::Home() const {
    return g_strHomeDir;
}

// Gives nothing when no folder is selected in the tree.
std::optional<std::string> CMidiplayDlg::SelectedFolder() const {
    if (const ui::TreeItem* selected = m_folderTree.SelectedItem())
        return m_folderTree.GetItemPath(selected);
    return std::nullopt;
}
