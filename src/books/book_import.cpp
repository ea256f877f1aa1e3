// "Import..." of the Book Management dialog: a new Book made from a song database, such as a
// sync tool's backup of the handheld, with its split songs put back together.
#include <vector>

#include "books/bookManageDlg.h"
#include "books/name_rules.h"
#include "pdb/database_bytes.h"
#include "pdb/extract.h"
#include "pdb/song_database.h"
#include "platform/text.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {

// A box lists this many of the songs that did not come back whole, and counts the rest.
constexpr std::size_t kProblemsShown = 15;

// Why the file cannot be imported, or nothing when it is a song database; `book` gets the
// name of the Book it came from, as the name dialog offers it.
std::optional<std::string> CheckSongDatabase(const std::string& path, std::string& book) {
    std::string error;
    std::optional<pdb::DatabaseBytes> bytes = pdb::DatabaseBytes::OpenFile(path, &error);
    if (!bytes)
        return error;
    // Only the header and the record list are read.
    std::optional<pdb::SongDatabaseReader> reader =
        pdb::SongDatabaseReader::Open(std::move(*bytes), std::nullopt, &error);
    if (!reader)
        return error;
    book = platform::Trim(
        platform::Utf8Left(pdb::BookOfSongDatabase(platform::FromWindows1252(reader->Name())),
                           workspace::kBookNameLimit));
    return std::nullopt;
}

}  // namespace

void CBookManageDlg::OnImportBook() {
    std::optional<std::string> path =
        ui::ChooseFileToOpen("Import Book", "Palm databases", "*.pdb", this);
    if (!path)
        return;
    // A file's name may hold control characters: they are shown escaped.
    const std::string shownPath = platform::ShowControls(*path);
    auto refuse = [&](const std::string& why) {
        ui::MessageBox("Could not import '" + shownPath + "'.\n\n" + why, "Import Error",
                       ui::Buttons::Ok, ui::Icon::Warning, this);
    };
    std::string offered;
    if (std::optional<std::string> why = CheckSongDatabase(*path, offered)) {
        refuse(*why);
        return;
    }

    std::string name;
    if (!AskNameAndMakeBook(books::IsAcceptableTypedName(offered) ? offered : std::string(), name))
        return;
    int position = AddNewBook(name);

    pdb::ExtractOutcome outcome = pdb::ExtractSongDatabase(*path, "", PlacesOf(name).folder);
    if (!outcome.opened) {
        refuse(outcome.error);
    } else if (!outcome.problems.empty()) {
        std::string list;
        for (std::size_t i = 0; i < outcome.problems.size() && i < kProblemsShown; ++i)
            list += outcome.problems[i] + "\n";
        if (outcome.problems.size() > kProblemsShown)
            list +=
                "... and " + std::to_string(outcome.problems.size() - kProblemsShown) + " more\n";
        ui::MessageBox("Not every song of '" + shownPath + "' came back whole into Book '" + name +
                           "':\n\n" + list,
                       "Import", ui::Buttons::Ok, ui::Icon::Warning, this);
    }
    SelectInList(position);
    OnSelChangeBookList();
}
