#include "app/book_store.h"

#include <algorithm>

#include "platform/error_text.h"
#include "platform/folder_listing.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/combo_box.h"
#include "ui/message_box.h"
#include "workspace/book_places.h"
#include "workspace/book_songs.h"
#include "workspace/globals.h"
#include "workspace/settings.h"

namespace app {

std::vector<std::string> DiscoverBooks(const std::string& home) {
    std::vector<std::string> found;
    for (const platform::DirEntry& e : platform::ListDir(home, "*.*")) {
        if (!e.isDirectory)
            continue;
        if (workspace::IsHiddenName(e.name))
            continue;
        std::string title = platform::FileTitle(e.name);
        if (title == g_szManualFolder)
            continue;
        found.push_back(std::move(title));
    }
    return found;
}

void ChooseCurrentBook(ui::ComboBox& selector, const std::string& home, std::string& currentBook) {
    currentBook = workspace::ReadSettingString(g_szKeyCurrentBook, g_szDefaultBook, 50);
    const std::vector<std::string> found = DiscoverBooks(home);
    // Every path to the current Book's songs is built from its name, so a saved name that
    // names no Book of the home ("../../x", a folder elsewhere) counts as no name at all.
    if (std::none_of(found.begin(), found.end(), [&](const std::string& book) {
            return platform::EqualsIgnoreCase(book, currentBook);
        })) {
        currentBook = g_szDefaultBook;
    }
    for (const std::string& name : found) selector.Add(name);
    if (selector.Count() == 0) {
        switch (platform::MakeDir(workspace::BookPlaces::Of(home, g_szDefaultBook).folder)) {
            case platform::MakeDirResult::Made:
                currentBook = g_szDefaultBook;
                selector.Add(currentBook);
                workspace::WriteSetting(g_szKeyCurrentBook, currentBook);
                break;
            case platform::MakeDirResult::AlreadyExists:
                break;
            case platform::MakeDirResult::Failed: {
                const std::string reason = platform::ErrorText();
                ui::MessageBoxWithDetail(
                    std::string("Book ") + g_szDefaultBook + " could not be created", reason,
                    "ERROR");
                break;
            }
        }
    } else {
        // The saved name is found ignoring case, and the Book then goes by its folder's own
        // spelling: every path to its songs is built from the name, and on a file system that
        // tells letter case apart only that spelling reaches the folder.
        int chosen = -1;
        for (int i = 0; i < selector.Count() && chosen < 0; ++i) {
            if (selector.TextAt(i) == currentBook)
                chosen = i;
        }
        if (chosen < 0)
            chosen = selector.FindExact(currentBook);
        currentBook = selector.TextAt(chosen < 0 ? 0 : chosen);
    }
    selector.SelectPrefix(currentBook);
    workspace::WriteSetting(g_szKeyCurrentBook, currentBook);
}

}  // namespace app
