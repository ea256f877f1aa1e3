// "Add -->" and double-click: conversion on the way in, the 400-song check, name clashes and
// the Duplicate Filename dialog, and every failure leaving the Book and the temporary folder
// as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "books/name_rules.h"
#include "books_fixture.h"
#include "midi/1to0.h"
#include "midi/SysexToMidi.h"
#include "midi/smf_reader.h"
#include "platform/fault.h"
#include "support/midi_builder.h"
#include "ui/dialog.h"

namespace books_test {
namespace {

using midi_test::Bytes;
using midi_test::MidiFile;
using midi_test::Track;
using test::Click;
using test::FileExists;
using test::ListNames;
using test::TextOf;
using test::Type;
using V = std::vector<std::string>;

// The key is the one thing that varies, so tests that give sources different keys can tell by a
// byte comparison which one reached the Book. With its one note the file is 34 bytes long: 14 of
// header, 8 of track header and three events of 4 bytes.
Bytes Format0(int key = 60) {
    return MidiFile()
        .Format(0)
        .Add(Track().Note(0, 0x90, key, 100).Note(96, 0x80, key, 0).EndOfTrack())
        .Build();
}

// The events of the second and third tracks fall between one another, at ticks 0, 48, 96, 96 and
// 0, 24, 120, and the second track uses running status. A merge that only joined the tracks end to
// end, or dropped a status byte, would therefore not give a whole file.
Bytes Format1() {
    return MidiFile()
        .Format(1)
        .Add(Track().Tempo(0, 500000).Meta(0, 0x03, "Tempo map").EndOfTrack())
        .Add(Track()
                 .Note(0, 0x90, 60, 100)
                 .Running(48, 64, 100)
                 .Note(48, 0x80, 60, 0)
                 .Running(0, 64, 0)
                 .EndOfTrack())
        .Add(Track().Program(0, 0xC1, 5).Note(24, 0x91, 40, 90).Note(96, 0x81, 40, 0).EndOfTrack())
        .Build();
}

// Format 1 files that hold a song but that the merge cannot take: the first track cut after
// its first note, and a header that declares no track.
Bytes Format1FirstTrackCut() {
    // The end-of-track event takes 4 bytes, 00 FF 2F 00. Dropping the last two leaves the note
    // complete and the file ending inside the next event, while the track header still declares
    // the full 8 bytes.
    Bytes bytes = MidiFile().Format(1).Add(Track().Note(0, 0x90, 60, 100).EndOfTrack()).Build();
    bytes.resize(bytes.size() - 2);
    return bytes;
}
// The track chunk is really there and complete; only the count in the header denies it. The
// failure thus comes from the header alone, not from damaged events.
Bytes Format1NoTrackDeclared() {
    return MidiFile()
        .Format(1)
        .TrackCount(0)
        .Add(Track().Note(0, 0x90, 60, 100).EndOfTrack())
        .Build();
}

// Two messages stand one after the other, so a conversion that stopped after the first would lose
// data.
Bytes SysexDump() {
    return midi_test::Cat({midi_test::SysexMessage(midi_test::Hex("41 10 42 12 40 00 7F 00 41")),
                           midi_test::SysexMessage(midi_test::Hex("7E 7F 09 01"))});
}

// Built from the iterator range and not from a C string, because MIDI data is full of zero bytes
// that would end the text early.
std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Each test drives the real dialog: it prepares the Book and the source files, opens the window,
// queues the answers to the dialogs it expects, then calls Add and looks at the boxes, the folder
// and the lists. TMP points to a private folder, so that a file left behind by an add can be seen.
class AddSongsTest : public BooksTest {
  protected:
    void SetUp() override {
        BooksTest::SetUp();
        // A sibling of the songs folder, so that nothing written here shows up among the available
        // files or in a Book.
        tmp_ = (std::filesystem::path(home_.Songs()).parent_path() / "tmp").string();
        test::MakeDirs(tmp_);
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // need not stay valid after the environment changes. When TMP was not set, savedTmp_ stays
        // empty.
        if (const char* old = std::getenv("TMP"))
            savedTmp_ = old;
        ::setenv("TMP", tmp_.c_str(), 1);
    }
    // TMP belongs to the whole process, so it has to be put back for the tests that run later. A
    // variable that was unset is removed again and not left as an empty string, which programs may
    // treat differently.
    void TearDown() override {
        if (savedTmp_) {
            ::setenv("TMP", savedTmp_->c_str(), 1);
        } else {
            ::unsetenv("TMP");
        }
        BooksTest::TearDown();
    }

