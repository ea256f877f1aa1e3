// Delete and Rename in the main window's song list, through the scripted host.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "books_fixture.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "ui/dialog.h"

namespace books_test {
namespace {

using test::Click;
using test::FileExists;
using test::ListNames;
using test::TextOf;
using test::Type;
using V = std::vector<std::string>;

// Fixture for the delete and rename tests. A dialog opened by a click is answered by a handler, so
// a test calls RenameDialog or CancelRename before it clicks IDC_RENAME.
class RemoveRenameTest : public BooksTest {
  protected:
    // Book1 holding songs of 1024, 2048 and 3072 bytes.
    void OpenThreeSongs() {
        // Sizes and fill letters all differ, so a later total or a file's content tells which song
        // is left: 1024 + 2048 + 3072 = 6144 bytes, shown as 6.00 kbytes.
        MakeBook("Book1", {{"Alpha.mid", std::string(1024, 'a')},
                           {"Beta.mid", std::string(2048, 'b')},
                           {"Gamma.mid", std::string(3072, 'c')}});
        OpenWindow("Book1");
        ASSERT_EQ(SizeText(), "  6.00 kbytes");
    }
    // The next Rename File dialog: records both fields on opening, types and presses OK.
    void RenameDialog(const std::string& typed, std::pair<std::string, std::string>* shown) {
        // The handler runs later, when the dialog opens, so `typed` is captured by value: a
        // caller's literal lives only until this call returns. `shown` is a bare pointer, and what
        // it points to must still exist at the click.
        host_.OnDialog(IDD_RENAMEFILE, [typed, shown](ui::Dialog& d) {
            // The fields are read before Type changes the new name; a null `shown` means the
            // caller does not need them.
            if (shown)
                *shown = {TextOf(d, IDC_RENAME_CURNAME), TextOf(d, IDC_RENAME_NEWNAME)};
            Type(d, IDC_RENAME_NEWNAME, typed);
            Click(d, ui::IDOK);
        });
    }
    void CancelRename() {
        host_.OnDialog(IDD_RENAMEFILE, [](ui::Dialog& d) { Click(d, ui::IDCANCEL); });
    }
};

// One failure in the middle of a selection must not stop the loop: Gamma comes after the locked
// Beta and still has to go.
TEST_F(RemoveRenameTest, DeleteKeepsALockedMiddleSongAndRemovesTheOthers) {
    OpenThreeSongs();
    // Only the deletion of Beta fails, and the fault stays in force until the end of the test.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Delete && path.ends_with("/Beta.mid");
    });
    SelectSongs({"Alpha", "Beta", "Gamma"});
    Click(dlg_, IDC_DELETE);
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{kTitle, "Could not delete file '" +
                                                              (home_ / "Book1/Beta.mid") + "'."}}))
        << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Beta.mid"}));
    EXPECT_EQ(Songs(), (V{"Beta"}));
    // Only Beta's 2048 bytes are left to count.
    EXPECT_EQ(SizeText(), "  2.00 kbytes");
    // The Book counts as changed although one of its three deletions failed.
    EXPECT_EQ(Changed(), (V{"Book1"}));
    EXPECT_FALSE(test::IsEnabled(dlg_, IDC_DELETE));
    EXPECT_FALSE(test::IsEnabled(dlg_, IDC_RENAME));
}

TEST_F(RemoveRenameTest, DeletingTheLastSongsShowsZeroAndFindsFilesInAnyCase) {
    // The list shows "Loud" without its extension, so the deletion has to find a file that ends in
    // .MID. The two songs hold 101 bytes, about 0.099 kbytes, so the 0.00 expected at the end
    // can't be the old total.
    MakeBook("Book1", {{"Loud.MID", std::string(100, 'l')}, {"quiet.mid", "q"}});
    ::chmod((home_ / "Book1/quiet.mid").c_str(), 0444);  // read-only
    OpenWindow("Book1");
    SelectSongs({"Loud", "quiet"});
    Click(dlg_, IDC_DELETE);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_TRUE(ListNames(home_ / "Book1").empty()) << Why();
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
}

// A song that is a link: the link goes, and its target stays as it was, read-only.
TEST_F(RemoveRenameTest, DeletingASongThatIsALinkRemovesTheLinkOnly) {
    const std::string target = home_.Songs() + "/target.mid";
    test::WriteFile(target, "t");
    ::chmod(target.c_str(), 0444);
    MakeBook("Book1", {{"Real.mid", "r"}});
    // The link is made after the Book, whose folder it needs, and before the window opens and
    // lists the songs.
    ASSERT_EQ(::symlink(target.c_str(), (home_ / "Book1/Linked.mid").c_str()), 0);
    OpenWindow("Book1");
    SelectSongs({"Linked"});
    Click(dlg_, IDC_DELETE);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Real.mid"}));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // chmod follows links, so a deletion that first made the song writable by its path would
    // change the target's mode and be caught here.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(test::ReadFile(target), "t");
}

