// The Book Management dialog and its two name dialogs, through the scripted host.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "books_fixture.h"
#include "pdb/build_book.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/staged_set.h"
#include "platform/text.h"
#include "support/midi_builder.h"
#include "ui/dialog.h"

namespace books_test {
namespace {

using test::Click;
using test::FileExists;
using test::Items;
using test::ListNames;
using test::TextOf;
using test::Type;
using V = std::vector<std::string>;

// Drives Manage Books through scripts queued on the host. Each helper that answers a dialog only
// registers a script; nothing runs until a click opens that dialog. So a test queues its answers
// first and clicks after, and queued scripts for the same dialog are used in order, one per
// opening.
class BookManageTest : public BooksTest {
  protected:
    // Runs Manage Books; `script` acts on the open Book Management dialog, then "Done" closes
    // it unless the script ended it.
    void Manage(const std::function<void(ui::Dialog&)>& script) {
        // The script is copied into the handler, but what a test's lambda captures by reference
        // stays in the test's frame. That works because the dialog runs to its end inside the
        // click below. The HasEnded check matters for scripts that close the dialog themselves, as
        // the Escape test does: "Done" is then not pressed a second time.
        host_.OnDialog(IDD_BOOKMANAGE, [script](ui::Dialog& d) {
            script(d);
            if (!d.HasEnded())
                Click(d, ui::IDOK);
        });
        // Registering comes before this click because the click opens the dialog and returns only
        // when it is closed. Callers rely on that: they read the locals their script filled in
        // right after Manage returns.
        Click(dlg_, IDC_MANAGE_BOOKS);
    }
    // The next Book Name dialog: records what its edit showed on opening, types `name` and
    // presses OK.
    void NameDialog(const std::string& name, std::string* shownBefore = nullptr) {
        // The pointer is kept until the dialog opens, so the string it points to must outlive the
        // click. The old text has to be read before Type replaces it; that is how a test sees what
        // a refused name left in the edit.
        host_.OnDialog(IDD_BOOKNAME, [name, shownBefore](ui::Dialog& d) {
            if (shownBefore)
                *shownBefore = TextOf(d, IDC_BOOKNAME);
            Type(d, IDC_BOOKNAME, name);
            Click(d, ui::IDOK);
        });
    }
    // The next Book To Duplicate dialog; records what both edits showed on opening.
    void DuplicateDialog(const std::string& name, std::pair<std::string, std::string>* shown) {
        // Works like NameDialog, with the source Book's edit first in the pair and the new name's
        // edit second. Only the new name is typed over; a null `shown` skips the recording.
        host_.OnDialog(IDD_BOOKDUPLICATE, [name, shown](ui::Dialog& d) {
            if (shown)
                *shown = {TextOf(d, IDC_DUPSOURCE), TextOf(d, IDC_DUPNEWNAME)};
            Type(d, IDC_DUPNEWNAME, name);
            Click(d, ui::IDOK);
        });
    }
    // Compares with the text as listed, which may be cut to ten characters, and gives the first
    // match. Two folders whose names share their first ten characters can't be told apart here;
    // the test of the cut entry probes by index instead.
    static int IndexOf(ui::Dialog& d, const std::string& entry) {
        V items = Items(d, IDC_BOOKLIST);
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            if (items[i] == entry)
                return i;
        }
        return -1;
    }
    // A failed ASSERT leaves only this function, not the script that called it, so the script goes
    // on with whatever was selected before. The function must return void for ASSERT to compile.
    static void Select(ui::Dialog& d, const std::string& entry) {
        int i = IndexOf(d, entry);
        ASSERT_GE(i, 0) << entry << " is not listed";
        test::SelectItems(d, IDC_BOOKLIST, {i});
    }
    // Gives "(none)" both when nothing is selected and when the control is not a list box, so a
    // test can compare the result with plain text in either case.
    static std::string Selected(ui::Dialog& d) {
        auto* list = dynamic_cast<ui::ListBox*>(d.GetControl(IDC_BOOKLIST));
        int i = list ? list->CurrentSelection() : -1;
        return i < 0 ? std::string("(none)") : list->TextAt(i);
    }
};

// Covers which folders count as Books and how they are shown. "manual" is left out only as a whole
// name, since "Manual2" stays, and a loose file in the home folder is no Book.
TEST_F(BookManageTest, ListsFoldersCutToTenExceptAllSongsListAndSkipsManual) {
    MakeBook("Book1");
    MakeBook("A Fifteen Chars");
    MakeBook("All Songs List");
    MakeBook("manual");
    MakeBook("Manual2");
    test::WriteFile(home_ / "loose.mid", "not a folder");
    OpenWindow("Book1");
    V listed;
    std::string selected;
    Manage([&](ui::Dialog& d) {
        listed = Items(d, IDC_BOOKLIST);
        selected = Selected(d);
    });
    // "A Fifteen Chars" is cut after ten characters, which leaves the blank at the end: "A Fifteen
    // ". "All Songs List" has fourteen and is still shown whole. The selector of the main window,
    // checked below, holds the full names.
    EXPECT_EQ(listed, (V{"A Fifteen ", "All Songs List", "Book1", "Manual2"})) << Why();
    EXPECT_EQ(selected, "Book1");
    EXPECT_EQ(Selector(), (V{"A Fifteen Chars", "All Songs List", "Book1", "Manual2"}));
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
}

TEST_F(BookManageTest, CreateTrimsTheNameAndMakesTheEmptyBookCurrentAndChanged) {
    MakeBook("Book1", {{"Song.mid", std::string(1536, 'x')}});
    OpenWindow("Book1");
    // 1536 bytes / 1024 = 1.50. Starting from a size other than zero is what makes the "0.00"
    // after the creation prove that the window moved on to the new, empty Book.
    ASSERT_EQ(SizeText(), "  1.50 kbytes");
    V listed;
    Manage([&](ui::Dialog& d) {
        NameDialog("  My Book ");
        Click(d, IDC_CREATEBOOK);
        listed = Items(d, IDC_BOOKLIST);
        EXPECT_EQ(Selected(d), "My Book");
    });
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_TRUE(platform::IsDirectory(home_ / "My Book")) << Why();
    EXPECT_EQ(listed, (V{"Book1", "My Book"}));
    EXPECT_EQ(Selector(), (V{"Book1", "My Book"}));
    EXPECT_EQ(dlg_.m_strCurrentBook, "My Book");
    EXPECT_EQ(TextOf(dlg_, IDC_BOOKCOMBO), "");
    EXPECT_TRUE(Songs().empty());
    EXPECT_EQ(SizeText(), "  0.00 kbytes");
    // A Book that was just created counts as changed though it holds no songs; merely selecting
    // one does not, as the Escape test shows.
    EXPECT_EQ(Changed(), (V{"My Book"}));
    EXPECT_EQ(SavedBook(), "My Book");
}

TEST_F(BookManageTest, CreateRefusesEachInvalidCharacterBlanksAndListedNamesInAnyCase) {
    MakeBook("Book1");
    OpenWindow("Book1");
    std::vector<std::string> typed;
    // Wraps each forbidden character between two letters, so that trimming can't take it away and
    // the character itself must cause the refusal.
    for (const char* c = InvalidNameChars; *c; ++c) typed.push_back(std::string("a") + *c + "b");
    // Control characters, which only pasting puts in: a tab, an escape, U+0085.
    typed.push_back("a\tb");
    // The literal is split because a hex escape takes every hex digit that follows: "\x1Bb" would
    // be read as one escape, not as an escape character and a "b". The next line is split for the
    // same reason; its two bytes are U+0085 in UTF-8.
    typed.push_back(std::string("a\x1B") + "b");
    typed.push_back(std::string("a\xC2\x85") + "b");
    typed.push_back("   ");
    typed.push_back(" BOOK1 ");
    std::vector<BoxSeen> expected;
    // Stops two short of the end, as the last two entries get other messages: three blanks trim to
    // an empty name, and " BOOK1 " trims to a name that matches the listed "Book1" when letter
    // case is ignored. In the boxes built here control characters are expected in their visible
    // form.
    for (std::size_t i = 0; i + 2 < typed.size(); ++i)
        expected.emplace_back("Error",
                              "Invalid Book name '" + platform::ShowControls(typed[i]) + "'.");
    expected.emplace_back("Error", "Invalid Book name ''.");
    expected.emplace_back("Book Name Error", "Book 'BOOK1' already exists.");

    // Each refusal shows the dialog again, holding the text as the user left it.
    std::vector<std::string> shown(typed.size() + 1);
    Manage([&](ui::Dialog& d) {
        // Queues one answer for every refusal to come, all served by the single click below.
        // `shown` got its full size beforehand, so the addresses handed out here stay valid.
        for (std::size_t i = 0; i < typed.size(); ++i) NameDialog(typed[i], &shown[i]);
        // The dialog comes back after the last refusal too, so one more script is needed to leave
        // it. It records the text left by " BOOK1 " in the extra last element and cancels.
        host_.OnDialog(IDD_BOOKNAME, [&](ui::Dialog& d) {
            shown.back() = TextOf(d, IDC_BOOKNAME);
            Click(d, ui::IDCANCEL);
        });
        Click(d, IDC_CREATEBOOK);
    });

    EXPECT_EQ(BoxesSeen(), expected) << Why();
    EXPECT_EQ(shown.front(), "");
    // The shift by one is the point: opening i + 1 shows what was typed at opening i, untrimmed
    // and with its control characters. The very first opening, checked above, is empty.
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(shown[i + 1], typed[i]);
    EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "loader.ini"}));
    EXPECT_TRUE(Changed().empty());
}