    // ASSERT_TRUE in a helper returns from the helper only: the test is marked as failed but goes
    // on with its next line.
    void MakeSource(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(midi_test::WriteFileBytes(Source(name), bytes));
    }
    // What the conversion itself makes of a source file, for comparison.
    std::string Converted(const std::string& name) {
        // The result is removed again once it is read, because a test may call ExpectNoTempLeft
        // afterwards and this file lies in the folder it lists.
        std::string out = tmp_ + "/expected";
        // Only these two spellings are taken as SysEx; a source named ".Syx" would go to the type
        // 1 conversion.
        bool sysex = name.ends_with(".syx") || name.ends_with(".SYX");
        int r = sysex ? midi::ConvertSysexToMidi(Source(name), out)
                      : midi::ConvertType1ToType0(Source(name), out);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r, 1) << name;
        std::string bytes = test::ReadFile(out);
        std::remove(out.c_str());
        return bytes;
    }
    // Dialogs that the batch opens are answered while this click is being handled, so DupDialog
    // has to be called before Add.
    void Add(const std::vector<std::string>& names) {
        SelectFiles(names);
        Click(dlg_, IDC_ADD);
    }
    // The next Duplicate Filename dialog: records its caption and offered name, then acts.
    struct DupSeen {
        std::string caption, offered;
    };
    // Each call answers one dialog, and further calls queue up for the ones after it. The variable
    // behind seen is written during the later Add, so it must still exist then.
    void DupDialog(std::function<void(ui::Dialog&)> act, DupSeen* seen = nullptr) {
        host_.OnDialog(IDD_DUPFILE, [act, seen](ui::Dialog& d) {
            // Recorded before act runs, because act may type over the offered name or end the
            // dialog.
            if (seen)
                *seen = {d.Caption(), TextOf(d, IDC_DUP_NEWNAME)};
            act(d);
        });
    }
    // The id is captured by value: the returned function runs long after this call has ended.
    static std::function<void(ui::Dialog&)> Press(int id) {
        return [id](ui::Dialog& d) { Click(d, id); };
    }
    static std::function<void(ui::Dialog&)> CopyAs(const std::string& name) {
        return [name](ui::Dialog& d) {
            Type(d, IDC_DUP_NEWNAME, name);
            Click(d, IDC_COPYAS);
        };
    }
    // After every add the available list has no selection and "Add -->" is disabled.
    void ExpectAddReset() {
        // The selection count belongs to the list box and not to the general control, hence the
        // cast. A wrong type gives null, and the assertion leaves the helper before the pointer is
        // used.
        auto* files = dynamic_cast<ui::ListBox*>(dlg_.GetControl(IDC_FILELIST));
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->SelectedCount(), 0);
        EXPECT_FALSE(test::IsEnabled(dlg_, IDC_ADD));
    }
    void ExpectNoTempLeft() { EXPECT_TRUE(ListNames(tmp_).empty()) << Why(); }

    std::string tmp_;
    // Optional, to tell a TMP that was not set from one that was set to nothing.
    std::optional<std::string> savedTmp_;
};

// A song name keeps at most 11 characters, counted as characters and not as bytes: "Für Elise und
// mehr" becomes "Für Elise u", which is 12 bytes in UTF-8. Only the last extension goes, so
// "a.b.c.mid" stays "a.b.c".
TEST_F(AddSongsTest, EachKindArrivesConvertedUnderItsSongName) {
    MakeBook("Book1");
    MakeSource("Plain.mid", Format0());
    MakeSource("Merged.mid", Format1());
    MakeSource("Bach.SYX", SysexDump());
    MakeSource("A Very Long Song Title.mid", Format0(62));
    MakeSource("a.b.c.mid", Format0(64));
    MakeSource("Für Elise und mehr.mid", Format0(65));
    OpenWindow("Book1");
    Add({"A Very Long Song Title.mid", "Bach.SYX", "Für Elise und mehr.mid", "Merged.mid",
         "Plain.mid", "a.b.c.mid"});
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"A Very Long.mid", "Bach.mid", "Für Elise u.mid",
                                             "Merged.mid", "Plain.mid", "a.b.c.mid"}))
        << Why();
    EXPECT_EQ(Songs(), (V{"A Very Long", "Bach", "Für Elise u", "Merged", "Plain", "a.b.c"}));
    // Format 0 is copied byte for byte; the others are what their conversion makes.
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Plain.mid"), AsString(Format0()));
    // Equality with Converted shows that the add used the conversion, but would also hold if the
    // conversion were wrong. Reading the bytes back checks separately that one whole format 0
    // track came out.
    std::string merged = test::ReadFile(home_ / "Book1/Merged.mid");
    EXPECT_EQ(merged, Converted("Merged.mid"));
    midi::SmfFile smf = midi::ReadSmf(Bytes(merged.begin(), merged.end()));
    EXPECT_EQ(smf.format, 0);
    EXPECT_EQ(smf.trackCount, 1);
    EXPECT_TRUE(smf.Whole()) << smf.FirstProblem();
    std::string bach = test::ReadFile(home_ / "Book1/Bach.mid");
    EXPECT_EQ(bach, Converted("Bach.SYX"));
    EXPECT_EQ(bach.substr(0, 4), "MThd");
    // The expected size is summed from the files on disk, so the text shown must match what was
    // really written and not the sizes of the sources.
    std::uint64_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(home_ / "Book1"))
        total += e.file_size();
    char size[32];
    std::snprintf(size, sizeof size, "%6.2f kbytes", static_cast<double>(total) / 1024.0);
    EXPECT_EQ(SizeText(), size);
    // Six songs went in, yet the Book is listed as changed once.
    EXPECT_EQ(Changed(), (V{"Book1"}));
    ExpectAddReset();
    ExpectNoTempLeft();
}

