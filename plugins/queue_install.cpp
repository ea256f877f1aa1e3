#include "plugins/queue_install.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>

#include "hotsync/install_api.h"
#include "plugins/file_copy.h"
#include "plugins/folder_lock.h"
#include "plugins/instaide_paths.h"
#include "plugins/jpilot.h"
#include "plugins/last_failure.h"

namespace instaide {
namespace {

// The files' base names, when every file can be queued: a regular file, a plain name that does
// not pass for a copy under way, no two alike.
std::int32_t CheckFiles(const std::vector<std::string>& paths, std::vector<std::string>* bases) {
    if (paths.empty())
        return Fail(kInstallBadArgument, "no file to queue");
    for (const std::string& path : paths) {
        if (!IsRegularFile(path.c_str()))
            return Fail(kInstallBadFile, Quoted(path) + " is not a regular file");
        std::string base = BaseName(path);
        if (!IsPlainName(base.c_str()) || base.rfind(kPartialPrefix, 0) == 0)
            return Fail(kInstallBadFile, Quoted(base) + " cannot be the name of a queued file");
        if (std::find(bases->begin(), bases->end(), base) != bases->end())
            return Fail(kInstallBadArgument, "two files named " + Quoted(base));
        bases->push_back(std::move(base));
    }
    return kInstallOk;
}

// Copies every file into `folder` under a partial name.
std::int32_t StageAll(const std::vector<std::string>& paths, const std::string& folder,
                      std::vector<StagedFile>* staged) {
    for (const std::string& path : paths) {
        staged->emplace_back();
        if (std::int32_t code = staged->back().Copy(path, folder); code != kInstallOk)
            return code;
    }
    return kInstallOk;
}

// The names of the copies of `base` in `folder` (a queue folder, J-Pilot's copies folder), but
// for those in `keep`; none when there is no such folder. kInstallOk, or kInstallNoQueueFolder
// when it cannot be read.
std::int32_t QueuedCopies(const std::string& folder, const std::string& base,
                          const std::vector<std::string>& keep, std::vector<std::string>* names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return kInstallOk;
        return FailWithError(kInstallNoQueueFolder, "cannot read " + Quoted(folder), error);
    }
    while (const dirent* d = ::readdir(dir)) {
        if (IsQueuedCopyOf(d->d_name, base) &&
            std::find(keep.begin(), keep.end(), d->d_name) == keep.end()) {
            names->push_back(d->d_name);
        }
    }
    ::closedir(dir);
    return kInstallOk;
}

// Removes the copies of `base` from the queue folder `folder`.
std::int32_t RemoveQueuedCopies(const std::string& folder, const std::string& base) {
    std::vector<std::string> names;
    std::int32_t result = QueuedCopies(folder, base, {}, &names);
    for (const std::string& name : names) {
        if (std::int32_t code = RemoveFromFolder(folder, name); code != kInstallOk)
            result = code;
    }
    return result;
}

// A name for a new copy of `base` in `folder` that no file there has: the name of `now`, or of
// a later second where a copy of an install in the same second has it. Under the folder's
// lock, so that nobody names a file there meanwhile.
std::string NewCopyName(const std::string& folder, const std::string& base, std::time_t now) {
    for (std::time_t when = now;; ++when) {
        std::string name = QueuedFileName(base, when);
        std::string path = folder;
        path.append("/").append(name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return name;
    }
}

void RemoveNames(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string path = folder;
        path.append("/").append(name);
        ::unlink(path.c_str());
    }
}

// Gives each staged copy a new name of its own in `folder` (NewCopyName), so that no copy queued
// before is touched: the names in *names. A failure takes the new names out again.
std::int32_t PlaceAsNew(std::vector<StagedFile>& staged, const std::vector<std::string>& bases,
                        const std::string& folder, std::vector<std::string>* names) {
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < staged.size(); ++i) {
        std::string name = NewCopyName(folder, bases[i], now);
        if (std::int32_t code = staged[i].Place(name); code != kInstallOk) {
            RemoveNames(folder, *names);
            names->clear();
            return code;
        }
        names->push_back(std::move(name));
    }
    return kInstallOk;
}

// Removes the copies of a J-Pilot home that `lines`, its list as read and changed under its
// locks, no longer names: J-Pilot took their lines out when it installed them (or the user did,
// in its install window), or a later install or a HotSync took them out. Under the home's lock,
// so that no copy of an install of ours is between its placing and its line. One that cannot be
// removed now is tried again next time.
void RemoveUnlistedCopies(const Target& target, const std::vector<std::string>& lines) {
    for (const std::string& name : VisibleFilesIn(target.copies)) {
        const std::string copy = target.copies + "/" + name;
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return LineNames(line, copy); }) &&
            RemoveFromFolder(target.copies, name) != kInstallOk) {
            ClearFailure();
        }
    }
}