TEST_F(RemoveRenameTest, ASongThatVanishedReloadsTheListAndTheRestIsStillDeleted) {
    OpenThreeSongs();
    SelectSongs({"Alpha", "Gamma"});
    // The file goes after the selection is made, so the window still lists Alpha when Delete is
    // clicked.
    std::remove((home_ / "Book1/Alpha.mid").c_str());
    Click(dlg_, IDC_DELETE);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    // Without Alpha, Gamma moves from position 2 to 1, counted from 0. Beta must not be deleted in
    // its place.
    EXPECT_EQ(Songs(), (V{"Beta"}));
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Beta.mid"}));
    EXPECT_EQ(SizeText(), "  2.00 kbytes");
}

TEST_F(RemoveRenameTest, APositionPastTheEndAfterAReloadIsReportedAndTheLoopGoesOn) {
    OpenThreeSongs();
    SelectSongs({"Alpha", "Gamma"});
    // Both files vanish: the first reload drops them, the second position is past the end.
    std::remove((home_ / "Book1/Alpha.mid").c_str());
    // Beta is not selected, but it has to vanish too, or the reloaded list would not be empty.
    std::remove((home_ / "Book1/Beta.mid").c_str());
    std::remove((home_ / "Book1/Gamma.mid").c_str());
    Click(dlg_, IDC_DELETE);
    // Just one box is expected: the vanished Alpha is passed over in silence, and only Gamma's old
    // position is reported.
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"ERROR", "Tried to delete a 'chosen' item beyond the end of the list"}}))
        << Why();
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
}

// One name typed into the Rename File dialog and what must come of it.
struct RenameRow {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string typed;
    std::string box;  // "" when the name is accepted
    // In the order of the list, where capitals come before small letters: "alpha2" stands after
    // "Gamma".
    V songsAfter;
};

class RenameTest : public RemoveRenameTest, public ::testing::WithParamInterface<RenameRow> {};

// Renames Beta to the row's name. An accepted name closes the matter with one dialog; a refused
// one brings a box and then the dialog again, which is cancelled.
TEST_P(RenameTest, AcceptsOrRefusesTheNewName) {
    const RenameRow& row = GetParam();
    OpenThreeSongs();
    SelectSongs({"Beta"});
    std::pair<std::string, std::string> first, again;
    RenameDialog(row.typed, &first);
    // The second handler is queued only for a refused name, as an accepted one opens no second
    // dialog. Its Cancel ends the asking.
    if (!row.box.empty()) {
        // After a refusal the dialog shows the song's present name in both fields again.
        host_.OnDialog(IDD_RENAMEFILE, [&](ui::Dialog& d) {
            again = {TextOf(d, IDC_RENAME_CURNAME), TextOf(d, IDC_RENAME_NEWNAME)};
            Click(d, ui::IDCANCEL);
        });
    }
    Click(dlg_, IDC_RENAME);
    EXPECT_EQ(first, std::make_pair(std::string("Beta"), std::string("Beta")));
    EXPECT_EQ(Songs(), row.songsAfter) << Why();
    if (row.box.empty()) {
        EXPECT_TRUE(host_.Boxes().empty()) << Why();
        EXPECT_FALSE(FileExists(home_ / "Book1/Beta.mid"));
        // The expected file name is worked out from the typed text: blanks trimmed, then at most
        // 11 characters kept, so "Twelve Chars" gives "Twelve Char.mid". The 2048 letters 'b'
        // prove that it is Beta's file.
        EXPECT_EQ(
            test::ReadFile(home_ /
                           ("Book1/" + platform::Utf8Left(platform::Trim(row.typed), 11) + ".mid")),
            std::string(2048, 'b'));
        EXPECT_EQ(Changed(), (V{"Book1"}));
        EXPECT_FALSE(test::IsEnabled(dlg_, IDC_RENAME));
        EXPECT_FALSE(test::IsEnabled(dlg_, IDC_DELETE));
        EXPECT_EQ(SizeText(), "  6.00 kbytes");
    } else {
        EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{"Rename Error", row.box}})) << Why();
        // The refused text is not kept: both fields hold "Beta" again.
        EXPECT_EQ(again, first);
        EXPECT_TRUE(FileExists(home_ / "Book1/Beta.mid"));
        EXPECT_TRUE(Changed().empty());
    }
}