TEST_F(BookManageTest, CreateAcceptsInnerSpacesAndTenCharactersAndTheEditStopsThere) {
    MakeBook("Book1");
    OpenWindow("Book1");
    Manage([&](ui::Dialog& d) {
        // The edit takes ten characters, so of this text only "Ten Chars!" gets in. The blank
        // inside the name is kept, and no box appears, because the limit works while typing and
        // not as a refusal.
        NameDialog("Ten Chars!and more");
        Click(d, IDC_CREATEBOOK);
    });
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_TRUE(platform::IsDirectory(home_ / "Ten Chars!")) << Why();
    EXPECT_EQ(dlg_.m_strCurrentBook, "Ten Chars!");
}

TEST_F(BookManageTest, CreateOverAnUnlistedFolderSaysItExistsInAnyLetterCase) {
    MakeBook("Book1");
    MakeBook("manual", {{"index.html", "help"}});
    OpenWindow("Book1");
    Manage([&](ui::Dialog& d) {
        // Both answers are queued before either click; the first click uses "manual" and the
        // second "MANUAL". The folder is on the disk but not in the list, so this refusal can't
        // come from the check against listed names, which has a different message.
        NameDialog("manual");
        NameDialog("MANUAL");
        Click(d, IDC_CREATEBOOK);
        Click(d, IDC_CREATEBOOK);
    });
    const std::string tail = "' could not be created.\nA directory with that name already exists.";
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{kTitle, "Book 'manual" + tail},
                                                 {kTitle, "Book 'MANUAL" + tail}}))
        << Why();
    EXPECT_EQ(host_.Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "loader.ini", "manual/"}));
    EXPECT_EQ(dlg_.m_strCurrentBook, "Book1");
    EXPECT_TRUE(Changed().empty());
}

