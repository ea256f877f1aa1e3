// J-Pilot's side of an install: the Palm user of a J-Pilot home and its install list.
//
// A J-Pilot home is the folder that holds ".jpilot" ($JPILOT_HOME, else $HOME). In it:
//
//   .jpilot/jpilot.rc        settings, one "KEY VALUE" per line; "user NAME" is the handheld's
//                            user (with "user_id N"), written at the first HotSync by J-Pilot's
//                            window (jpilot-sync and the SQLite build never write it)
//   .jpilot/jpilot.install   the files to install at the next HotSync: one absolute path per
//                            line, each ending in "\n", no quoting
//
// J-Pilot reads each listed file in place at the HotSync (so it must stay where its line says)
// and takes a line out once its file is installed. It reads the list with a 1000-byte line
// buffer, so a path of 998 bytes or more would be cut into two lines and is refused here.
//
// How J-Pilot changes the list, and so how we must: it opens jpilot.install and takes a lock on
// it, an fcntl lock (a read lock to read it) that it gives up on at once when another holds it,
// or, built --with-flock, an flock it waits for. At a HotSync it holds that lock for the whole
// pass over the list, writes the lines still to install into jpilot.install.tmp (locked the
// same way), closes both, which lets both locks go, and only then renames the .tmp over the
// list. So we take both kinds of lock; once we hold them we make sure that no .tmp is waiting to
// be renamed over the list, and then that the list's path (through a link, when it is one) still
// leads to the file we locked (a rename may have replaced it while we waited, or just before
// that look); and we write through a partial name of our own and a rename, keeping mode 0600
// and every other line byte for byte. Our locks are held only for the read, the write of the
// partial, its flush and the rename.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace instaide {

inline constexpr std::size_t kJPilotLineBuffer = 1000;

// <home>/.jpilot, and whether a home has one.
std::string JPilotFolder(const std::string& home);
bool IsJPilotHome(const std::string& home);

// The user named by <home>/.jpilot/jpilot.rc, read as J-Pilot reads it (blanks before the key
// skipped, the last "user" line with a name wins), as UTF-8: nothing when the file or such a
// line is missing, or the name holds a control character. A name that is not UTF-8 is taken as
// the handheld's character set (Windows-1252), which is how a handheld reports its user.
std::optional<std::string> ReadJPilotUser(const std::string& home);

// <home>/.jpilot/jpilot.install.
std::string InstallListPath(const std::string& home);

// kInstallOk when `path` can be a line of the list: absolute, shorter than 998 bytes, without a
// line break; else kInstallBadFile, with the failure recorded.
std::int32_t CheckListPath(const std::string& path);

// Changes the home's install list under J-Pilot's locks: `change` edits its lines (each with
// its "\n" when it had one) and says whether they changed. kInstallOk, kInstallNoQueueFolder (no
// .jpilot folder), kInstallListBusy (J-Pilot holds the list beyond a short wait),
// kInstallListUnusable or kInstallWriteFailed, with the failure recorded; the list is as it was
// on any failure.
std::int32_t UpdateInstallList(const std::string& home,
                               const std::function<bool(std::vector<std::string>&)>& change);

// The path a line of the list names: the line without its line ending.
std::string ListedPath(const std::string& line);
// Whether a line of the list names `path`, whatever its line ending.
bool LineNames(const std::string& line, const std::string& path);
// Makes the lines name `path` once, as "PATH\n": in the place of the first line that names it
// or a path `replaces` accepts (the others of them go), else as a new last line. (Our own line
// turned into "PATH\r\n" by an editor is mended: J-Pilot would look for a file whose name ends
// in "\r".)
void AddListLine(std::vector<std::string>& lines, const std::string& path,
                 const std::function<bool(const std::string& listed)>& replaces = {});

// The paths the list names now, without their line endings (read without a lock: J-Pilot
// replaces the list whole, so either version reads complete); none when there is no list.
// Nothing when it cannot be read, is a link to nothing, or is no regular file (never waited
// on).
std::optional<std::vector<std::string>> ListedPaths(const std::string& home);

}  // namespace instaide
