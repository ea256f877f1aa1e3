#include "tool/standard_output.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>

#include "platform/error_text.h"

namespace tool {
namespace {
// The reason of the first flush that failed: the stream remembers only that one did.
int g_firstError = 0;
}  // namespace

void FlushStandardOutput() {
    if (std::fflush(stdout) != 0 && g_firstError == 0)
        g_firstError = errno;
}

std::optional<std::string> CloseStandardOutput() {
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool pending = __fpending(stdout) != 0;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int closeError = errno;
    if (!failedBefore && (!closeFailed || (closeError == EBADF && !pending)))
        return std::nullopt;
    // A failure the stream met while the command ran has its reason where it was flushed, or
    // again when what it still held is written now.
    const int error = g_firstError != 0 ? g_firstError : closeFailed ? closeError : 0;
    return error == 0 ? "write error" : "write error: " + platform::ErrorText(error);
}

}  // namespace tool
