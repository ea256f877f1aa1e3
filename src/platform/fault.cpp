#include "platform/fault.h"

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
    return hook && hook(op, path);
}

}  // namespace platform