TEST_F(AddSongsTest, FourHundredSongsAtMostThroughAddButADoubleClickAddsPastThem) {
    std::vector<std::pair<std::string, std::string>> songs;
    // Counting from 1000 keeps all names at four digits, so that their alphabetical order is also
    // their numerical order.
    for (int i = 0; i < 390; ++i) songs.emplace_back("S" + std::to_string(1000 + i) + ".mid", "x");
    MakeBook("Book1", songs);
    V sources;
    for (int i = 0; i < 11; ++i) {
        sources.push_back("New" + std::to_string(10 + i) + ".mid");
        MakeSource(sources.back(), Format0());
    }
    OpenWindow("Book1");
    ASSERT_EQ(Songs().size(), 390u);
    // 390 songs and 11 new ones make 401, one too many. The batch is refused as a whole: not even
    // the ten that would fit are added.
    Add(sources);
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"Error", "Only 400 files may be selected for Installation to Sorvane"}}))
        << Why();
    EXPECT_EQ(Songs().size(), 390u);
    EXPECT_TRUE(Changed().empty());

    // Without this the box of the refused batch would still be there and the next check for no
    // boxes would fail.
    host_.ClearBoxes();
    // Ten files bring the Book to exactly 400, which is still allowed.
    Add(V(sources.begin(), sources.begin() + 10));
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(Songs().size(), 400u);

    // The last available entry is "New20.mid", the one left out of the batch of ten. The
    // double-click takes the Book to 401 without a message.
    test::DoubleClick(dlg_, IDC_FILELIST, static_cast<int>(Available().size()) - 1);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(Songs().size(), 401u);
    EXPECT_TRUE(FileExists(home_ / "Book1/New20.mid"));
    ExpectAddReset();
}

// 399 songs and 2 selected files count as 401, although overwriting would leave the Book at 399.
// The check comes before any clash is looked at: no dialog is scripted here, and the old bytes
// stay.
TEST_F(AddSongsTest, TheCheckCountsFilesThatWouldOnlyOverwrite) {
    std::vector<std::pair<std::string, std::string>> songs;
    for (int i = 0; i < 399; ++i) songs.emplace_back("S" + std::to_string(1000 + i) + ".mid", "x");
    MakeBook("Book1", songs);
    MakeSource("S1000.mid", Format0());
    MakeSource("S1001.mid", Format0());
    OpenWindow("Book1");
    Add({"S1000.mid", "S1001.mid"});
    ASSERT_EQ(host_.Boxes().size(), 1u) << Why();
    EXPECT_EQ(host_.Boxes()[0].caption, "Error");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/S1000.mid"), "x");
}

// The Book is empty at the start, so the clash is with the song that the same batch has just
// added. This needs the song list to be brought up to date after each file and not at the end of
// the batch.
TEST_F(AddSongsTest, TwoFilesOfOneTitleInOneBatchAskForTheSecond) {
    MakeBook("Book1");
    MakeSource("Intro.mid", Format0());
    MakeSource("Intro.syx", SysexDump());
    OpenWindow("Book1");
    DupSeen seen;
    // Cancel drops the second file only; the first stays added, and no message follows.
    DupDialog(Press(ui::IDCANCEL), &seen);
    Add({"Intro.mid", "Intro.syx"});
    EXPECT_EQ(seen.caption, "INTRO already exists in All Songs List");
    EXPECT_EQ(seen.offered, "Intro");
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Intro.mid"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Intro.mid"), AsString(Format0()));
    ExpectAddReset();
    ExpectNoTempLeft();
}

// The name on disk changes from "INTRO.mid" to "intro.mid". If the old file were not removed, a
// file system that tells letter case apart would hold both.
TEST_F(AddSongsTest, OverwriteFindsTheClashIgnoringCaseAndTakesTheNewLetterCase) {
    MakeBook("Book1",
             {{"INTRO.mid", std::string(2048, 'o')}, {"Other.mid", std::string(1024, 'x')}});
    MakeSource("intro.mid", Format0());
    OpenWindow("Book1");
    DupSeen seen;
    DupDialog(Press(IDC_OVERWRITE), &seen);
    Add({"intro.mid"});
    EXPECT_EQ(seen.caption, "INTRO already exists in All Songs List");
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Other.mid", "intro.mid"})) << Why();
    EXPECT_EQ(Songs(), (V{"Other", "intro"}));
    char size[32];
    // The 2048 bytes of the old song must no longer count: 1024 + 34 bytes give 1.03 kbytes.
    std::snprintf(size, sizeof size, "%6.2f kbytes", (1024.0 + Format0().size()) / 1024.0);
    EXPECT_EQ(SizeText(), size);
    EXPECT_EQ(Changed(), (V{"Book1"}));
}

