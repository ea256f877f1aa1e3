#include "books/name_rules.h"

#include "platform/fs.h"
#include "platform/text.h"
#include "workspace/globals.h"

std::string SongPath(const std::string& book, const std::string& songName) {
    return BookFolder(book) + "/" + songName + g_strMidExt;
}

std::string SongNameOf(const std::string& fileName) {
    return platform::Utf8Left(platform::FileTitle(fileName), kSongNameLimit);
}

bool IsAcceptableTypedName(const std::string& trimmed) {
    // No key types a control character, but pasting puts one in as easily as a letter.
    return !trimmed.empty() && !HasInvalidNameChar(trimmed) &&
           !platform::HasControlCharacter(trimmed);
}

bool IsManualFolderName(const std::string& name) {
    return platform::EqualsIgnoreCase(name, g_szManualFolder);
}

std::string SongNameOfRecord(const std::string& recordName) {
    std::string name = platform::FromWindows1252(recordName);
    for (char& c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    name = platform::Utf8Left(name, kSongNameLimit);
    if (name.starts_with('.'))
        name[0] = '_';
    // Spaces are kept, as adding a song keeps them, unless nothing else is left.
    return platform::Trim(name).empty() ? "Song" : name;
}
