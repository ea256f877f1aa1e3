/*
 * Lists songs by a pattern listing followed by an erase of hidden names, so ok reports on the
 * listing alone and an empty result can still be a success.
 */
#include "workspace/book_songs.h"

#include "platform/folder_listing.h"
#include "workspace/globals.h"

namespace workspace {

bool IsHiddenName(std::string_view name) {
    return platform::IsHiddenName(name);
}

std::vector<platform::DirEntry> ListSongEntries(const std::string& folder, bool* ok) {
    std::vector<platform::DirEntry> entries = platform::ListDir(folder, g_strMidPattern, ok);
    std::erase_if(entries, [](const platform::DirEntry& e) { return IsHiddenName(e.name); });
    return entries;
}

}  // namespace workspace
