// The Book Management dialog: create, duplicate and delete Books and pick the current one.
// Every change takes effect at once, on disk and in the main window; "Done" only closes.
//
// A Book is a folder directly under the home directory. The list shows each folder by its
// title, cut to 10 characters (except "All Songs List"); so that a cut entry never stands for
// another folder that happens to bear the cut name, every entry remembers the folder it was
// listed for, and the commands act on that folder.
#pragma once

#include <string>
#include <vector>

#include "books/bookDuplicateDlg.h"
#include "books/bookNameDlg.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "workspace/book_places.h"

namespace books {
class BookWindow;
}

class CBookManageDlg : public ui::Dialog {
  public:
    // `window` is the main window, whose Book selector and current Book the dialog changes.
    explicit CBookManageDlg(books::BookWindow& window);

    ui::ListBox m_bookList;
    CBookNameDlg m_nameDlg;
    CBookDuplicateDlg m_duplicateDlg;

    void OnCreateBook();
    void OnDuplicateBook();
    void OnDeleteBook();
    // "Import...": a new Book holding the songs of a song database (and of its Big Chunks
    // database), picked in a file dialog.
    void OnImportBook();
    void OnSelChangeBookList();

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    // Adds the entry `text` for a folder to the list (which sorts itself); returns its
    // position.
    int AddBookEntry(const std::string& text, const std::string& folderName);
    void RemoveBookEntry(int position);
    // The places of the Book whose folder in the home is named `folderName`.
    workspace::BookPlaces PlacesOf(const std::string& folderName) const;
    // Delete's removals in the Book's folder (the Book `name` as listed); false after a message
    // has said what stays.
    bool RemoveBookFolder(const workspace::BookPlaces& book, const std::string& name);
    // The folder listed at that position, and the Book's name as the main window knows it
    // (the folder's whole title).
    const std::string& FolderAt(int position) const { return m_folders.at(position); }
    std::string BookNameAt(int position) const;
    // The name the user confirmed, trimmed, when it may name a new Book; otherwise the reason
    // has been shown and the caller asks again.
    bool CheckNewName(const std::string& typed, std::string& accepted) const;
    // Makes the folder of a new Book; false (after telling the user) when it cannot.
    bool MakeBookFolder(const std::string& name) const;
    // Shows the Book Name dialog, starting with `offered`, until the user cancels or gives a
    // name a new Book may take, then makes its folder; true when the folder was made.
    bool AskNameAndMakeBook(const std::string& offered, std::string& name);
    // Lists the new Book in both lists and marks it changed; returns its list position.
    int AddNewBook(const std::string& name);
    void SelectInList(int position);
    // The main window's selector entry for a Book name: the exact name first, then letter case
    // ignored; -1 when none.
    int FindSelectorEntry(const std::string& bookName) const;
    // The same, falling back to the first entry that begins with `leading`.
    int FindInSelector(const std::string& bookName, const std::string& leading) const;

    books::BookWindow& m_window;

    // Parallel to m_bookList: the folder name of each entry.
    std::vector<std::string> m_folders;
};
