// Delete and Rename of the main window: removing the selected songs from the current Book and
// giving one song a new name. Both keep the song list, the total size and the changed-Books
// list in step with the Book's folder.
#include "books/remove_rename.h"

#include <algorithm>
#include <vector>

#include "books/book_window.h"
#include "books/name_rules.h"
#include "books/renameDlg.h"
#include "platform/copy_rename.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace books {

namespace {
// One Delete handles at most this many selected songs.
constexpr std::size_t kMaxDeletePositions = 10000;
}  // namespace

void DeleteSelectedSongs(BookWindow& w) {
    const ui::ListBox& songList = w.SongList();
    std::vector<int> positions = songList.Selection();
    if (positions.size() > kMaxDeletePositions)
        positions.resize(kMaxDeletePositions);
    w.Window().SetRedraw(false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        bool left = true;
        if (positions[i] < songList.Count()) {
            left = DeleteSong(w, positions[i]);
        } else {
            ui::MessageBox("Tried to delete a 'chosen' item beyond the end of the list", "ERROR",
                           ui::Buttons::Ok, ui::Icon::None, &w.Window());
        }
        // The entries after a removed one moved up by one.
        if (left) {
            for (std::size_t j = i; j < positions.size(); ++j) --positions[j];
        }
    }
    if (songList.Count() == 0) {
        w.AddToBookSize(-w.BookBytes());  // an empty Book has no size left
    }
    w.Window().SetRedraw(true);
    w.Window().Invalidate(true);
}

bool DeleteSong(BookWindow& w, int position) {
    bool left = true;
    const workspace::BookPlaces book = w.CurrentBookPlaces();
    std::string path = SongPath(book, w.SongList().TextAt(position));
    // The song's file may carry its name in other letters ("Song.MID").
    if (std::optional<platform::FoundFile> found = platform::FindFile(path)) {
        std::uint64_t size = found->entry.size;
        platform::ClearReadOnly(found->path);
        if (platform::DeleteFile(found->path)) {
            w.SongList().Remove(position);
            w.MarkBookChanged(book.name, true);
            w.AddToBookSize(-static_cast<std::int32_t>(static_cast<std::uint32_t>(size)));
        } else {
            ui::MessageBoxWithDetail("Could not delete file '" + found->path + "'.",
                                     platform::ErrorText(), std::nullopt, ui::Buttons::Ok,
                                     ui::Icon::None, &w.Window());
            left = false;
        }
    } else {
        // Gone behind the program's back: read the Book again.
        w.OnRefresh();
    }
    w.DeleteButton().SetEnabled(false);
    w.RenameButton().SetEnabled(false);
    return left;
}

void RenameSelectedSong(BookWindow& w) {
    ui::ListBox& songList = w.SongList();
    std::vector<int> selected = songList.Selection();
    int position = selected.size() == 1 ? selected.front() : songList.Caret();
    if (position < 0 || position >= songList.Count())
        return;
    const std::string name = songList.TextAt(position);
    std::string newName = AskNewName(w, name);
    if (newName.empty())
        return;
    const workspace::BookPlaces book = w.CurrentBookPlaces();
    std::string from = SongPath(book, name);
    if (std::optional<platform::FoundFile> found = platform::FindFile(from))
        from = found->path;
    if (!platform::MoveFileNoOverwrite(from, SongPath(book, newName))) {
        ui::MessageBoxWithDetail("File not renamed.\n\nPossible bad filename.\n\n",
                                 platform::ErrorText(), platform::ShowControls(newName),
                                 ui::Buttons::Ok, ui::Icon::None, &w.Window());
        return;
    }
    w.Window().SetRedraw(false);
    // The entry renamed is the one to go, even when another song's name differs from it only
    // in letter case.
    if (position >= songList.Count() || songList.TextAt(position) != name)
        position = songList.FindExact(name);
    songList.Remove(position);
    w.InsertSong(newName);
    w.MarkBookChanged(book.name, true);
    w.RenameButton().SetEnabled(false);
    w.DeleteButton().SetEnabled(false);
    w.Window().SetRedraw(true);
    w.Window().Invalidate(true);
}

std::string AskNewName(BookWindow& w, const std::string& name) {
    CRenameDlg& renameFileDlg = w.RenameFileDlg();
    renameFileDlg.m_currentName = name;
    renameFileDlg.m_newName = name;
    const workspace::BookPlaces book = w.CurrentBookPlaces();
    for (;;) {
        if (renameFileDlg.DoModal() != ui::IDOK)
            return {};
        std::string newName = platform::Trim(renameFileDlg.m_newName);
        if (IsAcceptableTypedName(newName)) {
            // Letter case is ignored: renaming a song to its own name in other letters is
            // refused like any name already taken.
            if (!platform::FindFile(SongPath(book, newName)))
                return newName;
            ui::MessageBox("File '" + newName + "' already exists in the song directory.",
                           "Rename Error", ui::Buttons::Ok, ui::Icon::None, &w.Window());
        } else {
            ui::MessageBox("Invalid filename '" + platform::ShowControls(newName) + "'.",
                           "Rename Error", ui::Buttons::Ok, ui::Icon::None, &w.Window());
        }
        renameFileDlg.m_newName = name;
    }
}

}  // namespace books
