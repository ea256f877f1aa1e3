// Placing a copy of a file in a folder another program reads (a queue folder, an emulator's
// Autoload folder, the folder J-Pilot's install list points into): the bytes go to a hidden
// partial name in that folder, are flushed to the disk, and only then take their own name, so a
// reader never sees a file half-written and an earlier copy stays until the new one is whole.
//
// The program writes its own files through platform::NewFile; the install libraries keep this
// writer of their own. They are modules that any program may load, and they depend on nothing
// but the C and C++ libraries: the program's platform library would bring along program-wide
// state (the fault seam, the record of running children) and give the process that loads them
// a second copy of it. And their copies go to folders another program reads, maybe after a
// crash, so each copy and its folder are flushed to the disk before the install counts as
// done, which the program's own files do not need.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace instaide {

// Copies the regular file `source` to <folder>/<name>, replacing a file of that name in one
// step. kInstallOk, kInstallBadFile (the source cannot be read or is no regular file) or
// kInstallWriteFailed (nothing changed in the folder).
std::int32_t CopyIntoFolder(const std::string& source, const std::string& folder,
                            const std::string& name);

// Removes <folder>/<name> (a link is removed itself, never what it points to). kInstallOk also
// when there is nothing of that name; kInstallWriteFailed for a folder of that name or a
// failed removal.
std::int32_t RemoveFromFolder(const std::string& folder, const std::string& name);

// Creates a new file under a hidden partial name in `folder`, with `mode` less the umask; its
// descriptor (the name in *path), or -1.
int OpenPartial(const std::string& folder, mode_t mode, std::string* path);
bool WriteAllBytes(int fd, const std::string& bytes);
// Appends what is left to read from `fd` to *bytes; false on a read error.
bool ReadAllBytes(int fd, std::string* bytes);

// Writes `bytes` as <folder>/<name> through a partial name and a rename, with exactly `mode`;
// false (and the file as it was) when that fails.
bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& bytes,
                 mode_t mode);

// Makes the renames and removals in `folder` last across a crash; a file system that cannot sync
// a folder still has the files, so a failure here is no failure of the install.
void SyncFolder(const std::string& folder);

}  // namespace instaide
