// Queueing a file for a Palm user: the user's target (see targets.h) decides where the copy
// goes. Every copy is written whole under a partial name before it takes its own name, and a
// file queued again replaces the one before.
#include <string>

#include "file_copy.h"
#include "hotsync/install_api.h"
#include "instaide_paths.h"
#include "jpilot.h"
#include "targets.h"

namespace {

// Checks the arguments shared by both calls and gives the file's base name and the user's
// target. Only a file to be queued must exist: one that is taken out again may be gone from its
// folder already (a build that failed), and its queued copy must still be removable.
std::int32_t CheckArguments(const char* user, const char* path, bool mustExist, std::string* base,
                            std::optional<instaide::Target>* target) {
    if (!user || !path)
        return kInstallBadArgument;
    if (mustExist && !instaide::IsRegularFile(path))
        return kInstallBadFile;
    *base = instaide::BaseName(path);
    if (!instaide::IsPlainName(base->c_str()))
        return kInstallBadFile;
    // A name of that form would pass for a copy under way.
    if (base->rfind(instaide::kPartialPrefix, 0) == 0)
        return kInstallBadFile;
    std::int32_t code = kInstallOk;
    *target = instaide::FindTarget(user, &code);
    return *target ? kInstallOk : code;
}

std::int32_t InstallIntoQueue(const instaide::Target& target, const char* path,
                              const std::string& base) {
    if (!instaide::MakeFolders(target.folder))
        return kInstallNoQueueFolder;
    const std::string name = instaide::QueuedFileName(base);
    if (std::int32_t code = instaide::CopyIntoFolder(path, target.folder, name);
        code != kInstallOk) {
        return code;
    }
    // The earlier copies go only now that the new one is whole. One that cannot be removed
    // would be sent beside the new one, so the install has failed.
    return instaide::RemoveQueuedCopies(target.folder, base, name);
}

std::int32_t Install(const char* user, const char* path) {
    std::string base;
    std::optional<instaide::Target> target;
    if (std::int32_t code = CheckArguments(user, path, true, &base, &target); code != kInstallOk)
        return code;
    switch (target->kind) {
        case instaide::TargetKind::Queue:
            return InstallIntoQueue(*target, path, base);
        case instaide::TargetKind::Pose:
            return instaide::CopyIntoFolder(path, target->folder, base);
        case instaide::TargetKind::JPilot:
            break;
    }
    if (!instaide::MakeFolders(target->copies))
        return kInstallNoQueueFolder;
    if (std::int32_t code = instaide::CopyIntoFolder(path, target->copies, base);
        code != kInstallOk) {
        return code;
    }
    return instaide::AddToInstallList(target->folder, target->copies + "/" + base);
}

std::int32_t Remove(const char* user, const char* path) {
    std::string base;
    std::optional<instaide::Target> target;
    if (std::int32_t code = CheckArguments(user, path, false, &base, &target); code != kInstallOk)
        return code;
    return instaide::Unqueue(*target, base);
}

}  // namespace

extern "C" std::int32_t PltInstallFile(const char* user, const char* path) {
    try {
        return Install(user, path);
    } catch (...) {
        return kInstallInternal;
    }
}

extern "C" std::int32_t PltRemoveInstallFile(const char* user, const char* path) {
    try {
        return Remove(user, path);
    } catch (...) {
        return kInstallInternal;
    }
}
