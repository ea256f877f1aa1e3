// Queueing files for a Palm user: the user's target (see targets.h) decides where the copies
// go (see queue_install.h). A file queued again replaces the one before; a set of files goes in
// together or not at all. Every failure leaves its reason for PltLastErrorText.
#include <cstring>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "plugins/instaide_paths.h"
#include "plugins/last_failure.h"
#include "plugins/queue_install.h"
#include "plugins/targets.h"

namespace {

// The user's target. Only a file to be queued must exist (queue_install checks it): one that is
// taken out again may be gone from its folder already (a build that failed), and its queued
// copy must still be removable.
std::int32_t FindUserTarget(const char* user, std::optional<instaide::Target>* target) {
    if (!user)
        return instaide::Fail(kInstallBadArgument, "no Palm user named");
    std::int32_t code = kInstallOk;
    *target = instaide::FindTarget(user, &code);
    return *target ? kInstallOk : code;
}

std::int32_t Install(const char* user, const std::vector<std::string>& paths) {
    std::optional<instaide::Target> target;
    if (std::int32_t code = FindUserTarget(user, &target); code != kInstallOk)
        return code;
    return instaide::InstallSet(*target, paths);
}

std::int32_t Remove(const char* user, const char* path) {
    if (!path)
        return instaide::Fail(kInstallBadArgument, "no file named");
    const std::string base = instaide::BaseName(path);
    // A name of the partial form would pass for a copy under way.
    if (!instaide::IsPlainName(base.c_str()) || base.rfind(instaide::kPartialPrefix, 0) == 0) {
        return instaide::Fail(kInstallBadFile,
                              instaide::Quoted(base) + " cannot be the name of a queued file");
    }
    std::optional<instaide::Target> target;
    if (std::int32_t code = FindUserTarget(user, &target); code != kInstallOk)
        return code;
    return instaide::Unqueue(*target, base);
}

// Runs one exported call: its failure recorded afresh, nothing thrown past the library's edge.
template <typename Call>
std::int32_t Guarded(Call call) {
    instaide::ClearFailure();
    try {
        return call();
    } catch (...) {
        return instaide::Fail(kInstallInternal, "the install library failed inside");
    }
}

}  // namespace

extern "C" std::int32_t PltInstallFile(const char* user, const char* path) {
    return Guarded([&] {
        if (!path)
            return instaide::Fail(kInstallBadArgument, "no file named");
        return Install(user, {path});
    });
}

extern "C" std::int32_t PltInstallFiles(const char* user, const char* const* paths,
                                        std::int32_t count) {
    return Guarded([&] {
        if (!paths || count < 1)
            return instaide::Fail(kInstallBadArgument, "no file named");
        std::vector<std::string> files;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!paths[i])
                return instaide::Fail(kInstallBadArgument, "no file named");
            files.emplace_back(paths[i]);
        }
        return Install(user, files);
    });
}

extern "C" std::int32_t PltRemoveInstallFile(const char* user, const char* path) {
    return Guarded([&] { return Remove(user, path); });
}

extern "C" std::int32_t PltLastErrorText(char* buffer, std::int32_t* size) {
    if (!buffer || !size || *size < 1)
        return kInstallBadArgument;
    const std::string& text = instaide::LastFailure();
    const std::int32_t needed = static_cast<std::int32_t>(text.size() + 1);
    if (needed > *size) {
        buffer[0] = '\0';
        *size = needed;
        return kInstallBufferTooSmall;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = needed;
    return kInstallOk;
}
