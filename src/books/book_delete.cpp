// "Delete" of the Book Management dialog. The removals go in a fixed order: the Big Chunks
// files and their folder, the songs, the databases, then the Book's folder. A step that fails
// stops or skips as each one says; nothing already removed is put back.
#include <algorithm>

#include "books/bookManageDlg.h"
#include "books/book_window.h"
#include "books/name_rules.h"
#include "pdb/build_book.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {
const std::string kPdbPattern = "*.pdb";

void Warn(const std::string& text, const std::string& caption, const ui::Dialog* owner) {
    ui::MessageBox(text, caption, ui::Buttons::Ok, ui::Icon::Warning, owner);
}
}  // namespace

// Removes the Book's Big Chunks files and their folder, its songs, its databases, then its
// folder. False after a message has said what stays.
bool CBookManageDlg::RemoveBookFolder(const workspace::BookPlaces& book, const std::string& name) {
    const std::string& folder = book.folder;
    auto folderStays = [&](const std::string& path) {
        Warn("Could not delete subdirectory '" + path + "'.  Perhaps there are other files in it?",
             "ERROR", this);
        OnSelChangeBookList();
        return false;
    };
    auto bookStays = [&] {
        ui::MessageBox(
            "Book " + folder + " could not be deleted.  Perhaps there are other files in it?",
            "ERROR", ui::Buttons::Ok, ui::Icon::None, this);
        OnSelChangeBookList();
        return false;
    };
    // Nothing is removed through a link: a link is removed itself, and what it points to is not
    // the Book's.
    if (platform::IsSymbolicLink(folder))
        return platform::DeleteFile(folder) || bookStays();

    // An install or an import killed before its end left its hidden folder here (and perhaps
    // the old chunk folder's other files in it, which go back first).
    pdb::RemoveStaleBuilds(folder);

    // Big Chunks files: the first that cannot go ends the command.
    std::string bigChunks = book.chunkFolder;
    std::optional<platform::FoundFile> found = platform::FindFile(bigChunks);
    if (!found && platform::IsSymbolicLink(bigChunks))  // a link that leads nowhere
        found = platform::FoundFile{bigChunks, {}};
    if (found && platform::IsSymbolicLink(found->path)) {
        if (!platform::DeleteFile(found->path))
            return folderStays(found->path);
    } else if (found) {
        bigChunks = found->path;
        for (const platform::DirEntry& e : platform::ListDir(bigChunks, g_strMidPattern)) {
            std::string path = platform::JoinPath(bigChunks, e.name);
            if (!platform::DeleteFile(path)) {
                Warn("Could not remove file '" + path + "' from the BigChunks subdirectory.",
                     "Delete Error", this);
                return false;
            }
        }
        if (!platform::RemoveDir(bigChunks))
            return folderStays(bigChunks);
    }

    // Songs, then databases: a file that cannot go is reported and the rest still go.
    for (const std::string& pattern : {g_strMidPattern, name + kPdbPattern}) {
        for (const platform::DirEntry& e : platform::ListDir(folder, pattern)) {
            const std::string path = platform::JoinPath(folder, e.name);
            if (e.isDirectory && !platform::IsSymbolicLink(path))
                continue;
            if (!platform::DeleteFile(path)) {
                Warn("Could not remove file '" + platform::FileTitle(e.name) + "' from the Book",
                     "ERROR", this);
            }
        }
    }

    return platform::RemoveDir(folder) || bookStays();
}

void CBookManageDlg::OnDeleteBook() {
    int selected = m_bookList.CurrentSelection();
    if (selected < 0)
        return;
    const std::string name = BookNameAt(selected);
    const workspace::BookPlaces book = PlacesOf(FolderAt(selected));
    if (ui::MessageBox("The Book  '" + name + "'  is about to be deleted.  Continue?", "WARNING!",
                       ui::Buttons::YesNo, ui::Icon::Warning, this) != ui::IDYES) {
        return;
    }

    if (!RemoveBookFolder(book, name))
        return;

    ui::ComboBox& combo = m_window.BookCombo();
    RemoveBookEntry(selected);
    // The selector lists the Book by its whole name; its entry is found by that name rather than
    // by position, which differs when the list holds cut names.
    if (int entry = FindSelectorEntry(name); entry >= 0)
        combo.Remove(entry);
    m_window.MarkBookChanged(name, false);

    int next = m_bookList.Count() == 0 ? -1 : std::max(selected - 1, 0);
    SelectInList(next);
    int entry = next < 0 ? -1 : FindInSelector(BookNameAt(next), m_bookList.TextAt(next));
    combo.SetCurrentSelection(entry);
    OnSelChangeBookList();
    m_window.OnSelchangeBookCombo();

    ui::MessageBox("The Book  '" + name + "'  was only deleted on your PC.\n" +
                       "You must delete it from you handheld device separately in the Player "
                       "program.",
                   std::nullopt, ui::Buttons::Ok, ui::Icon::Warning, this);
}