std::int32_t InstallIntoQueue(const Target& target, const std::vector<std::string>& paths,
                              const std::vector<std::string>& bases) {
    FolderLock lock(FolderOf(target.folder));
    if (lock.Code() != kInstallOk)
        return lock.Code();
    if (!MakeFolders(target.folder)) {
        const int error = errno;
        return FailWithError(kInstallNoQueueFolder,
                             "cannot make the folder " + Quoted(target.folder), error);
    }
    RemoveLeftoverPartials(target.folder);
    std::vector<StagedFile> staged;
    if (std::int32_t code = StageAll(paths, target.folder, &staged); code != kInstallOk)
        return code;
    std::vector<std::string> names;
    if (std::int32_t code = PlaceAsNew(staged, bases, target.folder, &names); code != kInstallOk)
        return code;
    // The earlier copies go only now that the new ones are all in, and all together: each is
    // moved aside first, so that one that cannot go puts back those before it, and the new
    // copies go instead. (One left beside a new one would be sent with it.)
    FilesAside earlier(target.folder);
    for (const std::string& base : bases) {
        std::vector<std::string> old;
        std::int32_t code = QueuedCopies(target.folder, base, names, &old);
        for (std::size_t i = 0; code == kInstallOk && i < old.size(); ++i)
            code = earlier.Move(old[i]);
        if (code != kInstallOk) {
            RemoveNames(target.folder, names);
            return code;
        }
    }
    earlier.Remove();
    SyncFolder(target.folder);
    return kInstallOk;
}

// POSE loads the files of its Autoload folder by their own names when it starts, so a new file
// takes the name of the one before it: the earlier files are moved aside, the new ones take the
// names, and a failure puts the earlier ones back. Only a crash between those renames can leave
// a set in part (the earlier files then wait under hidden partial names, which POSE skips).
std::int32_t InstallIntoAutoload(const Target& target, const std::vector<std::string>& paths,
                                 const std::vector<std::string>& bases) {
    std::vector<StagedFile> staged;
    if (std::int32_t code = StageAll(paths, target.folder, &staged); code != kInstallOk)
        return code;
    FilesAside earlier(target.folder);
    for (const std::string& base : bases) {
        if (std::int32_t code = earlier.Move(base); code != kInstallOk)
            return code;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (std::int32_t code = staged[i].Place(bases[i]); code != kInstallOk) {
            RemoveNames(target.folder,
                        std::vector<std::string>(bases.begin(),
                                                 bases.begin() + static_cast<std::ptrdiff_t>(i)));
            return code;
        }
    }
    earlier.Remove();
    SyncFolder(target.folder);
    return kInstallOk;
}

// Copies under names of their own, then the list's one rename names them in the place of the
// copies before them, which go only then: a failure anywhere leaves the list naming the
// earlier pair, as it was.
std::int32_t InstallIntoJPilot(const Target& target, const std::vector<std::string>& paths,
                               const std::vector<std::string>& bases) {
    for (const std::string& base : bases) {
        // Every copy's name has the same length.
        if (std::int32_t code = CheckListPath(target.copies + "/" + QueuedFileName(base, 0));
            code != kInstallOk) {
            return code;
        }
    }
    if (!IsJPilotHome(target.folder))
        return Fail(kInstallNoQueueFolder,
                    "there is no folder " + Quoted(JPilotFolder(target.folder)));
    FolderLock lock(target.copies);
    if (lock.Code() != kInstallOk)
        return lock.Code();
    RemoveLeftoverPartials(target.copies);
    std::vector<StagedFile> staged;
    if (std::int32_t code = StageAll(paths, target.copies, &staged); code != kInstallOk)
        return code;
    std::vector<std::string> names;
    if (std::int32_t code = PlaceAsNew(staged, bases, target.copies, &names); code != kInstallOk)
        return code;
    // Whole on the disk before the list names them.
    SyncFolder(target.copies);
    std::vector<std::string> listed;  // the list as it is written
    const auto putLines = [&](std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            AddListLine(lines, target.copies + "/" + names[i], [&](const std::string& path) {
                return FolderOf(path) == target.copies && IsQueuedCopyOf(BaseName(path), bases[i]);
            });
        }
        listed = lines;
        return true;
    };
    if (std::int32_t code = UpdateInstallList(target.folder, putLines); code != kInstallOk) {
        RemoveNames(target.copies, names);
        return code;
    }
    RemoveUnlistedCopies(target, listed);
    return kInstallOk;
}