// "manual" in any letter case is the manual's folder, there or not: Create New, Duplicate and
// Import refuse it as they refuse a folder that exists, and make nothing. (A Book made under
// that name would vanish from the list at the next start, its songs with it.)
TEST_F(BookManageTest, ManualInAnyLetterCaseIsRefusedAsAnExistingFolder) {
    MakeBook("Book1", {{"Song.mid", "x"}});
    OpenWindow("Book1");
    const std::string tail = "' could not be created.\nA directory with that name already exists.";
    for (const char* typed : {"manual", "MANUAL", "Manual", "  mAnUaL "}) {
        SCOPED_TRACE(typed);
        // All four spellings go through the same window, so the boxes of the pass before have to
        // be dropped for the exact comparison below to hold.
        host_.ClearBoxes();
        Manage([&](ui::Dialog& d) {
            NameDialog(typed);
            Click(d, IDC_CREATEBOOK);
            DuplicateDialog(typed, nullptr);
            Click(d, IDC_DUPLICATEBOOK);
        });
        // The box shows the name trimmed but in the letter case typed: "  mAnUaL " is reported as
        // 'mAnUaL'. The same message is expected twice, once from Create New and once from
        // Duplicate.
        const std::string name = platform::Trim(typed);
        EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{kTitle, "Book '" + name + tail},
                                                     {kTitle, "Book '" + name + tail}}))
            << Why();
        for (const auto& box : host_.Boxes()) {
            EXPECT_EQ(box.detail,
                      "The name manual (in any letter case) is kept for the folder of the manual.");
        }
        EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "loader.ini"}));
        EXPECT_EQ(Selector(), (V{"Book1"}));
        EXPECT_EQ(dlg_.m_strCurrentBook, "Book1");
        EXPECT_TRUE(Changed().empty());
    }
}

TEST_F(BookManageTest, CreateReportsAFolderThatCannotBeMade) {
    MakeBook("Book1");
    OpenWindow("Book1");
    // Makes every folder creation fail until the end of the test. It has to come after MakeBook
    // and OpenWindow, which must still work on the real disk.
    platform::ScopedFault fault(
        [](platform::FileOp op, const std::string&) { return op == platform::FileOp::MakeDir; });
    Manage([&](ui::Dialog& d) {
        NameDialog("New");
        Click(d, IDC_CREATEBOOK);
    });
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{"ERROR", "Book 'New' could not be created"}}));
    EXPECT_FALSE(FileExists(home_ / "New"));
    EXPECT_EQ(Selector(), (V{"Book1"}));
}

TEST_F(BookManageTest, SelectingABookMakesItCurrentAtOnceEvenWhenClosedWithEscape) {
    MakeBook("Book1", {{"One.mid", "1"}});
    MakeBook("Jazz", {{"Blue.mid", "12"}, {"Take Five.mid", "123"}});
    OpenWindow("Book1");
    Manage([&](ui::Dialog& d) {
        Select(d, "Jazz");
        // Checked while the dialog is still open: the selection takes effect by itself and not on
        // closing. That is why leaving with Escape below does not undo it.
        EXPECT_EQ(dlg_.m_strCurrentBook, "Jazz");
        // Enter reaches the hidden default button, which leaves the dialog open.
        d.PressKey(ui::Key::Enter);
        EXPECT_FALSE(d.HasEnded());
        d.PressKey(ui::Key::Escape);
        EXPECT_TRUE(d.HasEnded());
    });
    EXPECT_EQ(Songs(), (V{"Blue", "Take Five"}));
    EXPECT_EQ(TextOf(dlg_, IDC_BOOKCOMBO), "");
    EXPECT_EQ(SavedBook(), "Jazz");
    EXPECT_TRUE(Changed().empty());
}

TEST_F(BookManageTest, DuplicateCopiesOnlyLowerCaseMidFilesAndStartsFromTheSelectedBook) {
    MakeBook("Book1");
    // Besides the one song to be copied, the Book holds everything that must stay behind: ".mid"
    // in other letter cases, a database, a text file and a chunk file, which ends in ".mid" but
    // lies in a subfolder.
    MakeBook("Jazz", {{"Blue.mid", "blue bytes"},
                      {"Loud.MID", "x"},
                      {"Mixed.Mid", "x"},
                      {"Jazz.pdb", "db"},
                      {"notes.txt", "n"},
                      {"bigchunks/1.mid", "chunk"}});
    OpenWindow("Book1");
    std::pair<std::string, std::string> shown;
    Manage([&](ui::Dialog& d) {
        DuplicateDialog("Jazz Copy", &shown);
        Select(d, "Jazz");
        Click(d, IDC_DUPLICATEBOOK);
        EXPECT_EQ(Selected(d), "Jazz Copy");
    });
    EXPECT_EQ(shown, std::make_pair(std::string("Jazz"), std::string("Jazz")));
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Jazz Copy"), (V{"Blue.mid"})) << Why();
    EXPECT_EQ(test::ReadFile(home_ / "Jazz Copy/Blue.mid"), "blue bytes");
    // The source is untouched: five files and the bigchunks folder make six entries.
    EXPECT_EQ(ListNames(home_ / "Jazz").size(), 6u);
    EXPECT_EQ(dlg_.m_strCurrentBook, "Jazz Copy");
    EXPECT_EQ(Songs(), (V{"Blue"}));
    EXPECT_EQ(Changed(), (V{"Jazz Copy"}));
    EXPECT_EQ(Selector(), (V{"Book1", "Jazz", "Jazz Copy"}));
}