// The new song is made in full before the old one goes: a damaged file, or a Book folder that
// takes no new file (a full disk), leaves the old song and the same messages as a plain add.
TEST_F(AddSongsTest, OverwriteKeepsTheOldSongWhenTheNewOneCannotBeMade) {
    MakeBook("Book1", {{"Broken.mid", "old broken"}, {"Merged.mid", "old merged"}});
    MakeSource("Broken.mid", Format1FirstTrackCut());
    MakeSource("Merged.mid", Format1());
    OpenWindow("Book1");
    // This first add runs before the fault is in place, so it fails on the damaged source itself
    // and not on the copy.
    DupDialog(Press(IDC_OVERWRITE));
    Add({"Broken.mid"});
    // The fault lasts until the end of the test. It matches the Book's folder only, so the source
    // can still be read and converted and the failure comes at the last step.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Copy && path.find("/home/Book1/") != std::string::npos;
    });
    DupDialog(Press(IDC_OVERWRITEALL));
    Add({"Merged.mid"});
    // The boxes of both adds are still there, since nothing clears them in between.
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"ERROR", "MIDI file type1 to type0 conversion failed on file Broken.mid"},
                  {"ERROR", "Could not copy 'Merged.mid' to Book 'Book1'."}}))
        << Why();
    EXPECT_EQ(host_.Boxes().back().detail, "Input/output error");  // the system's reason
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Broken.mid"), "old broken");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Merged.mid"), "old merged");
    // The listing also shows that no half-made new file was left beside the old songs.
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Broken.mid", "Merged.mid"})) << Why();
    EXPECT_EQ(Songs(), (V{"Broken", "Merged"}));
    EXPECT_TRUE(Changed().empty());
    ExpectNoTempLeft();
}

// A source gone from the folder replaces nothing, also after "Overwrite All".
TEST_F(AddSongsTest, OverwriteWithAFileGoneFromTheFolderKeepsTheSong) {
    MakeBook("Book1", {{"Gone.mid", "old"}, {"Here.mid", "old here"}});
    MakeSource("Gone.mid", Format0());
    MakeSource("Here.mid", Format0());
    OpenWindow("Book1");
    // Removed after the window has listed it, so that its entry can still be selected.
    std::filesystem::remove(Source("Gone.mid"));
    DupDialog(Press(IDC_OVERWRITEALL));
    Add({"Here.mid", "Gone.mid"});
    // The one dialog is for "Here.mid". The missing file leads to a message and not to a question,
    // whatever was answered for the other.
    ASSERT_EQ(host_.DialogsRun().size(), 1u) << Why();
    ASSERT_EQ(host_.Boxes().size(), 1u) << Why();
    EXPECT_EQ(host_.Boxes()[0].caption, "File Not Found");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Gone.mid"), "old");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Here.mid"), AsString(Format0()));
    EXPECT_EQ(Songs(), (V{"Gone", "Here"}));
}

// Cut at its first dot, "a.b.mid" would give "a" and the overwrite would hit the wrong song. Cut
// at the last dot it gives "a.b", and "a.mid" keeps its bytes.
TEST_F(AddSongsTest, OverwriteNamesTheSongByTheTitleBeforeTheLastDot) {
    MakeBook("Book1", {{"a.mid", "song a"}, {"a.b.mid", "song a.b"}});
    MakeSource("a.b.mid", Format0());
    OpenWindow("Book1");
    DupDialog(Press(IDC_OVERWRITE));
    Add({"a.b.mid"});
    // Both songs are named "a" on the handheld, as they were before the Add.
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"Add Summary",
                                     "Songs added: 1 (format 1 merged: 0, SysEx wrapped: 0)\n"
                                     "Files skipped: 0\n\n"
                                     "Same record name on the handheld: 'a' and 'a.b'"}}))
        << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.mid"), "song a") << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.b.mid"), AsString(Format0()));
    EXPECT_EQ(Songs(), (V{"a", "a.b"}));
    // No script is left over, which proves that the dialog did open and was answered.
    EXPECT_EQ(host_.PendingScripts(), 0);
}

