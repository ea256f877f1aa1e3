#include "books/name_rules.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "workspace/globals.h"

namespace books {

std::string SongPath(const workspace::BookPlaces& book, const std::string& songName) {
    return book.folder + "/" + songName + g_strMidExt;
}

std::string SongNameOf(const std::string& fileName) {
    return platform::Utf8Left(platform::FileTitle(fileName), workspace::kSongNameLimit);
}

bool IsAcceptableTypedName(const std::string& trimmed) {
    // No key types a control character, but pasting puts one in as easily as a letter.
    return !trimmed.empty() && !workspace::HasInvalidNameChar(trimmed) &&
           !platform::HasControlCharacter(trimmed);
}

bool IsManualFolderName(const std::string& name) {
    return platform::EqualsIgnoreCase(name, g_szManualFolder);
}

}  // namespace books