TEST_F(BookManageTest, DuplicateOffersTheOldNameAgainAfterARefusalAndReportsFailedCopies) {
    MakeBook("Book1", {{"a.mid", "A"}, {"b.mid", "B"}, {"c.mid", "C"}});
    OpenWindow("Book1");
    // Fails only the copy of b.mid. As a.mid comes before it and c.mid after it, the check of the
    // new folder shows that one failed copy neither stops the others nor takes the new Book back.
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Copy && path.ends_with("/b.mid");
    });
    std::pair<std::string, std::string> first, second;
    Manage([&](ui::Dialog& d) {
        // The first answer is refused since Book1 is listed, and the dialog opens again within the
        // same click, which then uses the second answer.
        DuplicateDialog("Book1", &first);  // taken
        DuplicateDialog("Second", &second);
        Click(d, IDC_DUPLICATEBOOK);
    });
    EXPECT_EQ(first, std::make_pair(std::string("Book1"), std::string("Book1")));
    EXPECT_EQ(second, first);
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"Book Name Error", "Book 'Book1' already exists."},
                                    {"ERROR", "Could not copy file 'b.mid' to the new Book"}}))
        << Why();
    EXPECT_EQ(host_.Boxes()[1].icon, ui::Icon::Warning);
    EXPECT_EQ(ListNames(home_ / "Second"), (V{"a.mid", "c.mid"})) << Why();
    EXPECT_EQ(Songs(), (V{"a", "c"}));
}

TEST_F(BookManageTest, DuplicateWithNothingListedOffersTheCurrentBook) {
    MakeBook("Book1", {{"a.mid", "A"}});
    OpenWindow("Book1");
    std::pair<std::string, std::string> shown;
    Manage([&](ui::Dialog& d) {
        DuplicateDialog("Copy", &shown);
        // With no entry selected the two buttons differ: Delete does nothing, not even ask, while
        // Duplicate falls back on the current Book. Were Delete to fall back as well, Book1/a.mid
        // would be gone at the end.
        test::SelectItems(d, IDC_BOOKLIST, {});
        Click(d, IDC_DELETEBOOK);  // nothing selected: nothing happens
        Click(d, IDC_DUPLICATEBOOK);
    });
    EXPECT_EQ(shown.first, "Book1");
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
    EXPECT_EQ(ListNames(home_ / "Copy"), (V{"a.mid"}));
    EXPECT_TRUE(FileExists(home_ / "Book1/a.mid"));
}

// One case of deleting a Book. `books` are the Books that remain, and must be written in list
// order because the list and the selector are compared with them directly; `name` becomes the last
// part of the test's name.
struct DeleteRow {
    const char* name;
    V books;
    std::string deleted;
    std::string selectedAfter;  // "" when no Book is left
};

