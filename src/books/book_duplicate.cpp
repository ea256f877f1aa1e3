// "Duplicate" of the Book Management dialog: a new Book holding copies of another Book's songs.
#include "books/bookManageDlg.h"
#include "books/book_window.h"
#include "books/name_rules.h"
#include "platform/copy_rename.h"
#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

namespace {
// Songs are copied; the databases and the Big Chunks folder are made afresh by the next
// install. Only the lower-case extension counts: it is the one the program writes.
bool IsSongFileName(const std::string& name) {
    return name.size() > g_strMidExt.size() &&
           name.compare(name.size() - g_strMidExt.size(), g_strMidExt.size(), g_strMidExt) == 0;
}
}  // namespace

void CBookManageDlg::OnDuplicateBook() {
    int selected = m_bookList.CurrentSelection();
    // With no Book selected, the main window's current Book is copied.
    if (selected >= 0)
        m_duplicateDlg.m_source = FolderAt(selected);
    else
        m_duplicateDlg.m_source = m_window.CurrentBook();
    std::string name;
    do {
        if (m_duplicateDlg.DoModal() != ui::IDOK)
            return;
    } while (!CheckNewName(m_duplicateDlg.m_newName, name));
    if (!MakeBookFolder(name))
        return;
    int position = AddNewBook(name);

    std::string from = PlacesOf(m_duplicateDlg.m_sourceShown).folder;
    std::string to = PlacesOf(name).folder;
    for (const platform::DirEntry& e : platform::ListDir(from, "*.*")) {
        if (e.isDirectory || !IsSongFileName(e.name))
            continue;
        if (!platform::CopyFileNoOverwrite(platform::JoinPath(from, e.name),
                                           platform::JoinPath(to, e.name))) {
            ui::MessageBoxWithDetail("Could not copy file '" + e.name + "' to the new Book",
                                     platform::ErrorText(), "ERROR", ui::Buttons::Ok,
                                     ui::Icon::Warning, this);
        }
    }
    SelectInList(position);
    OnSelChangeBookList();
}
