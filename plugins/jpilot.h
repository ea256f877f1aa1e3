// J-Pilot's side of an install: the Palm user of a J-Pilot home and its install list.
//
// A J-Pilot home is the folder that holds ".jpilot" ($JPILOT_HOME, else $HOME). In it:
//
//   .jpilot/jpilot.rc        settings, one "KEY VALUE" per line; "user NAME" is the handheld's
//                            user (with "user_id N"), written at the first HotSync
//   .jpilot/jpilot.install   the files to install at the next HotSync: one absolute path per
//                            line, each ending in "\n", no quoting
//
// J-Pilot reads each listed file in place at the HotSync (so it must stay where its line says)
// and takes a line out once its file is installed. It reads the list with a 1000-byte line
// buffer, so a path of 998 bytes or more would be cut into two lines and is refused here. It
// rewrites the list through a file of its own and a rename, after a non-blocking fcntl lock on
// the list, and skips the list when that lock fails: so we hold our lock only for the moment of
// our write, and write through a partial name of our own and a rename, keeping mode 0600 and
// every other line byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace instaide {

inline constexpr std::size_t kJPilotLineBuffer = 1000;

// <home>/.jpilot, and whether a home has one.
std::string JPilotFolder(const std::string& home);
bool IsJPilotHome(const std::string& home);

// The user named by <home>/.jpilot/jpilot.rc, as UTF-8: nothing when the file or its "user"
// line is missing, the name is empty, or it holds a control character. A name that is not
// UTF-8 is taken as the handheld's character set (Windows-1252), which is how a handheld
// reports its user.
std::optional<std::string> ReadJPilotUser(const std::string& home);

// Adds `path` to the home's install list unless a line already names it exactly, or takes
// every line naming it out. kInstallOk, kInstallBadFile (a path the list cannot hold: 998 bytes
// or longer, or with a line break), kInstallNoQueueFolder (no .jpilot folder) or
// kInstallWriteFailed (the list is locked by J-Pilot beyond a short wait, or could not be
// written; it is then as it was).
std::int32_t AddToInstallList(const std::string& home, const std::string& path);
std::int32_t RemoveFromInstallList(const std::string& home, const std::string& path);

// Whether the home's install list holds a line naming `path` exactly.
bool IsInInstallList(const std::string& home, const std::string& path);

}  // namespace instaide