// Names are compared without regard to case, and the song's own name counts as taken, so "BETA" is
// refused for Beta. Four blanks are trimmed to nothing, hence the empty quotes in that message. In
// the Escape row 'b' is written \x62, because a plain b after \x1B would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, RenameTest,
    ::testing::Values(
        RenameRow{"Plain", "Delta", "", {"Alpha", "Delta", "Gamma"}},
        RenameRow{"Trimmed", "  Zed  ", "", {"Alpha", "Gamma", "Zed"}},
        RenameRow{"ElevenCharacters", "Eleven Char", "", {"Alpha", "Eleven Char", "Gamma"}},
        RenameRow{
            "TwelfthCharacterNotTaken", "Twelve Chars", "", {"Alpha", "Gamma", "Twelve Char"}},
        RenameRow{"Utf8", "Für Elise", "", {"Alpha", "Für Elise", "Gamma"}},
        RenameRow{"LowerCaseFirst", "alpha2", "", {"Alpha", "Gamma", "alpha2"}},
        RenameRow{"OwnName",
                  "Beta",
                  "File 'Beta' already exists in the song directory.",
                  {"Alpha", "Beta", "Gamma"}},
        RenameRow{"OwnNameOtherCase",
                  "BETA",
                  "File 'BETA' already exists in the song directory.",
                  {"Alpha", "Beta", "Gamma"}},
        RenameRow{"OtherSongOtherCase",
                  "gamma",
                  "File 'gamma' already exists in the song directory.",
                  {"Alpha", "Beta", "Gamma"}},
        RenameRow{"Dot", "Beta.mid", "Invalid filename 'Beta.mid'.", {"Alpha", "Beta", "Gamma"}},
        RenameRow{"Blanks", "    ", "Invalid filename ''.", {"Alpha", "Beta", "Gamma"}},
        RenameRow{"Semicolon", "a;b", "Invalid filename 'a;b'.", {"Alpha", "Beta", "Gamma"}},
        // Pasted control characters, shown escaped.
        RenameRow{"Tab", "a\tb", "Invalid filename 'a\\tb'.", {"Alpha", "Beta", "Gamma"}},
        RenameRow{
            "Escape", "a\x1B\x62", "Invalid filename 'a\\x1bb'.", {"Alpha", "Beta", "Gamma"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoveRenameTest, CancelChangesNothing) {
    OpenThreeSongs();
    SelectSongs({"Beta"});
    CancelRename();
    Click(dlg_, IDC_RENAME);
    EXPECT_TRUE(host_.Boxes().empty());
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"Alpha.mid", "Beta.mid", "Gamma.mid"}));
    EXPECT_TRUE(Changed().empty());
}

TEST_F(RemoveRenameTest, ARenameTheFileSystemRefusesIsReportedUnderTheNewName) {
    OpenThreeSongs();
    SelectSongs({"Beta"});
    // Every move fails here, whatever its path, so the name passes the dialog's checks and the
    // failure comes from the file system.
    platform::ScopedFault fault(
        [](platform::FileOp op, const std::string&) { return op == platform::FileOp::Move; });
    RenameDialog("Delta", nullptr);
    Click(dlg_, IDC_RENAME);
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"Delta", "File not renamed.\n\nPossible bad filename.\n\n"}}))
        << Why();
    // The system's reason goes with it: the injected fault fails the move with EIO.
    EXPECT_EQ(host_.Boxes()[0].detail, "Input/output error");
    EXPECT_EQ(Songs(), (V{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(FileExists(home_ / "Book1/Beta.mid"));
    EXPECT_TRUE(Changed().empty());
}

// Needs a file system that tells A.mid from a.mid; the contents "upper" and "lower" show which
// file was moved.
TEST_F(RemoveRenameTest, RenamingOneOfTwoSongsThatDifferOnlyInCaseRenamesThatOne) {
    MakeBook("Book1", {{"A.mid", "upper"}, {"a.mid", "lower"}, {"Song.MID", "s"}});
    OpenWindow("Book1");
    // Byte order: 'A' is 65, 'S' 83 and 'a' 97.
    ASSERT_EQ(Songs(), (V{"A", "Song", "a"}));
    SelectSongs({"a"});
    RenameDialog("b", nullptr);
    Click(dlg_, IDC_RENAME);
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(Songs(), (V{"A", "Song", "b"}));
    EXPECT_EQ(test::ReadFile(home_ / "Book1/b.mid"), "lower");
    EXPECT_EQ(test::ReadFile(home_ / "Book1/A.mid"), "upper");
    // A song stored with a capital extension is renamed like any other.
    SelectSongs({"Song"});
    RenameDialog("Tune", nullptr);
    Click(dlg_, IDC_RENAME);
    // The new name gets a small .mid, whatever the old extension looked like: Song.MID becomes
    // Tune.mid.
    EXPECT_EQ(ListNames(home_ / "Book1"), (V{"A.mid", "Tune.mid", "b.mid"})) << Why();
}

}  // namespace
}  // namespace books_test
