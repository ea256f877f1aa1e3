// A stand-in for libCondMgr.so that reports whatever the test puts in SORVANE_FAKE_EXEC_PATH,
// with the result in SORVANE_FAKE_EXEC_RESULT (0 when unset). Built once more without the
// function (FAKE_NO_EXEC_PATH).
#include <cstdlib>
#include <cstring>

#include "hotsync/install_api.h"

#ifndef FAKE_NO_EXEC_PATH
extern "C" std::int32_t CmGetHotSyncExecPath(char* buffer, std::int32_t* size) {
    const char* text = std::getenv("SORVANE_FAKE_EXEC_PATH");
    const char* result = std::getenv("SORVANE_FAKE_EXEC_RESULT");
    if (!text || !buffer || !size || *size <= 0)
        return kInstallBadArgument;
    std::strncpy(buffer, text, static_cast<std::size_t>(*size));
    return result ? std::atoi(result) : kInstallOk;
}
#else
extern "C" SORVANE_INSTALL_EXPORT int FakeCondMgrWithoutFunction() {
    return 0;
}
#endif
