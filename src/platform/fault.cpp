#include "platform/fault.h"

#include <cerrno>

namespace platform {
namespace {
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}
}  // namespace

void SetFaultHook(FaultHook hook) {
    Hook() = std::move(hook);
}

bool ShouldFail(FileOp op, const std::string& path) {
    const FaultHook& hook = Hook();
    if (!hook || !hook(op, path))
        return false;
    // A made failure gives a reason as a real one does, the one a failing disk gives.
    errno = EIO;
    return true;
}

}  // namespace platform
