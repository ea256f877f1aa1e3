/*
 * Lists the Book folders under the home directory and keeps the list, the main window's selector
 * and its current Book in step. Entries enter and leave through AddBookEntry and RemoveBookEntry,
 * which hold m_folders parallel to the sorted list box, so that a list position leads to the real
 * folder even when the shown text is cut. Creating a Book runs from the name prompt through the
 * checks to the folder on disk, and only then touches the lists. Picking an entry, by hand or
 * after a creation, goes through OnSelChangeBookList, which passes the choice to the main window.
 */
#include "books/bookManageDlg.h"

#include "books/book_window.h"
#include "books/name_rules.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

CBookManageDlg::CBookManageDlg(books::BookWindow& window)
    : ui::Dialog(kBookManageTemplate), m_window(window) {
    OnCommand(IDC_CREATEBOOK, [this] { OnCreateBook(); });
    OnCommand(IDC_DELETEBOOK, [this] { OnDeleteBook(); });
    OnCommand(IDC_DUPLICATEBOOK, [this] { OnDuplicateBook(); });
    OnCommand(IDC_IMPORTBOOK, [this] { OnImportBook(); });
    // The hidden default button swallows Enter, so that Enter never closes the dialog.
    OnCommand(IDC_SELECTBOOK, [] {});
    OnNotification(IDC_BOOKLIST, ui::Notification::SelChange, [this] { OnSelChangeBookList(); });
}

void CBookManageDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_BOOKLIST, m_bookList);
}

bool CBookManageDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Names left from an earlier showing would shift the indices away from their entries.
    m_folders.clear();
    for (const platform::DirEntry& e : platform::ListDir(m_window.Home(), "*.*")) {
        // Hidden folders are not Books, as the main window's selector has it.
        if (!e.isDirectory || e.name.front() == '.')
            continue;
        std::string text = platform::FileTitle(e.name);
        // With the limit of 10, the folder "ABCDEFGHIJKL" is shown as "ABCDEFGHIJ", while
        // m_folders keeps the full name.
        if (text != g_strAllSongsList)
            text = platform::Utf8Left(text, workspace::kBookNameLimit);
        if (text != g_szManualFolder)
            AddBookEntry(text, e.name);
    }
    const std::string& current = m_window.CurrentBook();
    int select = -1;
    // Three tries in turn: the whole folder title, then the shown text, then the first entry. The
    // selection stays -1 only when the list is empty.
    for (int i = 0; i < m_bookList.Count() && select < 0; ++i) {
        if (BookNameAt(i) == current)
            select = i;
    }
    if (select < 0)
        select = m_bookList.FindExact(current);
    if (select < 0 && m_bookList.Count() > 0)
        select = 0;
    SelectInList(select);
    return true;
}

int CBookManageDlg::AddBookEntry(const std::string& text, const std::string& folderName) {
    int position = m_bookList.Add(text);
    // The list box chooses the sorted place, so the folder must go in at the same index: adding B
    // to A, C returns 1, and m_folders becomes A, B, C.
    m_folders.insert(m_folders.begin() + position, folderName);
    return position;
}

// The position must be that of an existing entry; both removals use it, or later entries would act
// on the wrong folder.
void CBookManageDlg::RemoveBookEntry(int position) {
    m_bookList.Remove(position);
    m_folders.erase(m_folders.begin() + position);
}

workspace::BookPlaces CBookManageDlg::PlacesOf(const std::string& folderName) const {
    return workspace::BookPlaces::Of(m_window.Home(), folderName);
}

std::string CBookManageDlg::BookNameAt(int position) const {
    return platform::FileTitle(FolderAt(position));
}

void CBookManageDlg::SelectInList(int position) {
    m_bookList.SetCurrentSelection(position);
}

// The exact pass comes first so that, with both "Rock" and "rock" in the selector, each finds its
// own entry and not the other's.
int CBookManageDlg::FindSelectorEntry(const std::string& bookName) const {
    const ui::ComboBox& combo = m_window.BookCombo();
    for (int i = 0; i < combo.Count(); ++i) {
        if (combo.TextAt(i) == bookName)
            return i;
    }
    return combo.FindExact(bookName);
}

int CBookManageDlg::FindInSelector(const std::string& bookName, const std::string& leading) const {
    if (int i = FindSelectorEntry(bookName); i >= 0)
        return i;
    const ui::ComboBox& combo = m_window.BookCombo();
    for (int i = 0; i < combo.Count(); ++i) {
        if (platform::StartsWithIgnoreCase(combo.TextAt(i), leading))
            return i;
    }
    return -1;
}

