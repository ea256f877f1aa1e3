#include "app/book_store.h"

#include "app/globals.h"
#include "app/settings.h"
#include "platform/fs.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"

std::vector<std::string> DiscoverBooks(const std::string& home) {
    std::vector<std::string> books;
    for (const platform::DirEntry& e : platform::ListDir(home, "*.*")) {
        if (!e.isDirectory)
            continue;
        // Hidden folders are the desktop's own business, never Books.
        if (e.name.front() == '.')
            continue;
        std::string title = platform::FileTitle(e.name);
        if (title == "manual")
            continue;
        books.push_back(std::move(title));
    }
    return books;
}

void ChooseCurrentBook(ui::ComboBox& books, std::string& currentBook) {
    currentBook = ReadSettingString(g_szKeyCurrentBook, g_szDefaultBook, 50);
    for (const std::string& name : DiscoverBooks(g_strHomeDir)) books.Add(name);
    if (books.Count() == 0) {
        switch (platform::MakeDir(g_strHomeDir + "/" + g_szDefaultBook)) {
            case platform::MakeDirResult::Made:
                currentBook = g_szDefaultBook;
                books.Add(currentBook);
                WriteSetting(g_szKeyCurrentBook, currentBook);
                break;
            case platform::MakeDirResult::AlreadyExists:
                break;
            case platform::MakeDirResult::Failed:
                ui::MessageBox(std::string("Book ") + g_szDefaultBook + " could not be created",
                               "ERROR");
                break;
        }
    } else if (books.FindExact(currentBook) < 0) {
        currentBook = books.TextAt(0);
    }
    books.SelectPrefix(currentBook);
    WriteSetting(g_szKeyCurrentBook, currentBook);
}
