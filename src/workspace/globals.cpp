/*
 * Defines the shared strings and the two pointers or paths set at run time, plus small helpers
 * built on them.
 */
#include "workspace/globals.h"

#include <cstring>

std::string g_strHomeDir;
const ui::Font* g_dialogFont = nullptr;

const std::string g_strMidExt = ".mid";
// Needs the extension defined above it: objects in one source file are initialised in order of
// definition.
const std::string g_strMidPattern = "*" + g_strMidExt;
const std::string g_strSyxExt = ".syx";
const std::string g_strSyxPattern = "*" + g_strSyxExt;
const std::string g_strSongFilesDb = "Midi Song Files";
const std::string g_strSongDataDb = "Midi Song Data";
const std::string g_strBigChunksDir = "/bigchunks";
const std::string g_strEmpty;
const std::string g_strAllSongsList = "All Songs List";
const std::string g_strFilesTitle = "Available Midi Files";
const std::string g_strFoldersTitle = "All Folders";

namespace workspace {

bool HasInvalidNameChar(const std::string& name) {
    // An empty name passes, since it holds no character to find.
    return name.find_first_of(InvalidNameChars) != std::string::npos;
}

std::string IniPath() {
    return g_strHomeDir + g_szIniFile;
}

}  // namespace workspace
