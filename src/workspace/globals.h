// Program-wide names and state shared by every subsystem.
#pragma once

#include <cstddef>
#include <string>

namespace ui {
struct Font;
}

// The home directory: the folder of the Books and of "loader.ini". Set once by the main
// window's start-up (nothing below the window writes it); never ends with "/", except when it
// is the root "/" itself (BookPlaces takes either spelling of the root).
extern std::string g_strHomeDir;
// The 10-point font of the name edits of the small dialogs; set while the application runs.
extern const ui::Font* g_dialogFont;

// Settings file and keys.
inline constexpr const char* g_szIniFile = "/loader.ini";
inline constexpr const char* g_szIniSection = "Sorvane loader";
inline constexpr const char* g_szKeyCurrentBook = "Current Book Name";
inline constexpr const char* g_szKeyCurrentFolder = "Current Folder";
inline constexpr const char* g_szDefaultBook = "Book1";
inline constexpr const char* g_szKeyScrollHPos = "Scroll HPos";
inline constexpr const char* g_szKeyScrollVPos = "Scroll VPos";
inline constexpr const char* g_szKeyPalmUser = "Palm User";

// File and folder names.
// The home's folder of that name holds the manual, never songs: it is not a Book.
inline constexpr const char* g_szManualFolder = "manual";
extern const std::string g_strMidExt;        // ".mid"
extern const std::string g_strMidPattern;    // "*.mid"
extern const std::string g_strSyxExt;        // ".syx"
extern const std::string g_strSyxPattern;    // "*.syx"
extern const std::string g_strSongFilesDb;   // "Midi Song Files"
extern const std::string g_strSongDataDb;    // "Midi Song Data"
extern const std::string g_strBigChunksDir;  // "/bigchunks"
extern const std::string g_strEmpty;         // ""
extern const std::string g_strAllSongsList;  // "All Songs List"
extern const std::string g_strFilesTitle;    // "Available Midi Files"
extern const std::string g_strFoldersTitle;  // "All Folders"

// The characters no Book name and no song name typed by the user may hold.
inline constexpr const char* InvalidNameChars = "*|:<>?/\\\".,;[]^+=";

namespace workspace {

// A Book name the user types has at most this many characters; so does its edit.
inline constexpr std::size_t kBookNameLimit = 10;
// A song name has at most this many characters; so do the edits that take one.
inline constexpr std::size_t kSongNameLimit = 11;

bool HasInvalidNameChar(const std::string& name);

// The settings file's path: g_strHomeDir + g_szIniFile.
std::string IniPath();

}  // namespace workspace