class DeleteBookTest : public BookManageTest, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(DeleteBookTest, RemovesEverythingTheProgramMadeAndSelectsTheBookBefore) {
    const DeleteRow& row = GetParam();
    for (const std::string& b : row.books) MakeBook(b, {{"Song.mid", "s"}});
    // Holds one of each kind of file that goes with a Book: songs in either letter case, both
    // databases named after the Book, and the chunk files. Duplicate would leave "Other.MID"
    // behind, but Delete must remove it, or the folder could not go.
    MakeBook(row.deleted, {{"Song.mid", "s"},
                           {"Other.MID", "o"},
                           {row.deleted + ".pdb", "db"},
                           {row.deleted + " Big.pdb", "db"},
                           {"bigchunks/1.mid", "c"},
                           {"bigchunks/2.mid", "c"}});
    OpenWindow(row.deleted);
    std::string selected;
    V listed;
    Manage([&](ui::Dialog& d) {
        Select(d, row.deleted);
        Click(d, IDC_DELETEBOOK);
        selected = Selected(d);
        listed = Items(d, IDC_BOOKLIST);
    });
    EXPECT_FALSE(FileExists(home_ / row.deleted)) << Why();
    // No answer is queued for the question, and the delete still goes ahead: the host takes a box
    // without a queued answer as agreed to. The second box appears only once the folder is gone.
    EXPECT_EQ(
        BoxesSeen(),
        (std::vector<BoxSeen>{
            {"WARNING!", "The Book  '" + row.deleted + "'  is about to be deleted.  Continue?"},
            {kTitle, "The Book  '" + row.deleted +
                         "'  was only deleted on your PC.\nYou must delete it from you "
                         "handheld device separately in the Player program."}}))
        << Why();
    EXPECT_EQ(host_.Boxes()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(listed, row.books);
    EXPECT_EQ(Selector(), row.books);
    if (row.selectedAfter.empty()) {
        EXPECT_EQ(selected, "(none)");
        EXPECT_TRUE(Songs().empty());
        EXPECT_EQ(TextOf(dlg_, IDC_BOOKCOMBO), "");
    } else {
        EXPECT_EQ(selected, row.selectedAfter);
        EXPECT_EQ(dlg_.m_strCurrentBook, row.selectedAfter);
        EXPECT_EQ(TextOf(dlg_, IDC_BOOKCOMBO), "");
        EXPECT_EQ(Songs(), (V{"Song"}));
        EXPECT_EQ(SavedBook(), row.selectedAfter);
    }
}

// Trace for Alpha, Beta, Gamma: deleting Beta selects Alpha, and deleting Gamma selects Beta, the
// entry before each time. Alpha has none before it, so the new first entry, Beta, is selected.
// With no Book left, nothing is selected and the song list is empty.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteBookTest,
                         ::testing::Values(DeleteRow{"First", {"Beta", "Gamma"}, "Alpha", "Beta"},
                                           DeleteRow{"Middle", {"Alpha", "Gamma"}, "Beta", "Alpha"},
                                           DeleteRow{"Last", {"Alpha", "Beta"}, "Gamma", "Beta"},
                                           DeleteRow{"Only", {}, "Alpha", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookManageTest, DeletingANewBookTakesItOffTheChangedList) {
    MakeBook("Book1");
    OpenWindow("Book1");
    Manage([&](ui::Dialog& d) {
        NameDialog("Temp");
        Click(d, IDC_CREATEBOOK);
        EXPECT_EQ(Changed(), (V{"Temp"}));
        // Needs no Select, because creating "Temp" already selected it. Its entry on the changed
        // list must go with the folder, or the list would name a Book that no longer exists.
        Click(d, IDC_DELETEBOOK);
    });
    EXPECT_TRUE(Changed().empty()) << Why();
    EXPECT_EQ(dlg_.m_strCurrentBook, "Book1");
}

TEST_F(BookManageTest, AnsweringNoDeletesNothing) {
    MakeBook("Book1", {{"Song.mid", "s"}});
    OpenWindow("Book1");
    host_.AnswerBox(ui::IDNO);
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    // Exactly one box: the question. The notice that the Book was deleted only on the PC must not
    // follow a "No".
    EXPECT_EQ(host_.Boxes().size(), 1u) << Why();
    EXPECT_TRUE(FileExists(home_ / "Book1/Song.mid"));
    EXPECT_EQ(Selector(), (V{"Book1"}));
}

TEST_F(BookManageTest, AForeignFileStopsDeleteAtItsLastStepAndTheBookStaysListed) {
    MakeBook("Book1");
    MakeBook("Jazz", {{"Blue.mid", "b"},
                      {"Jazz.pdb", "db"},
                      {"Other.pdb", "not ours"},
                      {"notes.txt", "mine"},
                      {"bigchunks/1.mid", "c"}});
    OpenWindow("Jazz");
    V listed;
    Manage([&](ui::Dialog& d) {
        Click(d, IDC_DELETEBOOK);
        listed = Items(d, IDC_BOOKLIST);
        EXPECT_EQ(Selected(d), "Jazz");
    });
    // The songs, the Book's own database and the chunk files are already gone when removing the
    // folder fails. "Other.pdb" stays because a database is removed only under the Book's own
    // names. So the Book remains listed and current, but without songs.
    EXPECT_EQ(ListNames(home_ / "Jazz"), (V{"Other.pdb", "notes.txt"})) << Why();
    ASSERT_EQ(host_.Boxes().size(), 2u) << Why();
    EXPECT_EQ(BoxesSeen()[1],
              BoxSeen("ERROR", "Book " + (home_ / "Jazz") +
                                   " could not be deleted.  Perhaps there are other files in it?"));
    EXPECT_EQ(listed, (V{"Book1", "Jazz"}));
    EXPECT_EQ(Selector(), (V{"Book1", "Jazz"}));
    EXPECT_EQ(dlg_.m_strCurrentBook, "Jazz");
    EXPECT_TRUE(Songs().empty());
}

TEST_F(BookManageTest, ABigChunksFileThatCannotGoEndsDeleteAtOnce) {
    MakeBook("Jazz", {{"Blue.mid", "b"}, {"bigchunks/1.mid", "c"}, {"bigchunks/2.mid", "c"}});
    OpenWindow("Jazz");
    std::string stuck;
    // The order in which a folder lists its files is not fixed, so the fault does not name one. It
    // lets the first chunk file go, refuses the second, and notes the path refused for the message
    // expected below.
    platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
        if (op != platform::FileOp::Delete || path.find("/bigchunks/") == std::string::npos)
            return false;
        // The second chunk file the listing offers cannot go.
        if (stuck.empty()) {
            // Any text that isn't empty would do; it marks that the first deletion has passed. The
            // "first:" in front keeps it from matching the expected message if no second deletion
            // is tried.
            stuck = "first:" + path;
            return false;
        }
        stuck = path;
        return true;
    });
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    ASSERT_EQ(host_.Boxes().size(), 2u) << Why();
    EXPECT_EQ(BoxesSeen()[1], BoxSeen("Delete Error", "Could not remove file '" + stuck +
                                                          "' from the BigChunks subdirectory."));
    EXPECT_EQ(host_.Boxes()[1].icon, ui::Icon::Warning);
    // The first chunk file stays removed; the songs were not reached.
    EXPECT_EQ(ListNames(home_ / "Jazz/bigchunks").size(), 1u) << Why();
    EXPECT_TRUE(FileExists(home_ / "Jazz/Blue.mid"));
}