void CBookManageDlg::OnSelChangeBookList() {
    int selected = m_bookList.CurrentSelection();
    if (selected < 0)
        return;
    m_window.SelectBook(BookNameAt(selected));
    // The selector is matched to what the window now reports as current, not to the name passed
    // in. When nothing matches, its selection stays as it was, but the window's handler still
    // runs.
    const std::string& current = m_window.CurrentBook();
    int entry = FindInSelector(current, m_bookList.TextAt(selected));
    if (entry >= 0)
        m_window.BookCombo().SetCurrentSelection(entry);
    m_window.OnSelchangeBookCombo();
}

// `accepted` is written only on success, so a refused name leaves the caller's string alone.
bool CBookManageDlg::CheckNewName(const std::string& typed, std::string& accepted) const {
    std::string name = platform::Trim(typed);
    // The edits stop typing at 10 characters; the length is checked too because Duplicate
    // starts its edit with the old name, which may be a longer folder made outside the program.
    if (!books::IsAcceptableTypedName(name) ||
        platform::Utf8Length(name) > workspace::kBookNameLimit) {
        ui::MessageBox("Invalid Book name '" + platform::ShowControls(name) + "'.", "Error",
                       ui::Buttons::Ok, ui::Icon::None, this);
        return false;
    }
    // This compares with the shown texts, so "ABCDEFGHIJ" is also refused when the list holds
    // "ABCDEFGHIJKL" cut to that.
    if (m_bookList.FindExact(name) >= 0) {
        ui::MessageBox("Book '" + name + "' already exists.", "Book Name Error", ui::Buttons::Ok,
                       ui::Icon::None, this);
        return false;
    }
    accepted = name;
    return true;
}

bool CBookManageDlg::MakeBookFolder(const std::string& name) const {
    std::string path = PlacesOf(name).folder;
    // A folder whose name differs only in letter case is the same Book to the program; the
    // manual's folder is taken whether it is there or not, or the Book would vanish from the
    // list at the next start.
    const bool manual = books::IsManualFolderName(name);
    // MakeDir runs only when the name is not the manual's and nothing is found at the path.
    platform::MakeDirResult made = manual || platform::FindFile(path)
                                       ? platform::MakeDirResult::AlreadyExists
                                       : platform::MakeDir(path);
    // Taken straight after the attempt, before a message box can run; only the Failed case uses
    // it.
    const std::string reason = platform::ErrorText();
    switch (made) {
        case platform::MakeDirResult::Made:
            return true;
        case platform::MakeDirResult::AlreadyExists:
            ui::MessageBoxWithDetail(
                "Book '" + platform::ShowControls(name) + "' could not be created.\n" +
                    "A directory with that name already exists.",
                manual
                    ? "The name manual (in any letter case) is kept for the folder of the manual."
                    : "",
                std::nullopt, ui::Buttons::Ok, ui::Icon::Warning, this);
            return false;
        case platform::MakeDirResult::Failed:
            break;
    }
    ui::MessageBoxWithDetail("Book '" + platform::ShowControls(name) + "' could not be created",
                             reason, "ERROR", ui::Buttons::Ok, ui::Icon::None, this);
    return false;
}

int CBookManageDlg::AddNewBook(const std::string& name) {
    // Text and folder name are the same here because CheckNewName has already held the name to the
    // limit, so nothing needs cutting.
    int position = AddBookEntry(name, name);
    m_window.BookCombo().Add(name);
    // A new Book has never been installed.
    m_window.MarkBookChanged(name, true);
    return position;
}

bool CBookManageDlg::AskNameAndMakeBook(const std::string& offered, std::string& name) {
    // Set once, outside the loop, so after a refusal the dialog reopens with the text just typed.
    // A folder that cannot be made ends the command instead of asking again.
    m_nameDlg.m_name = offered;
    do {
        if (m_nameDlg.DoModal() != ui::IDOK)
            return false;
    } while (!CheckNewName(m_nameDlg.m_name, name));
    return MakeBookFolder(name);
}

void CBookManageDlg::OnCreateBook() {
    std::string name;
    if (!AskNameAndMakeBook("", name))
        return;
    // SelectInList only moves the highlight; the call after it makes the new Book current in the
    // main window.
    SelectInList(AddNewBook(name));
    OnSelChangeBookList();
}
