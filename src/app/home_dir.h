// Where the Books and "loader.ini" live.
//
// A portable copy keeps them beside its executable. An installed program's folder (such as
// /usr/bin) is not the user's to write, so when the executable's folder is not writable, or is
// one of the system's folders, the home is the per-user data folder
// "$XDG_DATA_HOME/sorvane-loader" (by default "~/.local/share/sorvane-loader"), made when missing;
// when even that cannot be made, the executable's folder stays the home. SORVANE_HOME, when set,
// names the home outright (the run script and the tests use it).
#pragma once

#include <string>

namespace app {

// The home directory, without a trailing "/".
std::string DetermineHomeDir();

// True when the executable's folder can be the home: the user may write there, and it is none
// of the system's own folders (/usr, /opt, /bin and the like), which root may write to but in
// which no Book belongs.
bool IsPortableFolder(const std::string& folder);

// Replaces the write check of IsPortableFolder (nullptr restores it). Tests run as root, for
// whom every folder is writable.
void SetFolderWritableCheck(bool (*check)(const std::string& folder));

}  // namespace app