TEST_F(BookManageTest, ABigChunksFolderHoldingOtherFilesEndsDeleteAndReselects) {
    MakeBook("Jazz", {{"Blue.mid", "b"}, {"bigchunks/1.mid", "c"}, {"bigchunks/keep.txt", "k"}});
    OpenWindow("Jazz");
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    ASSERT_EQ(host_.Boxes().size(), 2u) << Why();
    EXPECT_EQ(BoxesSeen()[1],
              BoxSeen("ERROR", "Could not delete subdirectory '" + (home_ / "Jazz/bigchunks") +
                                   "'.  Perhaps there are other files in it?"));
    // The chunk files are handled before the songs, so this failure comes early: 1.mid is gone,
    // but Blue.mid is still there and shown. A foreign file in the Book's own folder, as in the
    // test with notes.txt, is met only after the songs are removed.
    EXPECT_EQ(ListNames(home_ / "Jazz"), (V{"Blue.mid", "bigchunks/"})) << Why();
    EXPECT_EQ(ListNames(home_ / "Jazz/bigchunks"), (V{"keep.txt"}));
    EXPECT_EQ(Songs(), (V{"Blue"}));
}

// Links in the Book's folder are removed themselves: the folders they point to keep their
// files.
TEST_F(BookManageTest, DeleteRemovesLinksNotWhatTheyPointTo) {
    const std::string elsewhere = home_.Songs() + "/elsewhere";
    test::MakeDirs(elsewhere);
    test::WriteFile(elsewhere + "/1000.mid", "not the Book's");
    test::MakeDirs(elsewhere + "/folder.mid");
    MakeBook("Jazz", {{"Blue.mid", "b"}});
    // Through this link the folder elsewhere looks like the Book's bigchunks, and 1000.mid in it
    // like a chunk file. A delete that followed the link would remove it. The second link has a
    // song's name but points to a folder.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (home_ / "Jazz/bigchunks").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere + "/folder.mid").c_str(), (home_ / "Jazz/Dir.mid").c_str()), 0);
    OpenWindow("Jazz");
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    EXPECT_FALSE(FileExists(home_ / "Jazz")) << Why();
    EXPECT_EQ(ListNames(elsewhere), (V{"1000.mid", "folder.mid/"}));
}

// What an install and an import killed before their end left in the Book's folder goes with
// the Book.
TEST_F(BookManageTest, DeleteRemovesWhatAKilledInstallOrImportLeft) {
    // Gets the number of a process that has surely ended, so that the staging folders named after
    // it count as left behind and not as in use. The child leaves with _exit, which skips the exit
    // handlers and buffered output it shares with the test program.
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    // Until it is waited for, an ended child stays in the process table and its number still looks
    // taken.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string install = platform::StagingStem(ended) + "abcdef";
    const std::string import = platform::StagingStem(ended) + "ghijkl";
    MakeBook("Jazz", {{"Blue.mid", "b"},
                      {"Jazz.pdb", "db"},
                      {install + "/Jazz.pdb", "part"},
                      {install + "/bigchunks/1000.mid", "c"},
                      {import + "/Red.mid", "r"}});
    OpenWindow("Jazz");
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    EXPECT_FALSE(FileExists(home_ / "Jazz")) << Why();
}

TEST_F(BookManageTest, ASongThatCannotGoIsReportedByTitleAndTheRestStillGo) {
    MakeBook("Jazz", {{"Blue.mid", "b"}, {"Red.mid", "r"}, {"Jazz.pdb", "db"}});
    OpenWindow("Jazz");
    platform::ScopedFault fault([](platform::FileOp op, const std::string& path) {
        return op == platform::FileOp::Delete && path.ends_with("/Blue.mid");
    });
    Manage([&](ui::Dialog& d) { Click(d, IDC_DELETEBOOK); });
    ASSERT_EQ(host_.Boxes().size(), 3u) << Why();
    EXPECT_EQ(BoxesSeen()[1], BoxSeen("ERROR", "Could not remove file 'Blue' from the Book"));
    // Red.mid and the database are removed in spite of the first failure, but Blue.mid keeps the
    // folder from going, so a last error follows. Only its caption is checked.
    EXPECT_EQ(BoxesSeen()[2].first, "ERROR");
    EXPECT_EQ(ListNames(home_ / "Jazz"), (V{"Blue.mid"})) << Why();
}