TEST_F(AddSongsTest, OverwriteAllLastsForOneBatchAndTheNextAddAsksAgain) {
    MakeBook("Book1", {{"One.mid", "old"}, {"Two.mid", "old"}, {"Three.mid", "old"}});
    MakeSource("One.mid", Format0(61));
    MakeSource("Two.mid", Format0(62));
    MakeSource("Three.mid", Format0(63));
    OpenWindow("Book1");
    // One script for three clashes: the answer must carry over to the other two files.
    DupDialog(Press(IDC_OVERWRITEALL));
    Add({"One.mid", "Three.mid", "Two.mid"});
    EXPECT_EQ(host_.DialogsRun(), (std::vector<int>{IDD_DUPFILE}));
    for (const char* n : {"One", "Two", "Three"})
        EXPECT_NE(test::ReadFile(home_ / ("Book1/" + std::string(n) + ".mid")), "old") << n;
    // New contents, so that a silent overwrite by the second Add would show.
    test::WriteFile(home_ / "Book1/One.mid", "old again");
    DupDialog(Press(ui::IDCANCEL));
    Add({"One.mid"});
    // The host's list runs over the whole test: the first entry is from the first batch, the
    // second shows that Overwrite All did not last.
    EXPECT_EQ(host_.DialogsRun(), (std::vector<int>{IDD_DUPFILE, IDD_DUPFILE}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/One.mid"), "old again");
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
}

// Asking again would be pointless here, as Overwrite All would answer the same way each time. The
// file is given up after its message, and the other one is still replaced.
TEST_F(AddSongsTest, ASongThatCannotBeRemovedUnderOverwriteAllIsSkippedAfterOneMessage) {
    MakeBook("Book1", {{"Locked.mid", "old"}, {"Free.mid", "old"}});
    MakeSource("Free.mid", Format0());
    MakeSource("Locked.mid", Format0());
    OpenWindow("Book1");
    // The fault refuses only the removal of the old song; reading the source and writing the new
    // one still work.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Delete && path.ends_with("/Locked.mid");
    });
    DupDialog(Press(IDC_OVERWRITEALL));
    Add({"Free.mid", "Locked.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {kTitle, "Could not delete file '" + (home_ / "Book1/Locked.mid") + "'."}}))
        << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Locked.mid"), "old");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Free.mid"), AsString(Format0()));
    EXPECT_EQ(Songs(), (V{"Free", "Locked"}));
    ExpectNoTempLeft();
}

TEST_F(AddSongsTest, ASongThatCannotBeRemovedAfterOverwriteAsksAgain) {
    MakeBook("Book1", {{"Locked.mid", "old"}});
    MakeSource("Locked.mid", Format0());
    OpenWindow("Book1");
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Delete && path.ends_with("/Locked.mid");
    });
    // The first answer leads to the failed removal and its one message. The same dialog then opens
    // again and takes the second answer, so the user can choose another way out.
    DupDialog(Press(IDC_OVERWRITE));
    DupDialog(Press(ui::IDCANCEL));
    Add({"Locked.mid"});
    EXPECT_EQ(host_.Boxes().size(), 1u) << Why();
    EXPECT_EQ(host_.DialogsRun(), (std::vector<int>{IDD_DUPFILE, IDD_DUPFILE}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Locked.mid"), "old");
}

// A refused name leaves the dialog open for another try, so a single script can go through all six
// names. Only the last one ends it.
TEST_F(AddSongsTest, CopyAsRefusesBadAndTakenNamesAndAcceptsInnerSpaces) {
    MakeBook("Book1", {{"Intro.mid", "old"}, {"Verse.mid", "v"}});
    MakeSource("Intro.mid", Format0());
    OpenWindow("Book1");
    std::vector<std::string> offered;
    DupDialog([&](ui::Dialog& d) {
        // Outer spaces are cut before the name is judged: two spaces become the empty name quoted
        // in the message, and "  New Intro  " becomes "New Intro" with its inner space kept. The
        // comparison with the song list ignores letter case, so "VERSE" clashes with "Verse".
        for (const char* name : {"a.b", "a,b", "  ", "VERSE", "intro", "  New Intro  "}) {
            Type(d, IDC_DUP_NEWNAME, name);
            Click(d, IDC_COPYAS);
            // Noted after each click, so the order of these words shows which name ended the
            // dialog.
            offered.push_back(d.HasEnded() ? "ended" : "open");
        }
    });
    Add({"Intro.mid"});
    EXPECT_EQ(offered, (V{"open", "open", "open", "open", "open", "ended"}));
    EXPECT_EQ(
        BoxesSeen(),
        (std::vector<BoxSeen>{
            {"Copy As...Error", "Invalid filename 'a.b'."},
            {"Copy As...Error", "Invalid filename 'a,b'."},
            {"Copy As...Error", "Invalid filename ''."},
            {"Duplicate file name", "VERSE already exists.\n\nPlease choose a different name."},
            {"Duplicate file name", "INTRO already exists.\n\nPlease choose a different name."}}))
        << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Intro.mid", "New Intro.mid", "Verse.mid"})) << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Intro.mid"), "old");
    EXPECT_EQ(Songs(), (V{"Intro", "New Intro", "Verse"}));
    EXPECT_EQ(Changed(), (V{"Book1"}));
}

// "Twelve Chars" has 12 characters; the edit takes 11 of them, and the song is stored as "Twelve
// Char".
TEST_F(AddSongsTest, TheDuplicateEditTakesElevenCharacters) {
    MakeBook("Book1", {{"Intro.mid", "old"}});
    MakeSource("Intro.mid", Format0());
    OpenWindow("Book1");
    DupDialog(CopyAs("Twelve Chars"));
    Add({"Intro.mid"});
    EXPECT_TRUE(FileExists(home_ / "Book1/Twelve Char.mid")) << Why();
}

