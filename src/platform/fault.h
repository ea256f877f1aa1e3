// A seam through which a test makes chosen file operations fail. The suite runs as root in CI,
// where permission bits do not stop a delete or a copy, so failure paths are driven from here.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class FileOp { Open, Delete, RemoveDir, MakeDir, Copy, Move, ChangeDir, List };

// Called before each operation of the file layer; returning true makes that operation fail,
// with errno set to EIO.
using FaultHook = std::function<bool(FileOp op, const std::string& path)>;

void SetFaultHook(FaultHook hook);  // an empty hook removes it
bool ShouldFail(FileOp op, const std::string& path);

// Installs a hook for the life of the object.
class ScopedFault {
  public:
    explicit ScopedFault(FaultHook hook) { SetFaultHook(std::move(hook)); }
    ~ScopedFault() { SetFaultHook({}); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace platform
