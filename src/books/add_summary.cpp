/*
 * Gathers what happened to each file of one add batch and turns it into a single message box when
 * the summary object is destroyed. The static hooks reach the innermost live summary through
 * g_openSummary and write to the last record of its file list, so Begin has to run before Made and
 * Added, while Skipped begins its own record. Text then combines those records with the Book's
 * song list as it stands at destruction, and an empty result means no box.
 */
#include "books/add_summary.h"

#include <map>

#include "books/book_window.h"
#include "pdb/pdb_names.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "workspace/book_songs.h"
#include "workspace/globals.h"

namespace books {

namespace {

// The summary's lines, each opened by its own text.
constexpr const char* kSongsAddedMessage = "Songs added: ";
constexpr const char* kFilesSkippedMessage = "Files skipped: ";
constexpr const char* kDamagedSongMessage = "Damaged: '";
constexpr const char* kSkippedFileMessage = "Skipped: '";
constexpr const char* kSameRecordNameMessage = "Same record name on the handheld: '";

// Constructors and destructors use this as a stack through outer_, so nested summaries must end in
// reverse order of their creation.
AddSummary* g_openSummary = nullptr;

// With ".mid" as the extension, "Home/Rock/a.b.mid" gives "a.b". Without a slash, rfind's npos
// plus one wraps to 0 and the whole path is the name. The ending is cut by length alone, not
// compared.
std::string SongOfPath(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.size() - g_strMidExt.size());
}

}  // namespace

AddSummary::AddSummary(BookWindow& window) : window_(window), outer_(g_openSummary) {
    g_openSummary = this;
}

AddSummary::~AddSummary() {
    // The outer summary is reopened before the box shows, so whatever is recorded from here on
    // goes to that one.
    g_openSummary = outer_;
    const std::string text = this->Text(window_.SongList().Texts());
    if (!text.empty()) {
        ui::MessageBox(text, kAddSummaryCaption, ui::Buttons::Ok, ui::Icon::Information,
                       &window_.Window());
    }
}

void AddSummary::Begin(const std::string& entry) {
    if (!g_openSummary)
        return;
    std::vector<File>& files = g_openSummary->files_;
    // Only the last record is compared: A, A makes one record, but A, B, A makes three. A reused
    // record keeps what it already holds.
    if (files.empty() || files.back().entry != entry) {
        files.emplace_back();
        files.back().entry = entry;
    }
}

void AddSummary::Made(const std::vector<unsigned char>& bytes, bool sysex,
                      const midi::ConversionFacts& facts) {
    if (!g_openSummary || g_openSummary->files_.empty())
        return;
    g_openSummary->files_.back().damage = midi::DescribeDamageOfConverted(bytes, sysex, facts);
}

void AddSummary::Added(const std::string& destination) {
    if (!g_openSummary || g_openSummary->files_.empty())
        return;
    File& file = g_openSummary->files_.back();
    file.added = true;
    // Stored without folder and extension because Text compares it with the entries of the song
    // list.
    file.song = SongOfPath(destination);
}

void AddSummary::Skipped(const std::string& entry, const std::string& reason) {
    if (!g_openSummary)
        return;
    // Gives the reason a record of its own even when the file was never begun; afterwards the list
    // cannot be empty, so back() is valid.
    Begin(entry);
    g_openSummary->files_.back().reason = reason;
}

// The answer does not depend on an open summary: a hidden name returns true even when there is
// nowhere to record it.
bool AddSummary::SkipsHiddenName(const std::string& entry, const std::string& songName) {
    if (!workspace::IsHiddenName(songName))
        return false;
    Skipped(entry, "its song name '" + songName + "' would be hidden");
    return true;
}

std::string AddSummary::Text(const std::vector<std::string>& bookSongs) const {
    std::size_t added = 0, merged = 0, wrapped = 0;
    bool worthSaying = false;
    std::string lines;
    for (const File& f : files_) {
        if (!f.added) {
            if (!f.reason.empty()) {
                lines += kSkippedFileMessage + f.entry + "' (" + f.reason + ")\n";
                worthSaying = true;
            }
            continue;
        }
        // Merged and wrapped songs are counted but do not set worthSaying, so conversions alone
        // bring up no box.
        ++added;
        merged += f.damage.conversion == midi::DamageReport::Conversion::Merged ? 1 : 0;
        wrapped += f.damage.conversion == midi::DamageReport::Conversion::Wrapped ? 1 : 0;
        if (f.damage.damaged) {
            lines += kDamagedSongMessage + f.entry + "' (" + f.damage.LossText() + ")\n";
            worthSaying = true;
        }
    }

    // Songs whose record names are the same bytes on the handheld, where one of them is new;
    // in the order of the song list.
    std::map<std::string, std::vector<std::string>> byRecordName;
    // The map iterates in byte order, so this list keeps the order in which each record name first
    // appeared.
    std::vector<std::string> recordNames;
    for (const std::string& song : bookSongs) {
        std::vector<std::string>& same = byRecordName[pdb::RecordNameBytes(song + g_strMidExt)];
        if (same.empty())
            recordNames.push_back(pdb::RecordNameBytes(song + g_strMidExt));
        same.push_back(song);
    }
    for (const std::string& record : recordNames) {
        const std::vector<std::string>& songs = byRecordName[record];
        bool touched = false;
        for (const File& f : files_) {
            for (const std::string& song : songs) touched = touched || (f.added && f.song == song);
        }
        if (songs.size() < 2 || !touched)
            continue;
        std::string names;
        // The message opens the first quote and the line after the loop closes the last: songs a,
        // b, c become 'a', 'b' and 'c'.
        for (std::size_t i = 0; i < songs.size(); ++i)
            names += (i == 0 ? "" : i + 1 == songs.size() ? "' and '" : "', '") + songs[i];
        lines += kSameRecordNameMessage + names + "'\n";
        worthSaying = true;
    }
    if (!worthSaying)
        return {};

    std::string text = kSongsAddedMessage + std::to_string(added) +
                       " (format 1 merged: " + std::to_string(merged) +
                       ", SysEx wrapped: " + std::to_string(wrapped) + ")\n";
    // Each record is either added or not, so 5 records with 3 added give 2 skipped, including
    // those without a reason.
    text += kFilesSkippedMessage + std::to_string(files_.size() - added) + "\n\n";
    text += lines;
    text.pop_back();
    return text;
}

}  // namespace books
