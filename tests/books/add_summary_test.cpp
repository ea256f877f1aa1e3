// The summary at the end of an Add, a double-click or a drop: said only when something was
// worth saying, with the counts and every damaged, skipped or clashing file exactly.
#include "books/add_summary.h"

#include <filesystem>

#include "books_fixture.h"
#include "support/midi_builder.h"

namespace books_test {
namespace {

using midi_test::Bytes;
using midi_test::Hex;
using midi_test::MidiFile;
using midi_test::Track;
using V = std::vector<std::string>;

const Track kNotes = Track().Note(0, 0x90, 60, 100).Note(96, 0x80, 60, 0).EndOfTrack();

Bytes Format0() {
    return MidiFile().Format(0).Add(kNotes).Build();
}
Bytes Format1() {
    return MidiFile().Add(kNotes).Add(kNotes).Build();
}
// Five tracks promised, three there, the last one's last note cut.
Bytes Format1Cut() {
    Bytes bytes = MidiFile().TrackCount(5).Add(kNotes).Add(kNotes).Add(kNotes).Build();
    bytes.resize(bytes.size() - 6);
    return bytes;
}
// Whole, but a controller's value is 192.
Bytes Format1High() {
    return MidiFile().Add(kNotes).Add(Track().Note(0, 0xB0, 7, 0xC0).EndOfTrack()).Build();
}
// Whole, but the second track's note has a delta time of five bytes.
Bytes Format1Long() {
    return MidiFile()
        .Add(kNotes)
        .Add(Track().Raw(Hex("80 80 80 80 00 90 3C 64")).EndOfTrack())
        .Build();
}
Bytes Dump() {
    return midi_test::SysexMessage(Hex("41 10 42"));
}

class AddSummaryTest : public BooksTest {
  protected:
    void MakeSource(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(midi_test::WriteFileBytes(Source(name), bytes));
    }
    void Add(const V& names) {
        SelectFiles(names);
        test::Click(dlg_, IDC_ADD);
    }
    void Drop(const V& paths) { dlg_.m_songList.UserDrop(paths); }
    static BoxSeen Summary(const std::string& text) { return {books::kAddSummaryCaption, text}; }
};

TEST_F(AddSummaryTest, DamagedFilesAreSaidWithWhatTheyLost) {
    MakeBook("Book1", {{"Taken.mid", "old"}});
    MakeSource("Broken.mid", Format1Cut());
    MakeSource("Dump.syx", midi_test::Cat({Hex("00 01 02"), Dump()}));
    MakeSource("High.mid", Format1High());
    MakeSource("Long.mid", Format1Long());
    MakeSource("Merged.mid", Format1());
    MakeSource("Plain.mid", Format0());
    MakeSource("Taken.mid", Format0());
    OpenWindow("Book1");
    host_.OnDialog(IDD_DUPFILE, [](ui::Dialog& d) { test::Click(d, ui::IDCANCEL); });
    Add({"Broken.mid", "Dump.syx", "High.mid", "Long.mid", "Merged.mid", "Plain.mid", "Taken.mid"});
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  Summary("Songs added: 6 (format 1 merged: 4, SysEx wrapped: 1)\n"
                          "Files skipped: 1\n"
                          "\n"
                          "Damaged: 'Broken.mid' (1 event cut at the end of track 3; 2 of 5 tracks "
                          "missing)\n"
                          "Damaged: 'Dump.syx' (3 bytes outside messages dropped)\n"
                          "Damaged: 'High.mid' (track 2: 1 event with a data byte of 0x80 or "
                          "more)\n"
                          "Damaged: 'Long.mid' (track 2: 1 event with a delta time or length "
                          "longer than 4 bytes)")}))
        << Why();
    EXPECT_EQ(Songs(), (V{"Broken", "Dump", "High", "Long", "Merged", "Plain", "Taken"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/Taken.mid"), "old");
}

TEST_F(AddSummaryTest, NothingIsSaidWhenAllWentPlainly) {
    MakeBook("Book1");
    MakeSource("Merged.mid", Format1());
    MakeSource("Plain.mid", Format0());
    MakeSource("Dump.syx", Dump());
    ASSERT_TRUE(midi_test::WriteFileBytes(home_.Songs() + "/../Dropped.mid", Format0()));
    OpenWindow("Book1");
    Add({"Dump.syx", "Merged.mid"});
    test::DoubleClick(dlg_, IDC_FILELIST, 2);
    Drop({home_.Songs() + "/../Dropped.mid"});
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(Songs(), (V{"Dropped", "Dump", "Merged", "Plain"})) << Why();
}

TEST_F(AddSummaryTest, ADroppedFileThatIsNoSongIsSaidAsSkipped) {
    MakeBook("Book1");
    const std::string folder = std::filesystem::path(home_.Songs()).parent_path().string();
    test::WriteFile(folder + "/notes.txt", "not a song");
    ASSERT_TRUE(midi_test::WriteFileBytes(folder + "/Song.mid", Format0()));
    OpenWindow("Book1");
    // A drop that holds no song is refused by the song list itself; in a drop with a song the
    // file that is no song is named.
    Drop({folder + "/notes.txt"});
    Drop({folder + "/Song.mid", folder + "/notes.txt"});
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{
                               Summary("Songs added: 1 (format 1 merged: 0, SysEx wrapped: 0)\n"
                                       "Files skipped: 1\n"
                                       "\n"
                                       "Skipped: 'notes.txt' (not a song)"),
                           }))
        << Why();
    EXPECT_EQ(Songs(), (V{"Song"}));
}

// ".x.mid" would be the song ".x", which the Book does not count as a song.
TEST_F(AddSummaryTest, ASourceWhoseSongNameWouldBeHiddenIsSkipped) {
    MakeBook("Book1");
    const std::string folder = std::filesystem::path(home_.Songs()).parent_path().string();
    ASSERT_TRUE(midi_test::WriteFileBytes(folder + "/.x.mid", Format0()));
    OpenWindow("Book1");
    Drop({folder + "/.x.mid"});
    EXPECT_EQ(
        BoxesSeen(),
        (std::vector<BoxSeen>{Summary("Songs added: 0 (format 1 merged: 0, SysEx wrapped: 0)\n"
                                      "Files skipped: 1\n"
                                      "\n"
                                      "Skipped: '.x.mid' (its song name '.x' would be hidden)")}))
        << Why();
    EXPECT_TRUE(Songs().empty());
    EXPECT_FALSE(test::FileExists(home_ / "Book1/.x.mid"));
}

// Record names end at the first "." and are in the handheld's character set, where letters it
// lacks become "?".
TEST_F(AddSummaryTest, SongsThatShareARecordNameOnTheHandheldAreSaid) {
    MakeBook("Book1", {{"Old.1.mid", "x"}, {"Old.2.mid", "x"}, {"Intro.v1.mid", "x"}});
    MakeSource("Intro.v2.mid", Format0());
    MakeSource("Жук.mid", Format0());
    MakeSource("Яук.mid", Format0());
    MakeSource("Plain.mid", Format0());
    OpenWindow("Book1");
    // The clash of two songs already in the Book is not this Add's doing.
    Add({"Plain.mid"});
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    Add({"Intro.v2.mid", "Жук.mid", "Яук.mid"});
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{Summary(
                               "Songs added: 3 (format 1 merged: 0, SysEx wrapped: 0)\n"
                               "Files skipped: 0\n"
                               "\n"
                               "Same record name on the handheld: 'Intro.v1' and 'Intro.v2'\n"
                               "Same record name on the handheld: 'Жук' and 'Яук'")}))
        << Why();
}

}  // namespace
}  // namespace books_test
