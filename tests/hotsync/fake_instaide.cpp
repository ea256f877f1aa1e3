// A stand-in for libInstAide.so with two fixed users. Each build leaves out one function
// (FAKE_NO_<function>), so the loader's answer to every missing function can be checked; the
// build FAKE_FULL_QUEUE has our library's three further functions and a queue on a full disk.
#include <cstring>

#include "hotsync/install_api.h"

namespace {
const char* const kUsers[] = {"Alice", "bob"};
constexpr std::int32_t kUserCount = 2;
}  // namespace

#ifndef FAKE_NO_GET_USER
extern "C" std::int32_t PltGetUser(std::int32_t index, char* buffer, std::int32_t* size) {
    if (index < 0 || index >= kUserCount || !buffer || !size)
        return kInstallBadArgument;
    std::size_t length = std::strlen(kUsers[index]);
    if (static_cast<std::size_t>(*size) <= length)
        return kInstallBufferTooSmall;
    std::memcpy(buffer, kUsers[index], length + 1);
    *size = static_cast<std::int32_t>(length + 1);
    return kInstallOk;
}
#endif

#ifndef FAKE_NO_GET_USER_COUNT
extern "C" std::int32_t PltGetUserCount() {
    return kUserCount;
}
#endif

#ifdef FAKE_FULL_QUEUE
namespace {
constexpr const char* kFullQueue =
    "cannot write '/data/Alice/install/.sorvane-partial-1-0': No space left on device";
}  // namespace

extern "C" std::int32_t PltInstallFile(const char*, const char*) {
    return kInstallWriteFailed;
}

extern "C" std::int32_t PltInstallFiles(const char*, const char* const*, std::int32_t) {
    return kInstallWriteFailed;
}

extern "C" std::int32_t PltAddUser(const char*) {
    return kInstallWriteFailed;
}

extern "C" std::int32_t PltLastErrorText(char* buffer, std::int32_t* size) {
    const std::int32_t needed = static_cast<std::int32_t>(std::strlen(kFullQueue) + 1);
    if (*size < needed) {
        *size = needed;
        return kInstallBufferTooSmall;
    }
    std::memcpy(buffer, kFullQueue, static_cast<std::size_t>(needed));
    *size = needed;
    return kInstallOk;
}
#elif !defined(FAKE_NO_INSTALL_FILE)
extern "C" std::int32_t PltInstallFile(const char*, const char*) {
    return kInstallOk;
}
#endif

#ifndef FAKE_NO_REMOVE_INSTALL_FILE
extern "C" std::int32_t PltRemoveInstallFile(const char*, const char*) {
    return kInstallOk;
}
#endif
