#include "platform/error_text.h"

#include <cstring>

namespace platform {

std::string ErrorText(int errorNumber) {
    // No error number, no reason to give ("Success" would be one that misleads).
    if (errorNumber == 0)
        return {};
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

}  // namespace platform