TEST_F(BookManageTest, ACutEntryActsOnItsOwnFolderNotOnTheBookOfTheCutName) {
    MakeBook("LongBookNa", {{"Real.mid", "keep me"}});
    MakeBook("LongBookNameX", {{"Long.mid", "long"}});
    OpenWindow("LongBookNa");
    std::pair<std::string, std::string> shown;
    Manage([&](ui::Dialog& d) {
        DuplicateDialog("Dup", &shown);
        V listed = Items(d, IDC_BOOKLIST);
        // "LongBookNameX" cut to ten characters is "LongBookNa", the whole name of the other Book.
        // The two entries read the same, and only the folder behind each tells them apart.
        ASSERT_EQ(listed, (V{"LongBookNa", "LongBookNa"}));
        // Find the entry that stands for the long folder.
        int cut = -1;
        // Selecting an entry makes its folder current at once, so trying each one shows which
        // stands for the long name. The loop may end on the other entry, hence the selection again
        // afterwards.
        for (int i = 0; i < 2; ++i) {
            test::SelectItems(d, IDC_BOOKLIST, {i});
            if (dlg_.m_strCurrentBook == "LongBookNameX")
                cut = i;
        }
        ASSERT_GE(cut, 0) << "no entry made the long folder current";
        test::SelectItems(d, IDC_BOOKLIST, {cut});
        EXPECT_EQ(Songs(), (V{"Long"}));
        Click(d, IDC_DUPLICATEBOOK);
        Select(d, "Dup");
        int again = -1;
        // "Dup" has joined the list, so the index found before may have moved and is searched for
        // again, now among three entries.
        for (int i = 0; i < 3; ++i) {
            test::SelectItems(d, IDC_BOOKLIST, {i});
            if (dlg_.m_strCurrentBook == "LongBookNameX")
                again = i;
        }
        test::SelectItems(d, IDC_BOOKLIST, {again});
        Click(d, IDC_DELETEBOOK);
    });
    EXPECT_EQ(shown.first, "LongBookNameX");
    EXPECT_EQ(ListNames(home_ / "Dup"), (V{"Long.mid"})) << Why();
    EXPECT_FALSE(FileExists(home_ / "LongBookNameX")) << Why();
    EXPECT_EQ(ListNames(home_ / "LongBookNa"), (V{"Real.mid"}));
    EXPECT_EQ(Selector(), (V{"Dup", "LongBookNa"}));
    ASSERT_FALSE(host_.Boxes().empty());
    // The question gives the full folder name, not the cut one from the list, so the user sees
    // which of the two is about to go.
    EXPECT_EQ(host_.Boxes().front().text,
              "The Book  'LongBookNameX'  is about to be deleted.  Continue?");
}

// A format 0 song of `notes` notes, as file bytes.
std::string Song(int notes) {
    midi_test::Track track;
    // The values repeat in fixed cycles, so the same count gives the same bytes each time and a
    // test can compare an imported song with a fresh one. Note 45, for example, has delta 0, key
    // 45 and velocity 46. Velocity runs from 1 to 100, never 0, which in MIDI would mean note off.
    for (int i = 0; i < notes; ++i) track.Note(i % 3, 0x90, 40 + i % 40, 1 + i % 100);
    midi_test::Bytes bytes = midi_test::MidiFile().Format(0).Add(track.EndOfTrack()).Build();
    return std::string(bytes.begin(), bytes.end());
}

class BookImportTest : public BookManageTest {
  protected:
    // The Book "Rock" with a small song and one split into three chunks, built; its two
    // databases are copied into the songs folder, as a sync tool's backup holds them.
    void SetUp() override {
        BookManageTest::SetUp();
        MakeBook("Book1");
        MakeBook("Rock", {{"Small.mid", Song(10)}, {"Long.mid", Song(40000)}});
        // Set by hand because the databases are built before the window is opened. The window
        // comes last so that it finds both Books in place.
        g_strHomeDir = home_.Path();
        ASSERT_EQ(pdb::BuildBookDatabases(workspace::BookPlaces::Of(g_strHomeDir, "Rock"),
                                          {"Long", "Small"}),
                  pdb::BuildResult::Built)
            << Why();
        backup_ = home_.Songs() + "/backup";
        test::MakeDirs(backup_);
        // The second name is the Book's name filled up with blanks to ten characters, followed by
        // "data": "Rock" takes six blanks.
        for (const char* db : {"Rock.pdb", "Rock      data.pdb"})
            test::WriteFile(backup_ + "/" + db,
                            test::ReadFile(home_ / ("Rock/" + std::string(db))));
        OpenWindow("Book1");
    }
    std::string backup_;
};

TEST_F(BookImportTest, ImportMakesANewBookFromTheDatabasesAndShowsItsSongs) {
    host_.AnswerFileDialog(backup_ + "/Rock.pdb");
    std::string offered;
    Manage([&](ui::Dialog& d) {
        // The name offered comes from the database picked. It is taken by the Book it was built
        // from, so it is refused and the second answer, trimmed to "Back", is used.
        NameDialog("Rock", &offered);  // a Book of that name exists: asked again
        NameDialog("  Back ");
        Click(d, IDC_IMPORTBOOK);
        EXPECT_EQ(Selected(d), "Back");
    });
    EXPECT_EQ(host_.FileDialogs(), (V{"Import Book"}));
    EXPECT_EQ(offered, "Rock");
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{"Book Name Error", "Book 'Rock' already exists."}}));
    EXPECT_EQ(ListNames(home_ / "Back"), (V{"Long.mid", "Small.mid"})) << Why();
    // The long song was split into three chunks over the two databases; equal bytes mean that they
    // were joined again in order with nothing lost. Only Rock.pdb was picked, so the import found
    // the second database beside it by itself.
    EXPECT_EQ(test::ReadFile(home_ / "Back/Long.mid"), Song(40000));
    EXPECT_EQ(test::ReadFile(home_ / "Back/Small.mid"), Song(10));
    EXPECT_EQ(dlg_.m_strCurrentBook, "Back");
    EXPECT_EQ(Songs(), (V{"Long", "Small"}));
    EXPECT_EQ(Changed(), (V{"Back"}));
    // The progress window covered the songs.
    EXPECT_EQ(
        std::vector<std::string>(host_.ProgressLabels().end() - 2, host_.ProgressLabels().end()),
        (V{"1/2 Long", "2/2 Small"}));
}

