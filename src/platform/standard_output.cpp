#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/error_text.h"

namespace platform {
namespace {

// The reason of the first write that failed: a stream remembers only that one did.
int g_writeError = 0;

ssize_t WriteAll(void* /*cookie*/, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (g_writeError == 0)
                g_writeError = n < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int CloseDescriptor(void* /*cookie*/) {
    return ::close(STDOUT_FILENO);
}

}  // namespace

void CheckStandardOutput() {
    std::fflush(stdout);
    FILE* checked = ::fopencookie(
        nullptr, "w", cookie_io_functions_t{nullptr, WriteAll, nullptr, CloseDescriptor});
    if (!checked)
        return;
    // A terminal sees each line as it is printed, as with the stream this one stands in for.
    if (::isatty(STDOUT_FILENO))
        std::setvbuf(checked, nullptr, _IOLBF, BUFSIZ);
    // The C library's standard streams are variables a program may set.
    stdout = checked;
}

void FlushStandardOutput() {
    std::fflush(stdout);
}

std::optional<std::string> CloseStandardOutput() {
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int closeError = errno;
    // A descriptor closed from the start fails only the writes that were made to it.
    if (g_writeError == 0 && (!closeFailed || closeError == EBADF))
        return std::nullopt;
    const int error = g_writeError != 0 ? g_writeError : closeError;
    return error == 0 ? "write error" : "write error: " + ErrorText(error);
}

}  // namespace platform
