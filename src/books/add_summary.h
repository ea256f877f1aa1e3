// What one "Add -->", double-click or drop did, told in one message box at its end when it met
// anything worth saying: a damaged file added (and what its conversion lost), a file skipped
// for a reason of its own (not a song, a hidden song name), two songs of the Book that get the
// same record name on the handheld. Nothing is said when all went plainly; a file refused with
// a message of its own is only counted among the skipped.
//
//   Songs added: 3 (format 1 merged: 1, SysEx wrapped: 1)
//   Files skipped: 2
//
//   Damaged: 'Broken.mid' (1 event cut at the end of track 3; 2 of 5 tracks missing)
//   Skipped: 'notes.txt' (not a song)
//   Same record name on the handheld: 'a.b' and 'a.c'
//
// The add flow records into the summary that is open (the static hooks do nothing when none
// is); the box is shown when the summary closes, after the batch's progress window.
#pragma once

#include <string>
#include <vector>

#include "midi/damage_report.h"

namespace books {

class BookWindow;

class AddSummary {
  public:
    explicit AddSummary(BookWindow& window);
    ~AddSummary();  // shows the box, when there is anything to say
    AddSummary(const AddSummary&) = delete;
    AddSummary& operator=(const AddSummary&) = delete;

    // The add of the file named `entry` begins (again, when the entry is the one begun last:
    // an overwrite adds its file a second time).
    static void Begin(const std::string& entry);
    // The file begun last, read as `bytes` (a SysEx dump when `sysex`), was made into a song
    // by a conversion that learnt `facts`; what the making lost is read from those bytes where
    // the facts do not tell it.
    static void Made(const std::vector<unsigned char>& bytes, bool sysex,
                     const midi::ConversionFacts& facts);
    // The song made last took its name: the song file `destination` of the Book.
    static void Added(const std::string& destination);
    // `entry` is not added, for `reason`.
    static void Skipped(const std::string& entry, const std::string& reason);
    // Skips the file begun last when its song name would be hidden, which no Book counts as a
    // song; true when it did.
    static bool SkipsHiddenName(const std::string& entry, const std::string& songName);

    // The box's text for the Book's songs `bookSongs` after the batch; empty when all went
    // plainly.
    std::string Text(const std::vector<std::string>& bookSongs) const;

  private:
    struct File {
        std::string entry;
        bool added = false;
        std::string song;    // the song's name in the Book, once added
        std::string reason;  // why it was skipped, when it has a reason of its own
        midi::DamageReport damage;
    };

    BookWindow& window_;
    AddSummary* outer_;
    std::vector<File> files_;
};

inline constexpr const char* kAddSummaryCaption = "Add Summary";

}  // namespace books
