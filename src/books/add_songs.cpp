// "Add -->" and double-click: each chosen file becomes a song of the current Book, converted on
// the way (a SysEx dump wrapped into MIDI, a format 1 file merged into format 0, any other file
// copied as it is) under its song name; a clash with a song of the Book goes through the
// Duplicate Filename dialog.
#include "books/add_songs.h"

#include <algorithm>
#include <vector>

#include "app/globals.h"
#include "app/midiplayDlg.h"
#include "books/add_summary.h"
#include "books/name_rules.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/temp_name.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "ui/message_box.h"
#include "ui/progress.h"

std::int32_t g_selectedItems[kMaxSelectedItems];

namespace {
void Report(const std::string& text, std::optional<std::string> caption, const ui::Dialog* owner) {
    ui::MessageBox(text, std::move(caption), ui::Buttons::Ok, ui::Icon::None, owner);
}
}  // namespace

void CMidiplayDlg::OnAdd() {
    std::vector<int> selection = m_fileList.Selection();
    int n = static_cast<int>(std::min<std::size_t>(selection.size(), kMaxSelectedItems));
    std::copy_n(selection.begin(), n, g_selectedItems);
    // Every selected file counts, also one that will only overwrite a song.
    if (n + m_songList.Count() > kMaxBookSongs) {
        Report("Only 400 files may be selected for Installation to Sorvane", "Error", this);
    } else {
        m_overwriteAll = 0;
        AddSummary summary(*this);
        ui::Progress progress("Adding songs", n);
        for (int i = 0; i < n; ++i) {
            // A Refresh during the batch (a song that vanished while being overwritten) may
            // have shortened the list; a position past its end names no file any more.
            if (g_selectedItems[i] >= m_fileList.Count())
                continue;
            std::string entry = m_fileList.TextAt(g_selectedItems[i]);
            // Cancel stops between files: every song added so far stays.
            if (!progress.Begin(i, entry))
                break;
            AddFileToBook(entry);
        }
    }
    Invalidate(false);
}

void CMidiplayDlg::OnDblClkAvailableList() {
    int caret = m_fileList.Caret();
    if (caret < 0 || caret >= m_fileList.Count())
        return;
    m_overwriteAll = 0;
    AddSummary summary(*this);
    AddFileToBook(m_fileList.TextAt(caret));
}

void CMidiplayDlg::AddFileToBook(const std::string& entry) {
    AddSummary::Begin(entry);
    // The entry names a file of the working directory, found as the desktop finds it, letter
    // case ignored.
    std::optional<platform::FoundFile> file = platform::FindFile(entry);
    if (!file) {
        Report("Could not add file '" + entry + "'.\n\n File does not exist in " +
                   platform::GetWorkingDir().value_or(std::string()) + ".",
               "File Not Found", this);
    } else {
        const std::string& source = file->entry.name;
        std::string songName = SongNameOf(source);
        std::string destination = SongPath(m_strCurrentBook, songName);
        if (AddSummary::SkipsHiddenName(entry, songName)) {
            // Added, it would be no song of the Book: never listed, never installed.
        } else if (m_songList.FindExact(songName) < 0) {
            if (platform::FindFile(destination)) {
                Report("File '" + songName + "' already exists in Book's directory", std::nullopt,
                       this);
            } else if (CopyFileToBook(source, destination) == 1) {
                m_songList.InsertSorted(songName);
                MarkBookChanged(m_strCurrentBook, true);
            }
        } else if (m_overwriteAll) {
            OverwriteSong(entry);
        } else {
            m_dupFileDlg.m_name = songName;
            switch (m_dupFileDlg.DoModal()) {
                case IDC_COPYAS: {
                    const std::string newName = m_dupFileDlg.m_newName;
                    if (CopyFileToBook(source, SongPath(m_strCurrentBook, newName)) == 1) {
                        m_songList.InsertSorted(newName);
                        MarkBookChanged(m_strCurrentBook, true);
                    }
                    break;
                }
                case IDC_OVERWRITE:
                    OverwriteSong(entry);
                    break;
                case IDC_OVERWRITEALL:
                    m_overwriteAll = 1;
                    OverwriteSong(entry);
                    break;
                default:
                    break;
            }
        }
    }
    m_addButton.SetEnabled(false);
    m_fileList.SelectRange(0, m_fileList.Count() - 1, false);
}

void CMidiplayDlg::OverwriteSong(const std::string& entry) {
    // The song is named as the add names it: the title before the last ".".
    int position = m_songList.FindExact(SongNameOf(entry));
    if (position < 0)
        return;
    // A song that cannot be removed has been reported once; with "Overwrite All" the file is
    // skipped, for asking again would come straight back here.
    if (!DeleteSong(position) && m_overwriteAll)
        return;
    AddFileToBook(entry);
}

int CMidiplayDlg::CopyFileToBook(const std::string& source, const std::string& destination) {
    std::optional<std::string> temp = MakeTempName();
    if (!temp) {
        Report("Failed to make temp filename in module 'midiplayDlg'", "ERROR", this);
        return 0;
    }
    int result = 0;
    bool sysex = platform::EndsWithIgnoreCase(source, g_strSyxExt);
    int converted =
        sysex ? ConvertSysexToMidi(source, *temp, this) : ConvertType1ToType0(source, *temp, this);
    if (converted == 0) {
        Report("MIDI file type1 to type0 conversion failed on file " + source, "ERROR", this);
    } else {
        // A song whose name differs only in letter case counts as there already. The copy
        // takes the song's name only once it is whole; the converted file, which is ours and
        // whole, takes the name itself where it can.
        bool copied = !platform::FindFile(destination) &&
                      (converted == 1 ? platform::PlaceFileNoOverwrite(*temp, destination)
                                      : platform::CopyFileNoOverwrite(source, destination));
        if (!copied) {
            Report("Could not copy '" + source + "' to Book '" + m_strCurrentBook + "'.", "ERROR",
                   this);
        } else {
            if (std::optional<std::uint64_t> size = platform::FileSize(destination)) {
                m_nBookBytes += static_cast<std::int32_t>(static_cast<std::uint32_t>(*size));
                ShowBookSize(m_nBookBytes);
            }
            result = 1;
            AddSummary::Added(source, destination);
        }
    }
    platform::DeleteFile(*temp);
    return result;
}
