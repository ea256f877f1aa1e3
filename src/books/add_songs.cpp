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
#include "books/song_source.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/conversion_files.h"
#include "platform/error_text.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "ui/host.h"
#include "ui/message_box.h"
#include "ui/progress.h"

std::int32_t g_selectedItems[kMaxSelectedItems];

namespace {

void Report(const std::string& text, std::optional<std::string> caption, const ui::Dialog* owner,
            const std::string& reason = {}) {
    ui::MessageBoxWithDetail(text, reason, std::move(caption), ui::Buttons::Ok, ui::Icon::None,
                             owner);
}

void ReportNotCopied(const CMidiplayDlg& dlg, const std::string& source,
                     const std::string& reason) {
    Report("Could not copy '" + source + "' to Book '" + dlg.m_strCurrentBook + "'.", "ERROR", &dlg,
           reason);
}

void ReportNotFound(const CMidiplayDlg& dlg, const std::string& entry) {
    Report("Could not add file '" + entry + "'.\n\n File does not exist in " +
               platform::GetWorkingDir().value_or(std::string()) + ".",
           "File Not Found", &dlg);
}

// The file named by an entry of the available list, found with letter case ignored (as the
// list shows names); only a regular file is a song source.
std::optional<platform::FoundFile> FindSource(const std::string& entry) {
    std::optional<platform::FoundFile> file = platform::FindFile(entry);
    if (file && !file->regular)
        file.reset();
    return file;
}

std::string BookFolder(const CMidiplayDlg& dlg) {
    return platform::JoinPath(g_strHomeDir, dlg.m_strCurrentBook);
}

// True once the user cancelled the progress window of the running batch (a single file has
// none). A conversion asks this between its steps.
bool BatchCancelled() {
    return ui::CurrentHost().ProgressCancelled();
}

// A song made complete in the Book's folder, not yet named.
struct MadeSong {
    platform::NewFile file;
    std::size_t bytes;  // how long it is
};

// The song made of `source` (converted where it needs to be), complete in `folder` but not
// yet named; nothing when it could not be made, which has then been reported. The source was
// read once, and the song is written once.
std::optional<MadeSong> MakeSong(CMidiplayDlg& dlg, const SongSource& source,
                                 const std::string& folder) {
    if (source.read == midi::SourceRead::TooLarge) {
        Report("Could not add file '" + source.name +
                   "'.\n\n It is larger than 64 MB, too large for a song.",
               "ERROR", &dlg);
        return std::nullopt;
    }
    const std::vector<unsigned char>& bytes = source.bytes;
    std::vector<unsigned char> converted;
    midi::ConversionFacts facts;
    int result = midi::kConvertFailed;
    if (source.read == midi::SourceRead::Read) {
        if (source.sysex) {
            midi::ConvertSysexToMidi(bytes, converted, &facts);
            result = midi::kConverted;
        } else {
            result = midi::ConvertType1ToType0(bytes, converted, BatchCancelled,
                                               midi::MergeMethod::OnePass, &facts);
        }
    }
    if (result == midi::kConvertCancelled) {
        // Nothing of the file is kept; the batch sees the cancel before its next file.
        return std::nullopt;
    }
    if (result == midi::kConvertFailed) {
        Report("MIDI file type1 to type0 conversion failed on file " + source.name, "ERROR", &dlg,
               source.read == midi::SourceRead::Read ? midi::WhyNotConverted(bytes)
                                                     : source.unreadable);
        return std::nullopt;
    }
    // A file that is not format 1 is the song as it is.
    const std::vector<unsigned char>& song = result == midi::kConverted ? converted : bytes;
    std::optional<platform::NewFile> file = platform::NewFile::Create(folder);
    if (!file || !file->Write(song.data(), song.size())) {
        ReportNotCopied(dlg, source.name, platform::ErrorText());
        return std::nullopt;
    }
    AddSummary::Made(bytes, source.sysex, facts);
    return MadeSong{std::move(*file), song.size()};
}

// Skips a source that holds no song at all, so that it neither becomes a song nor replaces
// one; true when it did.
bool SkipsNoSong(const std::string& entry, const SongSource& source) {
    const std::string why = WhyNoSong(source);
    if (why.empty())
        return false;
    AddSummary::Skipped(entry, "not a song: " + why);
    return true;
}

// Gives the made song its name in the Book and counts its bytes; 1 when it took the name.
int PlaceSong(CMidiplayDlg& dlg, MadeSong song, const std::string& source,
              const std::string& destination) {
    // A song whose name differs only in letter case counts as there already (looked up once
    // the song is made, which may have taken a while). The name itself is never taken from
    // another file: the link refuses it.
    if (platform::FindFile(destination)) {
        ReportNotCopied(dlg, source, "A file of that name is in the Book's folder already.");
        return 0;
    }
    if (!song.file.Link(destination)) {
        ReportNotCopied(dlg, source, platform::ErrorText());
        return 0;
    }
    dlg.m_nBookBytes += static_cast<std::int32_t>(static_cast<std::uint32_t>(song.bytes));
    dlg.ShowBookSize(dlg.m_nBookBytes);
    AddSummary::Added(destination);
    return 1;
}

// The song of `source` added under `songName`, or, when the Book has a song of that name, what
// the Duplicate Filename dialog (or "Overwrite All") says.
void AddOrAskAboutClash(CMidiplayDlg& dlg, const std::string& entry, const SongSource& source,
                        const std::string& songName) {
    const std::string& book = dlg.m_strCurrentBook;
    if (dlg.m_songList.FindExact(songName) < 0) {
        const std::string destination = SongPath(book, songName);
        if (platform::FindFile(destination)) {
            Report("File '" + songName + "' already exists in Book's directory", std::nullopt,
                   &dlg);
        } else if (dlg.CopyFileToBook(source, destination) == 1) {
            dlg.m_songList.InsertSorted(songName);
            dlg.MarkBookChanged(book, true);
        }
        return;
    }
    if (dlg.m_overwriteAll)
        return dlg.OverwriteSong(entry, source);
    dlg.m_dupFileDlg.m_name = songName;
    switch (dlg.m_dupFileDlg.DoModal()) {
        case IDC_COPYAS: {
            const std::string newName = dlg.m_dupFileDlg.m_newName;
            if (dlg.CopyFileToBook(source, SongPath(book, newName)) == 1) {
                dlg.m_songList.InsertSorted(newName);
                dlg.MarkBookChanged(book, true);
            }
            break;
        }
        case IDC_OVERWRITE:
            dlg.OverwriteSong(entry, source);
            break;
        case IDC_OVERWRITEALL:
            dlg.m_overwriteAll = 1;
            dlg.OverwriteSong(entry, source);
            break;
        default:
            break;
    }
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
    std::optional<platform::FoundFile> file = FindSource(entry);
    if (!file) {
        ReportNotFound(*this, entry);
    } else if (std::string songName = SongNameOf(file->entry.name);
               !AddSummary::SkipsHiddenName(entry, songName)) {
        // (A hidden song name would be no song of the Book: never listed, never installed.)
        const SongSource source = ReadSongSource(file->entry.name);
        // A file that holds no song is neither asked about nor put in a song's place.
        if (!SkipsNoSong(entry, source))
            AddOrAskAboutClash(*this, entry, source, songName);
    }
    m_addButton.SetEnabled(false);
    m_fileList.SelectRange(0, m_fileList.Count() - 1, false);
}

void CMidiplayDlg::OverwriteSong(const std::string& entry, const SongSource& source) {
    // The song is named as the add names it: the title before the last ".".
    int position = m_songList.FindExact(SongNameOf(entry));
    if (position < 0)
        return;
    // The new song is made in full before the old one goes: a failed conversion or a full
    // disk leaves the Book's song as it was.
    std::optional<MadeSong> song = MakeSong(*this, source, BookFolder(*this));
    if (!song)
        return;
    // A song that cannot be removed has been reported once; with "Overwrite All" the file is
    // skipped, for asking again would come straight back here.
    if (!DeleteSong(position)) {
        if (!m_overwriteAll)
            AddFileToBook(entry);
        return;
    }
    std::string songName = SongNameOf(source.name);
    if (PlaceSong(*this, std::move(*song), source.name, SongPath(m_strCurrentBook, songName)) ==
        1) {
        m_songList.InsertSorted(songName);
        MarkBookChanged(m_strCurrentBook, true);
    }
}

int CMidiplayDlg::CopyFileToBook(const SongSource& source, const std::string& destination) {
    std::optional<MadeSong> song = MakeSong(*this, source, BookFolder(*this));
    return song ? PlaceSong(*this, std::move(*song), source.name, destination) : 0;
}
