#include "plugins/last_failure.h"

#include <cstring>

namespace instaide {
namespace {

// In the static TLS block that the loader keeps for libraries opened at run time (a string
// takes a few bytes of it), not in TLS allocated for each thread when first touched: such
// dynamic TLS of a dlopen'd library is what the leak checker of a sanitizer build cannot walk
// (it stops the checked process with "Tracer caught signal 11").
thread_local std::string t_failure __attribute__((tls_model("initial-exec")));

}  // namespace

void ClearFailure() {
    t_failure.clear();
}

std::int32_t Fail(std::int32_t code, const std::string& reason) {
    if (t_failure.empty())
        t_failure = reason;
    return code;
}

std::int32_t FailWithError(std::int32_t code, const std::string& what, int error) {
    return Fail(code, error == 0 ? what : what + ": " + std::strerror(error));
}

const std::string& LastFailure() {
    return t_failure;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace instaide