TEST_F(AddSongsTest, AFileGoneFromTheFolderIsReportedAndTheBatchGoesOn) {
    MakeBook("Book1");
    MakeSource("Gone.mid", Format0());
    MakeSource("Here.mid", Format0());
    MakeSource("Renamed.mid", Format0());
    OpenWindow("Book1");
    // The window has its list by now, so both this entry and the renamed one are out of date when
    // the add starts.
    std::remove(Source("Gone.mid").c_str());
    // Found with letter case ignored.
    std::filesystem::rename(Source("Renamed.mid"), Source("RENAMED.MID"));
    Add({"Gone.mid", "Here.mid", "Renamed.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"File Not Found",
                                     "Could not add file 'Gone.mid'.\n\n File does not "
                                     "exist in " +
                                         home_.Songs() + "."}}))
        << Why();
    // The song takes the spelling found on disk and not the one in the list, while the extension
    // is written as ".mid" in any case.
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Here.mid", "RENAMED.mid"}));
    EXPECT_EQ(Songs(), (V{"Here", "RENAMED"}));
    ExpectAddReset();
}

// Only regular files are songs: a FIFO (which would block the add for ever), a link to an
// endless device and a folder named like a song get the refusal of a missing file, alone.
TEST_F(AddSongsTest, WhatIsNotARegularFileIsRefusedAsMissing) {
    // "Pipe.mid" also clashes with a song, so the test shows that a refused source does not cost
    // the Book its old one.
    MakeBook("Book1", {{"Pipe.mid", "old"}});
    MakeSource("Plain.mid", Format0());
    // Opening a FIFO for reading waits for a writer, and there is none. The kind of file must be
    // known before it is opened, or the test would hang here.
    ASSERT_EQ(::mkfifo(Source("Pipe.mid").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Source("Zero.mid"));
    test::MakeDirs(Source("Folder.mid"));
    OpenWindow("Book1");
    // Set by hand so that the clash of "Pipe.mid" would be overwritten without a question if the
    // source were accepted.
    dlg_.m_overwriteAll = 1;
    // AddFileToBook is called directly, past the list and its selection. The plain file comes last
    // to show that the refusals before it do not stop later adds.
    for (const char* entry : {"Pipe.mid", "Zero.mid", "Folder.mid", "Plain.mid"}) {
        dlg_.AddFileToBook(entry);
    }
    std::vector<BoxSeen> expected;
    for (const char* entry : {"Pipe.mid", "Zero.mid", "Folder.mid"}) {
        expected.push_back({"File Not Found", std::string("Could not add file '") + entry +
                                                  "'.\n\n File does not exist in " + home_.Songs() +
                                                  "."});
    }
    EXPECT_EQ(BoxesSeen(), expected) << Why();
    EXPECT_EQ(Songs(), (V{"Pipe", "Plain"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Pipe.mid"), "old");
    ExpectNoTempLeft();
}

TEST_F(AddSongsTest, ASongFileInTheBookButNotInTheListIsLeftAloneInAnyCase) {
    MakeBook("Book1");
    MakeSource("Song.mid", Format0());
    OpenWindow("Book1");
    // Written after the window was opened, so the song list does not know it. The title and the
    // extension both differ in letter case from the file that would be made.
    test::WriteFile(home_ / "Book1/song.MID", "put there behind the program's back");
    Add({"Song.mid"});
    // There is no song in the list to overwrite, so no dialog is offered; a plain message ends the
    // add.
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{kTitle, "File 'Song' already exists in Book's directory"}}))
        << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"song.MID"}));
    EXPECT_TRUE(Songs().empty());
    EXPECT_TRUE(Changed().empty());
}

TEST_F(AddSongsTest, AFailedConversionAddsNothingAndLeavesNoTemporaryFile) {
    MakeBook("Book1");
    MakeSource("Broken.mid", Format1FirstTrackCut());
    MakeSource("Undeclared.mid", Format1NoTrackDeclared());
    OpenWindow("Book1");
    Add({"Broken.mid", "Undeclared.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"ERROR", "MIDI file type1 to type0 conversion failed on file Broken.mid"},
                  {"ERROR", "MIDI file type1 to type0 conversion failed on file Undeclared.mid"}}))
        << Why();
    // Each box says why, as far as the file's bytes tell.
    ASSERT_EQ(host_.Boxes().size(), 2u);
    // The header takes 14 bytes and the track header 8, so the note starts at offset 22 and the
    // cut end-of-track event at 26. The declared length of 8 would reach offset 30, but the file
    // has 28 bytes.
    EXPECT_EQ(host_.Boxes()[0].detail,
              "it is damaged: track 1: ends inside the event at offset 26; length 8 runs past "
              "the end");
    EXPECT_EQ(host_.Boxes()[1].detail, "its header declares no track");
    EXPECT_TRUE(ListNames(home_ / "Book1").empty()) << Why();
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    EXPECT_TRUE(Changed().empty());
    ExpectAddReset();
    ExpectNoTempLeft();
}

