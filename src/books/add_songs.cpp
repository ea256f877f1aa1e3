// "Add -->" and double-click: each chosen file becomes a song of the current Book, converted on
// the way (a SysEx dump wrapped into MIDI, a format 1 file merged into format 0, any other file
// copied as it is) under its song name; a clash with a song of the Book goes through the
// Duplicate Filename dialog.
#include "books/add_songs.h"

#include <algorithm>
#include <vector>

#include "books/add_summary.h"
#include "books/book_window.h"
#include "books/dupFileDlg.h"
#include "books/name_rules.h"
#include "books/remove_rename.h"
#include "books/song_source.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/conversion_files.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/host.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/progress.h"
#include "workspace/globals.h"

std::int32_t g_selectedItems[books::kMaxSelectedItems];

namespace books {

namespace {

void Report(const std::string& text, std::optional<std::string> caption, const ui::Dialog* owner,
            const std::string& reason = {}) {
    ui::MessageBoxWithDetail(text, reason, std::move(caption), ui::Buttons::Ok, ui::Icon::None,
                             owner);
}

void ReportNotCopied(BookWindow& w, const std::string& source, const std::string& reason) {
    Report("Could not copy '" + source + "' to Book '" + w.CurrentBook() + "'.", "ERROR",
           &w.Window(), reason);
}

void ReportNotFound(BookWindow& w, const std::string& entry) {
    Report("Could not add file '" + entry + "'.\n\n File does not exist in " +
               platform::GetWorkingDir().value_or(std::string()) + ".",
           "File Not Found", &w.Window());
}

// The file named by an entry of the available list, found with letter case ignored (as the
// list shows names); only a regular file is a song source.
std::optional<platform::FoundFile> FindSource(const std::string& entry) {
    std::optional<platform::FoundFile> file = platform::FindFile(entry);
    if (file && !file->regular)
        file.reset();
    return file;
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
std::optional<MadeSong> MakeSong(BookWindow& w, const SongSource& source,
                                 const std::string& folder) {
    if (source.read == midi::SourceRead::TooLarge) {
        Report("Could not add file '" + source.name +
                   "'.\n\n It is larger than 64 MB, too large for a song.",
               "ERROR", &w.Window());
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
        Report("MIDI file type1 to type0 conversion failed on file " + source.name, "ERROR",
               &w.Window(),
               source.read == midi::SourceRead::Read ? midi::WhyNotConverted(bytes)
                                                     : source.unreadable);
        return std::nullopt;
    }
    // A file that is not format 1 is the song as it is.
    const std::vector<unsigned char>& song = result == midi::kConverted ? converted : bytes;
    std::optional<platform::NewFile> file = platform::NewFile::Create(folder);
    if (!file || !file->Write(song.data(), song.size())) {
        ReportNotCopied(w, source.name, platform::ErrorText());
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
int PlaceSong(BookWindow& w, MadeSong song, const std::string& source,
              const std::string& destination) {
    // A song whose name differs only in letter case counts as there already (looked up once
    // the song is made, which may have taken a while). The name itself is never taken from
    // another file: the link refuses it.
    if (platform::FindFile(destination)) {
        ReportNotCopied(w, source, "A file of that name is in the Book's folder already.");
        return 0;
    }
    if (!song.file.Link(destination)) {
        ReportNotCopied(w, source, platform::ErrorText());
        return 0;
    }
    w.AddToBookSize(static_cast<std::int32_t>(static_cast<std::uint32_t>(song.bytes)));
    AddSummary::Added(destination);
    return 1;
}

// The song of `source` added under `songName`, or, when the Book has a song of that name, what
// the Duplicate Filename dialog (or "Overwrite All") says.
void AddOrAskAboutClash(BookWindow& w, const std::string& entry, const SongSource& source,
                        const std::string& songName) {
    const workspace::BookPlaces book = w.CurrentBookPlaces();
    if (w.SongList().FindExact(songName) < 0) {
        const std::string destination = SongPath(book, songName);
        if (platform::FindFile(destination)) {
            Report("File '" + songName + "' already exists in Book's directory", std::nullopt,
                   &w.Window());
        } else if (CopyFileToBook(w, source, destination) == 1) {
            w.InsertSong(songName);
            w.MarkBookChanged(book.name, true);
        }
        return;
    }
    if (w.OverwriteAll())
        return OverwriteSong(w, entry, source);
    CDupFileDlg& dupFileDlg = w.DupFileDlg();
    dupFileDlg.m_name = songName;
    switch (dupFileDlg.DoModal()) {
        case IDC_COPYAS: {
            const std::string newName = dupFileDlg.m_newName;
            if (CopyFileToBook(w, source, SongPath(book, newName)) == 1) {
                w.InsertSong(newName);
                w.MarkBookChanged(book.name, true);
            }
            break;
        }
        case IDC_OVERWRITE:
            OverwriteSong(w, entry, source);
            break;
        case IDC_OVERWRITEALL:
            w.SetOverwriteAll(true);
            OverwriteSong(w, entry, source);
            break;
        default:
            break;
    }
}

}  // namespace

void AddSelectedFiles(BookWindow& w) {
    const ui::ListBox& fileList = w.FileList();
    std::vector<int> selection = fileList.Selection();
    int n = static_cast<int>(std::min<std::size_t>(selection.size(), kMaxSelectedItems));
    std::copy_n(selection.begin(), n, g_selectedItems);
    // Every selected file counts, also one that will only overwrite a song.
    if (n + w.SongList().Count() > kMaxBookSongs) {
        Report("Only 400 files may be selected for Installation to Sorvane", "Error", &w.Window());
    } else {
        w.SetOverwriteAll(false);
        AddSummary summary(w);
        ui::Progress progress("Adding songs", n);
        for (int i = 0; i < n; ++i) {
            // A Refresh during the batch (a song that vanished while being overwritten) may
            // have shortened the list; a position past its end names no file any more.
            if (g_selectedItems[i] >= fileList.Count())
                continue;
            std::string entry = fileList.TextAt(g_selectedItems[i]);
            // Cancel stops between files: every song added so far stays.
            if (!progress.Begin(i, entry))
                break;
            AddFileToBook(w, entry);
        }
    }
    w.Window().Invalidate(false);
}

void AddFileAtCaret(BookWindow& w) {
    const ui::ListBox& fileList = w.FileList();
    int caret = fileList.Caret();
    if (caret < 0 || caret >= fileList.Count())
        return;
    w.SetOverwriteAll(false);
    AddSummary summary(w);
    AddFileToBook(w, fileList.TextAt(caret));
}

void AddFileToBook(BookWindow& w, const std::string& entry) {
    AddSummary::Begin(entry);
    std::optional<platform::FoundFile> file = FindSource(entry);
    if (!file) {
        ReportNotFound(w, entry);
    } else if (std::string songName = SongNameOf(file->entry.name);
               !AddSummary::SkipsHiddenName(entry, songName)) {
        // (A hidden song name would be no song of the Book: never listed, never installed.)
        const SongSource source = ReadSongSource(file->entry.name);
        // A file that holds no song is neither asked about nor put in a song's place.
        if (!SkipsNoSong(entry, source))
            AddOrAskAboutClash(w, entry, source, songName);
    }
    w.AddButton().SetEnabled(false);
    w.FileList().SelectRange(0, w.FileList().Count() - 1, false);
}

void OverwriteSong(BookWindow& w, const std::string& entry, const SongSource& source) {
    // The song is named as the add names it: the title before the last ".".
    int position = w.SongList().FindExact(SongNameOf(entry));
    if (position < 0)
        return;
    // The new song is made in full before the old one goes: a failed conversion or a full
    // disk leaves the Book's song as it was.
    const workspace::BookPlaces book = w.CurrentBookPlaces();
    std::optional<MadeSong> song = MakeSong(w, source, book.folder);
    if (!song)
        return;
    // A song that cannot be removed has been reported once; with "Overwrite All" the file is
    // skipped, for asking again would come straight back here.
    if (!DeleteSong(w, position)) {
        if (!w.OverwriteAll())
            AddFileToBook(w, entry);
        return;
    }
    std::string songName = SongNameOf(source.name);
    if (PlaceSong(w, std::move(*song), source.name, SongPath(book, songName)) == 1) {
        w.InsertSong(songName);
        w.MarkBookChanged(book.name, true);
    }
}

int CopyFileToBook(BookWindow& w, const SongSource& source, const std::string& destination) {
    std::optional<MadeSong> song = MakeSong(w, source, w.CurrentBookPlaces().folder);
    return song ? PlaceSong(w, std::move(*song), source.name, destination) : 0;
}

}  // namespace books
