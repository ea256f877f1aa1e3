#include "books/name_rules.h"

#include "app/globals.h"
#include "platform/fs.h"
#include "platform/text.h"

std::string SongPath(const std::string& book, const std::string& songName) {
    return BookFolder(book) + "/" + songName + g_strMidExt;
}

std::string SongNameOf(const std::string& fileName) {
    return platform::Utf8Left(platform::FileTitle(fileName), kSongNameLimit);
}

bool IsAcceptableTypedName(const std::string& trimmed) {
    return !trimmed.empty() && !HasInvalidNameChar(trimmed);
}