TEST_F(AddSongsTest, AnUnreadableSourceIsReportedAsAFailedConversion) {
    MakeBook("Book1");
    MakeSource("Locked.syx", SysexDump());
    OpenWindow("Book1");
    // The source can be seen but not opened, so it counts as a failed conversion and not as a
    // missing file.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Open && path.ends_with("Locked.syx");
    });
    Add({"Locked.syx"});
    ASSERT_FALSE(host_.Boxes().empty()) << Why();
    // The wording is the same for a SysEx source. Only the last box is compared, so the test does
    // not settle whether others come before it.
    EXPECT_EQ(BoxesSeen().back(),
              BoxSeen("ERROR", "MIDI file type1 to type0 conversion failed on file Locked.syx"));
    EXPECT_TRUE(ListNames(home_ / "Book1").empty()) << Why();
    ExpectNoTempLeft();
}

TEST_F(AddSongsTest, ACopyThatFailsLeavesNoSongAndNoPartialFile) {
    MakeBook("Book1", {{"Kept.mid", "k"}});
    MakeSource("Plain.mid", Format0());
    MakeSource("Merged.mid", Format1());
    OpenWindow("Book1");
    // One fault serves both kinds of source: the merged song and the plain copy are both stopped
    // when they are written into the Book.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Copy && path.find("/home/Book1/") != std::string::npos;
    });
    Add({"Merged.mid", "Plain.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"ERROR", "Could not copy 'Merged.mid' to Book 'Book1'."},
                                    {"ERROR", "Could not copy 'Plain.mid' to Book 'Book1'."}}))
        << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Kept.mid"})) << Why();
    EXPECT_EQ(Songs(), (V{"Kept"}));
    EXPECT_TRUE(Changed().empty());
    ExpectNoTempLeft();
}

// An add makes no file but the song: a temporary folder that cannot take a name changes
// nothing.
TEST_F(AddSongsTest, TheTemporaryFolderIsNeverUsed) {
    MakeBook("Book1");
    MakeSource("Plain.mid", Format0());
    MakeSource("Merged.mid", Format1());
    MakeSource("Dump.syx", SysexDump());
    OpenWindow("Book1");
    // Each step adds 18 characters, so the whole path reaches 280 or more while every folder name
    // in it stays short enough to be created.
    std::string deep = tmp_;
    while (deep.size() < 280) deep += "/deeper-and-deeper";
    test::MakeDirs(deep);
    ::setenv("TMP", deep.c_str(), 1);
    Add({"Dump.syx", "Merged.mid", "Plain.mid"});
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(Songs(), (V{"Dump", "Merged", "Plain"}));
    EXPECT_TRUE(ListNames(deep).empty());
    ExpectAddReset();
}

// A source too large to be a song is not read: the message says so, and the batch goes on.
TEST_F(AddSongsTest, ASourceTooLargeToBeASongIsRefused) {
    MakeBook("Book1");
    MakeSource("Huge.mid", {});
    // One byte over the limit of 67,108,864. Extending the empty file with truncate gives it that
    // size without writing the data.
    ASSERT_EQ(::truncate(Source("Huge.mid").c_str(), 64 * 1024 * 1024 + 1), 0);
    MakeSource("Plain.mid", Format0());
    OpenWindow("Book1");
    Add({"Huge.mid", "Plain.mid"});
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{"ERROR",
                                                  "Could not add file 'Huge.mid'.\n\n It is larger "
                                                  "than 64 MB, too large for a song."}}))
        << Why();
    EXPECT_EQ(Songs(), (V{"Plain"}));
}

