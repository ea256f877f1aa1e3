// Files dropped on the song list and the progress of a long Add: a drop adds as "Add -->" adds,
// and Cancel stops between files with every finished song in place and nothing half-written.
#include <cstdlib>
#include <filesystem>

#include "books/add_songs.h"
#include "books_fixture.h"
#include "platform/paths.h"
#include "support/midi_builder.h"

namespace books_test {
namespace {

// One track holds a note on and its note off 96 ticks later. The note number goes into the bytes,
// so songs built from 60, 61 and 62 differ and a test can tell which one reached the Book.
std::string Format0Song(int note) {
    midi_test::Bytes bytes =
        midi_test::MidiFile()
            .Format(0)
            .Add(midi_test::Track().Note(0, 0x90, note, 100).Note(96, 0x80, note, 0).EndOfTrack())
            .Build();
    return std::string(bytes.begin(), bytes.end());
}

// Adds two folders beside the songs folder: one for TMP, one as the place files are dropped from.
class DropTest : public BooksTest {
  protected:
    // TMP is set before a test opens the window, so everything done with that window sees it. The
    // variable belongs to the whole process, which is why TearDown takes it out again.
    void SetUp() override {
        BooksTest::SetUp();
        tmp_ = (std::filesystem::path(home_.Songs()).parent_path() / "tmp").string();
        test::MakeDirs(tmp_);
        ::setenv("TMP", tmp_.c_str(), 1);
        dropped_ = (std::filesystem::path(home_.Songs()).parent_path() / "dropped").string();
        test::MakeDirs(dropped_);
    }
    void TearDown() override {
        ::unsetenv("TMP");
        BooksTest::TearDown();
    }
    // Hands the paths straight to the list's drop handler, without any drag events.
    void Drop(const std::vector<std::string>& paths) { dlg_.m_songList.UserDrop(paths); }

    // Cancel tests list this folder to show that a stopped Add left no temporary file.
    std::string tmp_;
    // Lies outside the songs folder, so a song found in the Book came through the drop.
    std::string dropped_;
};

TEST_F(DropTest, AFolderBringsItsSongsAndDumpsAndTheWorkingDirectoryStays) {
    MakeBook("Book1");
    test::WriteFile(dropped_ + "/a.mid", Format0Song(60));
    // F0 opens and F7 closes a system exclusive message. The upper-case extension shows that case
    // does not decide whether a file is taken.
    test::WriteFile(dropped_ + "/b.SYX", std::string("\xF0\x43\x10\x4C\xF7", 5));
    test::WriteFile(dropped_ + "/c.txt", "not a song");
    OpenWindow();
    // Read after the window is open, since opening it can move the working directory.
    std::string shown = platform::GetWorkingDir().value_or("");

    Drop({dropped_});

    EXPECT_EQ(Songs(), (std::vector<std::string>{"a", "b"})) << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/a.mid"), Format0Song(60));
    // The dump is not copied as it is: b.SYX becomes b.mid, which starts with the header tag of a
    // MIDI file. The format 0 song above arrives byte for byte.
    EXPECT_EQ(test::ReadFile(home_ / "Book1/b.mid").substr(0, 4), "MThd");
    EXPECT_EQ(Changed(), (std::vector<std::string>{"Book1"}));
    EXPECT_EQ(platform::GetWorkingDir().value_or(""), shown);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
}

TEST_F(DropTest, ADroppedFileThatClashesAsksAsAddDoes) {
    // Intro.mid and intro.mid differ only in case, yet count as the same song.
    MakeBook("Book1", {{"Intro.mid", "old"}});
    test::WriteFile(dropped_ + "/intro.mid", Format0Song(62));
    OpenWindow();
    // Registered before the drop, because the dialog opens and must be answered while Drop is
    // still running.
    host_.OnDialog(IDD_DUPFILE, [](ui::Dialog& d) { test::Click(d, IDC_OVERWRITE); });

    // No notes.txt is written to disk; the list must end up with the one song all the same.
    Drop({dropped_ + "/intro.mid", dropped_ + "/notes.txt"});

    EXPECT_EQ(Songs(), (std::vector<std::string>{"intro"})) << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Book1/intro.mid"), Format0Song(62));
}

// A relative path (a name on the command line whose folder could not be read) names no folder
// here, where the working directory is the tree's: it is not found, never taken from the folder
// shown, and the other files go on.
TEST_F(DropTest, ARelativePathIsNotFoundAndNeverTakenFromTheFolderShown) {
    MakeBook("Book1");
    test::WriteFile(dropped_ + "/a.mid", Format0Song(60));
    OpenWindow();
    const std::string shown = platform::GetWorkingDir().value_or("");
    // A file of that name really is in the working directory, so a plain relative lookup would
    // find it and the checks below would fail.
    test::WriteFile(shown + "/b.mid", Format0Song(61));

    // The bad path comes first, so a.mid in the list shows that the batch went on after the
    // message.
    Drop({"b.mid", dropped_ + "/a.mid"});

    ASSERT_EQ(host_.Boxes().size(), 1u) << Why();
    EXPECT_EQ(host_.Boxes()[0].caption, "File Not Found");
    EXPECT_EQ(host_.Boxes()[0].text,
              "Could not add file 'b.mid'.\n\n File does not exist in the folder the program was "
              "started in.");
    EXPECT_EQ(Songs(), (std::vector<std::string>{"a"})) << Why();
    EXPECT_EQ(platform::GetWorkingDir().value_or(""), shown);
}

TEST_F(DropTest, ADropPastFourHundredSongsAddsNothing) {
    std::vector<std::pair<std::string, std::string>> songs;
    // 399 songs in the Book and 2 dropped make 401, one over the limit. One of the two would still
    // fit, but the drop is refused whole and the count stays at 399.
    for (int i = 0; i < 399; ++i) songs.push_back({"s" + std::to_string(i) + ".mid", "x"});
    MakeBook("Book1", songs);
    test::WriteFile(dropped_ + "/a.mid", Format0Song(60));
    test::WriteFile(dropped_ + "/b.mid", Format0Song(61));
    OpenWindow();

    Drop({dropped_});

    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"Error", "Only 400 files may be selected for Installation to Sorvane"}}));
    EXPECT_EQ(Songs().size(), 399u);
}

