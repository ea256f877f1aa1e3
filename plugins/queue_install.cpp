#include "queue_install.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_copy.h"
#include "folder_lock.h"
#include "hotsync/install_api.h"
#include "instaide_paths.h"
#include "jpilot.h"
#include "last_failure.h"

namespace instaide {
namespace {

// The loader reads a user's name into 180 bytes, its terminator included.
constexpr std::size_t kMaxUserNameBytes = 179;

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

// Removes the copies of `base` from the queue folder `folder`, all but the one named `keep`.
std::int32_t RemoveQueuedCopies(const std::string& folder, const std::string& base,
                                const std::string& keep) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return kInstallOk;
        return FailWithError(kInstallNoQueueFolder, "cannot read " + Quoted(folder), error);
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name != keep && IsQueuedCopyOf(d->d_name, base))
            names.push_back(d->d_name);
    }
    ::closedir(dir);
    std::int32_t result = kInstallOk;
    for (const std::string& name : names) {
        if (std::int32_t code = RemoveFromFolder(folder, name); code != kInstallOk)
            result = code;
    }
    return result;
}

// Removes the copies of a J-Pilot home that `lines`, its list as read and changed under its
// locks, no longer names: J-Pilot took their lines out when it installed them (or the user did,
// in its install window). Under the home's lock, so that no copy of an install of ours is
// between its placing and its line. One that cannot be removed now is tried again next time.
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
    for (std::size_t i = 0; i < staged.size(); ++i) {
        names.push_back(QueuedFileName(bases[i]));
        if (std::int32_t code = staged[i].Place(names.back()); code != kInstallOk) {
            // The new names are new: taking them out again leaves the earlier copies alone.
            names.pop_back();
            for (const std::string& name : names) ::unlink((target.folder + "/" + name).c_str());
            return code;
        }
    }
    // The earlier copies go only now that the new ones are whole. One that cannot be removed
    // would be sent beside the new one, so the install has failed, and the new copies go too.
    std::int32_t result = kInstallOk;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        if (std::int32_t code = RemoveQueuedCopies(target.folder, bases[i], names[i]);
            code != kInstallOk) {
            result = code;
        }
    }
    if (result != kInstallOk) {
        for (const std::string& name : names) ::unlink((target.folder + "/" + name).c_str());
    }
    SyncFolder(target.folder);
    return result;
}

std::int32_t InstallIntoAutoload(const Target& target, const std::vector<std::string>& paths,
                                 const std::vector<std::string>& bases) {
    std::vector<StagedFile> staged;
    if (std::int32_t code = StageAll(paths, target.folder, &staged); code != kInstallOk)
        return code;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (std::int32_t code = staged[i].Place(bases[i]); code != kInstallOk)
            return code;
    }
    SyncFolder(target.folder);
    return kInstallOk;
}

std::int32_t InstallIntoJPilot(const Target& target, const std::vector<std::string>& paths,
                               const std::vector<std::string>& bases) {
    std::vector<std::string> copies;
    for (const std::string& base : bases) {
        copies.push_back(target.copies + "/" + base);
        if (std::int32_t code = CheckListPath(copies.back()); code != kInstallOk)
            return code;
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
    std::vector<std::string> listed;  // the list as it is written
    const auto addLines = [&](std::vector<std::string>& lines) {
        bool changed = false;
        for (const std::string& copy : copies) changed = AddListLine(lines, copy) || changed;
        listed = lines;
        return changed;
    };
    // The copies take their names while the list is held: J-Pilot never reads a Book half
    // replaced, and a list that cannot be changed leaves the earlier copies in place.
    const auto placeCopies = [&]() -> std::int32_t {
        for (std::size_t i = 0; i < staged.size(); ++i) {
            if (std::int32_t code = staged[i].Place(bases[i]); code != kInstallOk)
                return code;
        }
        return kInstallOk;
    };
    if (std::int32_t code = UpdateInstallList(target.folder, addLines, placeCopies);
        code != kInstallOk) {
        return code;
    }
    SyncFolder(target.copies);
    RemoveUnlistedCopies(target, listed);
    return kInstallOk;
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
            return UnqueueCopy(target, target.copies + "/" + base);
        case TargetKind::Pose:
            return RemoveFromFolder(target.folder, base);
        case TargetKind::Queue:
            break;
    }
    // Nothing to take out of a queue that was never made, and nothing to make for it.
    if (!IsFolder(target.folder))
        return RemoveQueuedCopies(target.folder, base, "");
    FolderLock lock(FolderOf(target.folder));
    if (lock.Code() != kInstallOk)
        return lock.Code();
    return RemoveQueuedCopies(target.folder, base, "");
}

std::int32_t UnqueueCopy(const Target& target, const std::string& copy) {
    if (target.kind == TargetKind::Pose)
        return RemoveFromFolder(target.folder, BaseName(copy));
    if (!IsFolder(target.copies))
        return kInstallOk;
    FolderLock lock(target.kind == TargetKind::JPilot ? target.copies : FolderOf(target.folder));
    if (lock.Code() != kInstallOk)
        return lock.Code();
    if (target.kind == TargetKind::JPilot) {
        // The line first: J-Pilot must never be left naming a copy that is gone.
        std::int32_t code = RemoveFromInstallList(target.folder, copy);
        if (code != kInstallOk && code != kInstallNoQueueFolder)
            return code;
        ClearFailure();  // a home without its .jpilot folder names no copy
    }
    return RemoveFromFolder(target.copies, BaseName(copy));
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