TEST_F(BookImportTest, ImportRefusesTheNameManualAsCreateNewDoes) {
    host_.AnswerFileDialog(backup_ + "/Rock.pdb");
    Manage([&](ui::Dialog& d) {
        NameDialog("Manual");
        Click(d, IDC_IMPORTBOOK);
    });
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{{kTitle,
                                     "Book 'Manual' could not be created.\nA directory with "
                                     "that name already exists."}}))
        << Why();
    EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "Rock/", "loader.ini"})) << Why();
    EXPECT_EQ(Selector(), (V{"Book1", "Rock"}));
}

TEST_F(BookImportTest, CancelAnywhereMakesNoBook) {
    // No answer is queued for the file dialog, which the host treats as cancelled. The second run
    // gets past it and cancels at the name instead.
    Manage([&](ui::Dialog& d) { Click(d, IDC_IMPORTBOOK); });  // the file dialog cancelled
    host_.AnswerFileDialog(backup_ + "/Rock.pdb");
    Manage([&](ui::Dialog& d) {
        host_.OnDialog(IDD_BOOKNAME, [](ui::Dialog& name) { Click(name, ui::IDCANCEL); });
        Click(d, IDC_IMPORTBOOK);
    });
    EXPECT_EQ(host_.FileDialogs().size(), 2u);
    EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "Rock/", "loader.ini"})) << Why();
    EXPECT_TRUE(host_.Boxes().empty()) << Why();
}

TEST_F(BookImportTest, AFileThatIsNoSongDatabaseIsRefusedBeforeANameIsAsked) {
    test::WriteFile(backup_ + "/Notes.pdb", std::string(100, 'x'));
    host_.AnswerFileDialog(backup_ + "/Notes.pdb");
    Manage([&](ui::Dialog& d) { Click(d, IDC_IMPORTBOOK); });
    EXPECT_EQ(
        BoxesSeen(),
        (std::vector<BoxSeen>{{"Import Error", "Could not import '" + backup_ +
                                                   "/Notes.pdb'.\n\nit is not a Palm database"}}));
    EXPECT_EQ(host_.PendingScripts(), 0);
    EXPECT_EQ(ListNames(home_.Path()), (V{"Book1/", "Rock/", "loader.ini"})) << Why();
}

// A file of a name from outside and a record name holding control characters are shown with
// them escaped; a FIFO picked is refused for what it is, not waited on.
TEST_F(BookImportTest, NamesFromOutsideAreShownEscapedAndAFifoIsRefused) {
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so an import that simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo((backup_ + "/Pipe.pdb").c_str(), 0600), 0);
    host_.AnswerFileDialog(backup_ + "/Pipe.pdb");
    Manage([&](ui::Dialog& d) { Click(d, IDC_IMPORTBOOK); });
    EXPECT_EQ(BoxesSeen(), (std::vector<BoxSeen>{{"Import Error", "Could not import '" + backup_ +
                                                                      "/Pipe.pdb'.\n\nit is a "
                                                                      "FIFO, not a file"}}));

    MakeBook("Esc", {{"Lo\x1bng.mid", Song(40000)}});
    ASSERT_EQ(pdb::BuildBookDatabases(workspace::BookPlaces::Of(g_strHomeDir, "Esc"), {"Lo\x1bng"}),
              pdb::BuildResult::Built)
        << Why();
    // Only the main database is copied, so the song can't come back whole. That brings up a
    // message holding both names from outside: the file's with a line break and the song's with an
    // escape character.
    test::WriteFile(backup_ + "/Esc\n.pdb", test::ReadFile(home_ / "Esc/Esc.pdb"));
    host_.AnswerFileDialog(backup_ + "/Esc\n.pdb");
    Manage([&](ui::Dialog& d) {
        NameDialog("Back");
        Click(d, IDC_IMPORTBOOK);
    });
    ASSERT_EQ(BoxesSeen().size(), 2u) << Why();
    EXPECT_EQ(BoxesSeen()[1],
              (BoxSeen{"Import", "Not every song of '" + backup_ +
                                     "/Esc\\n.pdb' came back whole into Book 'Back':\n\n'Lo\\x1bng"
                                     "': chunk 1000 (2 of 3) is missing (there is no Big Chunks "
                                     "database); only its first 1 chunk of 3 came back\n"}));
    // The message shows the control character escaped, but the file made from the record name has
    // "_" in its place.
    EXPECT_EQ(ListNames(home_ / "Back"), (V{"Lo_ng.mid"}));
}

TEST_F(BookImportTest, WhatDidNotComeBackWholeIsListedAndTheRestImported) {
    // The main database holds the first chunk of "Long" and all of "Small". Without the second
    // one, "Long" is cut to that chunk and reported, while "Small" comes back without a word; both
    // are listed as songs.
    ASSERT_TRUE(platform::DeleteFile(backup_ + "/Rock      data.pdb"));
    host_.AnswerFileDialog(backup_ + "/Rock.pdb");
    Manage([&](ui::Dialog& d) {
        NameDialog("Back");
        Click(d, IDC_IMPORTBOOK);
    });
    EXPECT_EQ(BoxesSeen(),
              (std::vector<BoxSeen>{
                  {"Import", "Not every song of '" + backup_ +
                                 "/Rock.pdb' came back whole into Book 'Back':\n\n'Long': chunk "
                                 "1000 (2 of 3) is missing (there is no Big Chunks database); "
                                 "only its first 1 chunk of 3 came back\n"}}));
    EXPECT_EQ(Songs(), (V{"Long", "Small"}));
}

}  // namespace
}  // namespace books_test
