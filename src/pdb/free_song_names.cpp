/*
 * Finds a name that no song in the folder holds. Both the check and the insert fold to upper case,
 * so "Song" blocks "SONG". Free only proposes, so a caller must call Take before asking again, or
 * it gets the same answer.
 */
#include "pdb/free_song_names.h"

#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace pdb {

FreeSongNames::FreeSongNames(const std::string& folder) {
    for (const platform::DirEntry& e : platform::ListDir(folder, g_strMidPattern))
        Take(platform::FileTitle(e.name));
}

bool FreeSongNames::Taken(const std::string& name) const {
    return folded_.count(platform::ToUpper(name)) > 0;
}

void FreeSongNames::Take(const std::string& name) {
    folded_.insert(platform::ToUpper(name));
}

std::string FreeSongNames::Free(const std::string& name) {
    if (!Taken(name))
        return name;
    std::string base = name;
    for (char& c : base) {
        if (workspace::HasInvalidNameChar(std::string(1, c)))
            c = '_';
    }
    // "name 2" .. "name 9" keep 9 characters of the name, "name 10" .. "name 99" 8, and so on.
    std::uint64_t first = 2;
    for (std::size_t digits = 1;; ++digits) {
        std::uint64_t limit = 1;
        for (std::size_t i = 0; i < digits; ++i) limit *= 10;
        const std::size_t room =
            workspace::kSongNameLimit > digits + 1 ? workspace::kSongNameLimit - digits - 1 : 0;
        const std::string stem = platform::Trim(platform::Utf8Left(base, room));
        // The width is part of the key because a short stem such as "Song" is the same for one and
        // two digits, yet its counters start at 2 and 10.
        std::uint64_t& next = nextNumber_[platform::ToUpper(stem) + '/' + std::to_string(digits)];
        if (next < first)
            next = first;
        for (; next < limit; ++next) {
            std::string candidate = stem + " " + std::to_string(next);
            if (!Taken(candidate))
                return candidate;
        }
        // The next width starts where this one ended: after "Song 9" comes "Song 10".
        first = limit;
    }
}

}  // namespace pdb
