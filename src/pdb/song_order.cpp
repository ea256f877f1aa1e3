/*
 * Turns folder listings and song list titles into ordered file names for the databases. The
 * ordering functions work on names alone and open no file. SongTitlesInListOrder gives titles in
 * the form OrderSongFiles takes as its second argument, to be matched against entries such as
 * ListMidFiles returns.
 */
#include "pdb/song_order.h"

#include <algorithm>
#include <unordered_map>

#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "workspace/book_songs.h"
#include "workspace/globals.h"

namespace pdb {

std::vector<platform::DirEntry> ListMidFiles(const std::string& folder, bool* ok) {
    std::vector<platform::DirEntry> entries = workspace::ListSongEntries(folder, ok);
    std::erase_if(entries, [](const platform::DirEntry& e) { return e.isDirectory; });
    return entries;
}

std::vector<std::string> OrderSongFiles(const std::vector<platform::DirEntry>& files,
                                        const std::vector<std::string>& listTitles) {
    // Names that differ only in case share a key, so one key may lead to several indexes into
    // `files`.
    std::unordered_multimap<std::string, std::size_t> byFoldedName;
    for (std::size_t i = 0; i < files.size(); ++i) {
        byFoldedName.emplace(platform::ToUpper(files[i].name), i);
    }
    std::vector<bool> taken(files.size(), false);
    std::vector<std::string> order;
    order.reserve(files.size());
    for (const std::string& title : listTitles) {
        std::string wanted = title + g_strMidExt;
        auto [first, last] = byFoldedName.equal_range(platform::ToUpper(wanted));
        // The value files.size() means that no file was found.
        std::size_t pick = files.size();
        for (auto it = first; it != last; ++it) {
            // A title listed twice therefore gets a second file of that folded name, or none.
            if (taken[it->second])
                continue;
            if (files[it->second].name == wanted) {
                pick = it->second;
                break;
            }
            // Only a fallback: for "jazz", "JAZZ.mid" is held while the search goes on for
            // "jazz.mid".
            if (pick == files.size())
                pick = it->second;
        }
        if (pick == files.size())
            continue;
        taken[pick] = true;
        order.push_back(files[pick].name);
    }
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!taken[i])
            rest.push_back(files[i].name);
    }
    std::sort(rest.begin(), rest.end());
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

std::vector<std::string> OrderChunkFiles(const std::vector<platform::DirEntry>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const platform::DirEntry& e : files) names.push_back(e.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = platform::CompareIgnoreCase(a, b);
        // Without this tie-break, names equal but for case could come out in either order, as
        // std::sort is not stable.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::vector<std::string> SongTitlesInListOrder(const std::string& bookFolder) {
    std::vector<std::string> titles;
    // Folders are kept here, unlike in ListMidFiles.
    for (const platform::DirEntry& e : workspace::ListSongEntries(bookFolder)) {
        titles.push_back(platform::FileTitle(e.name));
    }
    // std::string compares as unsigned bytes, the song list's order.
    std::sort(titles.begin(), titles.end());
    return titles;
}

}  // namespace pdb