TEST_F(AddSongsTest, ADoubleClickAddsTheFileAndClearsOverwriteAll) {
    MakeBook("Book1", {{"One.mid", "old"}});
    MakeSource("One.mid", Format0());
    MakeSource("Two.mid", Format0());
    OpenWindow("Book1");
    // As if left over from an earlier batch. The dialog that opens below proves that the
    // double-click has cleared it.
    dlg_.m_overwriteAll = 1;
    DupDialog(Press(ui::IDCANCEL));
    test::DoubleClick(dlg_, IDC_FILELIST, 0);  // "One.mid"
    EXPECT_EQ(host_.DialogsRun(), (std::vector<int>{IDD_DUPFILE}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/One.mid"), "old");
    test::DoubleClick(dlg_, IDC_FILELIST, 1);
    EXPECT_EQ(Songs(), (V{"One", "Two"}));
    ExpectAddReset();
}

// A file that holds no song at all is skipped with its reason: nothing is asked, no song is
// replaced, nothing is made. A damaged file that holds one complete event is a song.
TEST_F(AddSongsTest, AFileThatHoldsNoSongNeverReplacesOne) {
    struct NoSong {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // A complete header of 14 bytes, shared by the rows so that their faults lie in what follows
    // it. "Start.mid" takes only 10 of these bytes.
    const Bytes header = midi_test::Hex("4D 54 68 64 00 00 00 06 00 00 00 01 00 60");
    const std::vector<NoSong> table = {
        {"Empty.mid", {}, "the file is empty"},
        {"Start.mid", Bytes(header.begin(), header.begin() + 10), "no complete MThd header"},
        {"Short.mid", midi_test::Cat({header, midi_test::Hex("4D 54 72 6B 00 00")}),
         "no track holds a complete event"},
        {"CutNote.mid",
         midi_test::Cat({header, midi_test::Hex("4D 54 72 6B 00 00 00 04 00 90 3C")}),
         "no track holds a complete event"},
        {"Text.mid", midi_test::Ascii("This is no song.\n"), "not a MIDI file"},
        {"Loose.syx", midi_test::Hex("41 10 F7 F0 42"), "no complete SysEx message"},
    };
    // A valid song stands in the Book under the name of every row, so each bad source has
    // something it could wrongly replace.
    const std::string good = AsString(Format0());
    std::vector<std::pair<std::string, std::string>> songs;
    V names;
    for (const NoSong& row : table) {
        // The name comes from the program's own rule, so that "Loose.syx" too meets a song of its
        // own name, "Loose.mid".
        songs.emplace_back(books::SongNameOf(row.name) + ".mid", good);
        MakeSource(row.name, row.bytes);
        names.push_back(row.name);
    }
    // Called after the loop, because the Book is made in one go from the songs gathered there.
    MakeBook("Book1", songs);
    // One complete event, then the file ends: damaged, but a song; also when that event is
    // long (a track name of 128 letters).
    MakeSource("OneNote.mid",
               midi_test::Cat({header, midi_test::Hex("4D 54 72 6B 00 00 00 08 00 90 3C 64")}));
    // The two length bytes 81 00 stand for 1 * 128 + 0 = 128, the number of letters that follow.
    // The event is therefore complete, although the track declares 512 bytes and the file holds
    // only 133 of them.
    MakeSource("LongName.mid", midi_test::Cat({header, midi_test::Hex("4D 54 72 6B 00 00 02 00"),
                                               midi_test::Hex("00 FF 03 81 00"), Bytes(128, 'A')}));
    OpenWindow("Book1");
    names.push_back("OneNote.mid");
    names.push_back("LongName.mid");
    Add(names);
    // No Duplicate Filename dialog was scripted: one opening would fail the test.
    EXPECT_TRUE(host_.DialogsRun().empty());
    ASSERT_EQ(host_.Boxes().size(), 1u) << Why();
    const std::string& summary = host_.Boxes()[0].text;
    // Only the text before the first blank line is compared here; the entries for the single files
    // are looked up one by one below, in whatever order they come.
    EXPECT_EQ(summary.substr(0, summary.find("\n\n")),
              "Songs added: 2 (format 1 merged: 0, SysEx wrapped: 0)\nFiles skipped: 6")
        << summary;
    for (const NoSong& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(summary.find(std::string("Skipped: '") + row.name +
                               "' (not a song: " + row.reason + ")"),
                  std::string::npos)
            << summary;
        EXPECT_EQ(test::ReadFile(home_ / ("Book1/" + books::SongNameOf(row.name) + ".mid")), good);
    }
    for (const char* song : {"LongName.mid", "OneNote.mid"}) {
        EXPECT_NE(summary.find(std::string("Damaged: '") + song + "' (copied as it is: "),
                  std::string::npos)
            << summary;
    }
    // The six old songs and the two damaged but usable ones.
    EXPECT_EQ(Songs().size(), table.size() + 2);
    EXPECT_EQ(Changed(), (V{"Book1"}));
    ExpectAddReset();
}

// Asked through Overwrite All, the same: the old song stays.
TEST_F(AddSongsTest, OverwriteAllNeverPutsAFileThatHoldsNoSongInASongsPlace) {
    const std::string good = AsString(Format0());
    MakeBook("Book1", {{"A.mid", good}, {"B.mid", good}});
    // Key 62 instead of the 60 in the Book, so that the replaced song can be told from the old
    // one.
    MakeSource("A.mid", Format0(62));
    MakeSource("B.mid", midi_test::Hex("4D 54 68 64 00 00 00 06 00 00"));
    OpenWindow("Book1");
    // One script only: the answer is given for "A.mid", and "B.mid" is skipped without a question.
    DupDialog(Press(IDC_OVERWRITEALL));
    Add({"A.mid", "B.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"Add Summary",
                                     "Songs added: 1 (format 1 merged: 0, SysEx wrapped: 0)\n"
                                     "Files skipped: 1\n\n"
                                     "Skipped: 'B.mid' (not a song: no complete MThd header)"}}))
        << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/A.mid"), AsString(Format0(62)));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/B.mid"), good);
    EXPECT_EQ(Songs(), (V{"A", "B"}));
}

}  // namespace
}  // namespace books_test
