// Delete and Rename of the main window: removing the selected songs from the current Book and
// giving one song a new name. Both keep the song list, the total size and the changed-Books
// list in step with the Book's folder.
#include <algorithm>
#include <vector>

#include "app/midiplayDlg.h"
#include "books/name_rules.h"
#include "platform/error_text.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {
// One Delete handles at most this many selected songs.
constexpr std::size_t kMaxDeletePositions = 10000;
}  // namespace

void CMidiplayDlg::OnDelete() {
    std::vector<int> positions = m_songList.Selection();
    if (positions.size() > kMaxDeletePositions)
        positions.resize(kMaxDeletePositions);
    SetRedraw(false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        bool left = true;
        if (positions[i] < m_songList.Count()) {
            left = DeleteSong(positions[i]);
        } else {
            ui::MessageBox("Tried to delete a 'chosen' item beyond the end of the list", "ERROR",
                           ui::Buttons::Ok, ui::Icon::None, this);
        }
        // The entries after a removed one moved up by one.
        if (left) {
            for (std::size_t j = i; j < positions.size(); ++j) --positions[j];
        }
    }
    if (m_songList.Count() == 0) {
        m_nBookBytes = 0;
        ShowBookSize(0);
    }
    SetRedraw(true);
    Invalidate(true);
}

bool CMidiplayDlg::DeleteSong(int position) {
    bool left = true;
    std::string path = SongPath(m_strCurrentBook, m_songList.TextAt(position));
    // The song's file may carry its name in other letters ("Song.MID").
    if (std::optional<platform::FoundFile> found = platform::FindFile(path)) {
        std::uint64_t size = found->entry.size;
        platform::ClearReadOnly(found->path);
        if (platform::DeleteFile(found->path)) {
            m_songList.Remove(position);
            MarkBookChanged(m_strCurrentBook, true);
            m_nBookBytes -= static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
            ShowBookSize(m_nBookBytes);
        } else {
            ui::MessageBoxWithDetail("Could not delete file '" + found->path + "'.",
                                     platform::ErrorText(), std::nullopt, ui::Buttons::Ok,
                                     ui::Icon::None, this);
            left = false;
        }
    } else {
        // Gone behind the program's back: read the Book again.
        OnRefresh();
    }
    m_deleteButton.SetEnabled(false);
    m_renameButton.SetEnabled(false);
    return left;
}

void CMidiplayDlg::OnRename() {
    std::vector<int> selected = m_songList.Selection();
    int position = selected.size() == 1 ? selected.front() : m_songList.Caret();
    if (position < 0 || position >= m_songList.Count())
        return;
    const std::string name = m_songList.TextAt(position);
    std::string newName = AskNewName(name);
    if (newName.empty())
        return;
    std::string from = SongPath(m_strCurrentBook, name);
    if (std::optional<platform::FoundFile> found = platform::FindFile(from))
        from = found->path;
    if (!platform::MoveFileNoOverwrite(from, SongPath(m_strCurrentBook, newName))) {
        ui::MessageBoxWithDetail("File not renamed.\n\nPossible bad filename.\n\n",
                                 platform::ErrorText(), platform::ShowControls(newName),
                                 ui::Buttons::Ok, ui::Icon::None, this);
        return;
    }
    SetRedraw(false);
    // The entry renamed is the one to go, even when another song's name differs from it only
    // in letter case.
    if (position >= m_songList.Count() || m_songList.TextAt(position) != name)
        position = m_songList.FindExact(name);
    m_songList.Remove(position);
    m_songList.InsertSorted(newName);
    MarkBookChanged(m_strCurrentBook, true);
    m_renameButton.SetEnabled(false);
    m_deleteButton.SetEnabled(false);
    SetRedraw(true);
    Invalidate(true);
}

std::string CMidiplayDlg::AskNewName(const std::string& name) {
    m_renameFileDlg.m_currentName = name;
    m_renameFileDlg.m_newName = name;
    for (;;) {
        if (m_renameFileDlg.DoModal() != ui::IDOK)
            return {};
        std::string newName = platform::Trim(m_renameFileDlg.m_newName);
        if (IsAcceptableTypedName(newName)) {
            // Letter case is ignored: renaming a song to its own name in other letters is
            // refused like any name already taken.
            if (!platform::FindFile(SongPath(m_strCurrentBook, newName)))
                return newName;
            ui::MessageBox("File '" + newName + "' already exists in the song directory.",
                           "Rename Error", ui::Buttons::Ok, ui::Icon::None, this);
        } else {
            ui::MessageBox("Invalid filename '" + platform::ShowControls(newName) + "'.",
                           "Rename Error", ui::Buttons::Ok, ui::Icon::None, this);
        }
        m_renameFileDlg.m_newName = name;
    }
}