TEST_F(DropTest, CancelStopsBetweenFilesAndLeavesNoPartialFile) {
    MakeBook("Book1");
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"}) {
        test::WriteFile(home_.Songs() + "/" + name, Format0Song(60));
    }
    OpenWindow();
    SelectFiles({"a.mid", "b.mid", "c.mid", "d.mid"});
    // The cancel falls in the second file. This conversion is short, so b.mid is finished and
    // kept, and the third label is never shown.
    host_.CancelProgressAfter(2);

    test::Click(dlg_, IDC_ADD);

    EXPECT_EQ(host_.ProgressWindows(), 1);
    EXPECT_EQ(host_.ProgressLabels(), (std::vector<std::string>{"1/4 a.mid", "2/4 b.mid"}));
    EXPECT_EQ(Songs(), (std::vector<std::string>{"a", "b"})) << Why();
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"a.mid", "b.mid"}));
    EXPECT_TRUE(test::ListNames(tmp_).empty());
}

// Cancel is seen inside one long conversion too (a file of many tracks): the song being made
// is dropped with nothing left of it, the songs before it stay, and the batch ends there.
TEST_F(DropTest, CancelStopsInsideALongConversion) {
    MakeBook("Book1");
    midi_test::MidiFile many;
    // 300 tracks make the conversion of b.mid long enough for the cancel to be noticed inside it.
    // With the same cancel point as the test above, b is therefore dropped here, not kept.
    for (int i = 0; i < 300; ++i) many.Add(midi_test::Track().Note(0, 0x90, 60, 100).EndOfTrack());
    midi_test::Bytes bytes = many.Build();
    test::WriteFile(home_.Songs() + "/a.mid", Format0Song(60));
    test::WriteFile(home_.Songs() + "/b.mid", std::string(bytes.begin(), bytes.end()));
    test::WriteFile(home_.Songs() + "/c.mid", Format0Song(62));
    OpenWindow();
    SelectFiles({"a.mid", "b.mid", "c.mid"});
    host_.CancelProgressAfter(2);

    test::Click(dlg_, IDC_ADD);

    EXPECT_EQ(host_.ProgressLabels(), (std::vector<std::string>{"1/3 a.mid", "2/3 b.mid"}));
    EXPECT_EQ(Songs(), (std::vector<std::string>{"a"})) << Why();
    EXPECT_EQ(test::ListNames(home_ / "Book1"), (std::vector<std::string>{"a.mid"}));
    // Cancelling is no error, so no message box reports it.
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_TRUE(test::ListNames(tmp_).empty());
}

TEST_F(DropTest, OneFileShowsNoProgressWindow) {
    MakeBook("Book1");
    test::WriteFile(home_.Songs() + "/a.mid", Format0Song(60));
    OpenWindow();
    SelectFiles({"a.mid"});

    test::Click(dlg_, IDC_ADD);

    // With a single file the song is added without the progress window that the batches above
    // open.
    EXPECT_EQ(host_.ProgressWindows(), 0);
    EXPECT_EQ(Songs(), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace books_test
