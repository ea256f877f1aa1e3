// The Palm users: one per target (see targets.h), in the targets' order, each under its label;
// and a new queue user, named as a handheld.
#include <cstring>
#include <string>
#include <vector>

#include "hotsync/install_api.h"
#include "plugins/last_failure.h"
#include "plugins/queue_install.h"
#include "plugins/targets.h"

namespace {

// The users' labels, or a negative code.
std::int32_t ListUsers(std::vector<std::string>* users) {
    std::vector<instaide::Target> targets;
    // On failure `users` is left as it was.
    if (std::int32_t code = instaide::ListTargets(&targets); code != kInstallOk)
        return code;
    for (const instaide::Target& target : targets) users->push_back(target.label);
    return kInstallOk;
}

}  // namespace

// The count and the negative codes share the return value, so a caller tests the sign first.
extern "C" std::int32_t PltGetUserCount() {
    instaide::ClearFailure();
    try {
        std::vector<std::string> users;
        if (std::int32_t code = ListUsers(&users); code != kInstallOk)
            return code;
        return static_cast<std::int32_t>(users.size());
    } catch (...) {
        return kInstallInternal;
    }
}

// `size` brings the buffer's room in and takes the bytes needed out, the ending zero included. For
// "Autoload (POSE)", 15 bytes, a size of 10 becomes 16 and the buffer holds "". The list is built
// anew here, so an index can mean another user than when PltGetUserCount ran, if the targets
// changed between.
extern "C" std::int32_t PltGetUser(std::int32_t index, char* buffer, std::int32_t* size) {
    if (!buffer || !size || *size < 0)
        return kInstallBadArgument;
    // A size of 0 is allowed, to ask for the length, but then not even the ending zero may be
    // written.
    if (*size > 0)
        buffer[0] = '\0';
    instaide::ClearFailure();
    try {
        std::vector<std::string> users;
        if (std::int32_t code = ListUsers(&users); code != kInstallOk)
            return code;
        if (index < 0 || static_cast<std::size_t>(index) >= users.size()) {
            return kInstallBadArgument;
        }
        const std::string& name = users[static_cast<std::size_t>(index)];
        std::int32_t needed = static_cast<std::int32_t>(name.size() + 1);
        if (needed > *size) {
            *size = needed;
            return kInstallBufferTooSmall;
        }
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        *size = needed;
        return kInstallOk;
    } catch (...) {
        // An exception must not cross the C interface into the caller.
        return kInstallInternal;
    }
}

extern "C" std::int32_t PltAddUser(const char* name) {
    instaide::ClearFailure();
    try {
        if (!name)
            return instaide::Fail(kInstallBadArgument, "no Palm user named");
        return instaide::MakeQueueUser(name);
    } catch (...) {
        // Fail keeps a reason MakeQueueUser recorded before the throw; this text serves only when
        // there is none.
        return instaide::Fail(kInstallInternal, "the install library failed inside");
    }
}
