// Placing a copy of a file in a folder another program reads (a queue folder, an emulator's
// Autoload folder, the folder J-Pilot's install list points into): the bytes go to a hidden
// partial name in that folder, are flushed to the disk, and only then take their own name, so a
// reader never sees a file half-written and an earlier copy stays until the new one is whole.
// A set of copies is staged first and placed only when every one of them is whole, so a set
// (a Book's two databases) replaces the one before it together or not at all.
//
// The program writes its own files through platform::NewFile; the install libraries keep this
// writer of their own. They are modules that any program may load, and they depend on nothing
// but the C and C++ libraries: the program's platform library would bring along program-wide
// state (the fault seam, the record of running children) and give the process that loads them
// a second copy of it. And their copies go to folders another program reads, maybe after a
// crash, so each copy and its folder are flushed to the disk before the install counts as
// done, which the program's own files do not need.
//
// Every failure is recorded with its reason (last_failure.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace instaide {

// A file written whole under a partial name in a folder and flushed to the disk, waiting to
// take its own name there. The partial file is removed when the object goes unplaced.
class StagedFile {
  public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Copies the regular file `source` into `folder`, with the usual permissions (0666 less
    // the umask). kInstallOk, kInstallBadFile (the source cannot be read or is no regular
    // file) or kInstallWriteFailed.
    std::int32_t Copy(const std::string& source, const std::string& folder);
    // Writes `bytes` into `folder` with exactly `mode`. kInstallOk or kInstallWriteFailed.
    std::int32_t Write(const std::string& bytes, const std::string& folder, mode_t mode);
    // Gives the file the name <folder>/<name>, replacing a file of that name in one step.
    // kInstallOk or kInstallWriteFailed (the partial file is then gone).
    std::int32_t Place(const std::string& name);

  private:
    void Discard();

    std::string folder_;
    std::string partial_;  // "" once placed or discarded
};

// Files of a folder moved out of the way under hidden partial names, so that the files of a set
// that a new set replaces can be put back as they were, or removed, together. What is still
// aside when the object goes is put back.
class FilesAside {
  public:
    explicit FilesAside(std::string folder) : folder_(std::move(folder)) {}
    ~FilesAside() { PutBack(); }
    FilesAside(const FilesAside&) = delete;
    FilesAside& operator=(const FilesAside&) = delete;

    // Moves <folder>/<name> aside; nothing to do when there is no such file. kInstallOk, or
    // kInstallWriteFailed (a folder of that name, or a failed rename), with nothing moved.
    std::int32_t Move(const std::string& name);
    // Puts every file moved aside back under its own name, replacing what took it meanwhile.
    void PutBack();
    // Removes the files moved aside (what cannot be removed keeps its hidden partial name).
    void Remove();

  private:
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> moved_;  // name, partial path
};

// Copies the regular file `source` to <folder>/<name>, replacing a file of that name in one
// step, and flushes the folder. The codes of StagedFile.
std::int32_t CopyIntoFolder(const std::string& source, const std::string& folder,
                            const std::string& name);

// Removes <folder>/<name> (a link is removed itself, never what it points to). kInstallOk also
// when there is nothing of that name; kInstallWriteFailed for a folder of that name or a
// failed removal.
std::int32_t RemoveFromFolder(const std::string& folder, const std::string& name);

// Removes the partial files that a copy cut short (a crash, a kill) left in `folder`. Only for
// a folder whose copies are made under a lock the caller holds, so none of them is under way.
void RemoveLeftoverPartials(const std::string& folder);

// The file a replacement of `path` must replace: the path itself when it names a regular file
// or nothing, the final target when it is a symbolic link to a regular file (so the link
// stays, and the file it names gets the new bytes). kInstallOk; kInstallListUnusable when it
// names something else (a folder, a FIFO) or is a link to nothing; kInstallWriteFailed when it
// cannot be looked at.
std::int32_t FileToReplace(const std::string& path, std::string* file);

// Appends what is left to read from `fd` to *bytes; false on a read error.
bool ReadAllBytes(int fd, std::string* bytes);
// The bytes of the regular file `path` (links followed), never waiting on something else (a
// FIFO): nothing when it is missing (errno ENOENT), no regular file or cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path);

// Makes the renames and removals in `folder` last across a crash; a file system that cannot sync
// a folder still has the files, so a failure here is no failure of the install.
void SyncFolder(const std::string& folder);

// The folder part of a path ("/" for a file at the root).
std::string FolderOf(const std::string& path);

}  // namespace instaide