// Takes the lines naming a path that `out` accepts out of the J-Pilot home's list, then the
// copies it no longer names. A home without its .jpilot folder names no copy: those `out`
// accepts are removed.
std::int32_t TakeOutOfJPilotList(const Target& target,
                                 const std::function<bool(const std::string& path)>& out) {
    if (!IsFolder(target.copies))
        return kInstallOk;  // nothing was ever queued there
    FolderLock lock(target.copies);
    if (lock.Code() != kInstallOk)
        return lock.Code();
    std::vector<std::string> listed;
    const std::int32_t code =
        UpdateInstallList(target.folder, [&](std::vector<std::string>& lines) {
            const std::size_t before = lines.size();
            std::erase_if(lines, [&](const std::string& line) { return out(ListedPath(line)); });
            listed = lines;
            return lines.size() != before;
        });
    if (code == kInstallOk) {
        RemoveUnlistedCopies(target, listed);
        return kInstallOk;
    }
    if (code != kInstallNoQueueFolder)
        return code;
    ClearFailure();
    std::int32_t result = kInstallOk;
    for (const std::string& name : VisibleFilesIn(target.copies)) {
        if (out(target.copies + "/" + name)) {
            if (std::int32_t removed = RemoveFromFolder(target.copies, name); removed != kInstallOk)
                result = removed;
        }
    }
    return result;
}

}  // namespace

std::int32_t InstallSet(const Target& target, const std::vector<std::string>& paths) {
    std::vector<std::string> bases;
    if (std::int32_t code = CheckFiles(paths, &bases); code != kInstallOk)
        return code;
    switch (target.kind) {
        case TargetKind::Queue:
            return InstallIntoQueue(target, paths, bases);
        case TargetKind::Pose:
            return InstallIntoAutoload(target, paths, bases);
        case TargetKind::JPilot:
            break;
    }
    return InstallIntoJPilot(target, paths, bases);
}

std::int32_t Unqueue(const Target& target, const std::string& base) {
    switch (target.kind) {
        case TargetKind::JPilot:
            return TakeOutOfJPilotList(target, [&](const std::string& path) {
                return FolderOf(path) == target.copies && IsQueuedCopyOf(BaseName(path), base);
            });
        case TargetKind::Pose:
            return RemoveFromFolder(target.folder, base);
        case TargetKind::Queue:
            break;
    }
    // Nothing to take out of a queue that was never made, and nothing to make for it.
    if (!IsFolder(target.folder))
        return kInstallOk;
    FolderLock lock(FolderOf(target.folder));
    if (lock.Code() != kInstallOk)
        return lock.Code();
    return RemoveQueuedCopies(target.folder, base);
}

std::int32_t UnqueueCopies(const Target& target, const std::vector<std::string>& copies) {
    const auto given = [&](const std::string& path) {
        return std::find(copies.begin(), copies.end(), path) != copies.end();
    };
    switch (target.kind) {
        case TargetKind::JPilot:
            return TakeOutOfJPilotList(target, given);
        case TargetKind::Pose:
            break;
        case TargetKind::Queue: {
            if (!IsFolder(target.folder))
                return kInstallOk;
            FolderLock lock(FolderOf(target.folder));
            if (lock.Code() != kInstallOk)
                return lock.Code();
            std::int32_t result = kInstallOk;
            for (const std::string& copy : copies) {
                if (FolderOf(copy) != target.folder)
                    continue;
                if (std::int32_t code = RemoveFromFolder(target.folder, BaseName(copy));
                    code != kInstallOk) {
                    result = code;
                }
            }
            return result;
        }
    }
    return Fail(kInstallBadArgument, "an emulator's folder is no queue to take files out of");
}

std::int32_t MakeQueueUser(const std::string& name) {
    if (!IsUserFolderName(name.c_str()) || name.size() > kMaxUserNameBytes) {
        return Fail(kInstallBadUser,
                    Quoted(name) + " cannot be a Palm user's folder: a user's name is 1 to " +
                        std::to_string(kMaxUserNameBytes) +
                        " bytes, without \"/\" or control characters, and does not start with "
                        "\".\"");
    }
    std::vector<Target> targets;
    // A name is checked against the targets that can be listed; one that cannot is no clash.
    if (ListTargets(&targets) != kInstallOk)
        ClearFailure();
    for (const Target& target : targets) {
        if (target.kind != TargetKind::Queue && target.label == name)
            return Fail(kInstallBadUser, Quoted(name) + " is the name of another Palm user");
    }
    const std::string data = DataFolder();
    if (data.empty())
        return Fail(kInstallNoData, kNoDataFolderReason);
    const std::string queue = QueueFolder(data, name);
    if (!MakeFolders(queue)) {
        const int error = errno;
        return FailWithError(kInstallNoQueueFolder, "cannot make the folder " + Quoted(queue),
                             error);
    }
    return kInstallOk;
}

}  // namespace instaide
