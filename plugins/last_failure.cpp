#include "last_failure.h"

#include <cstring>

namespace instaide {
namespace {

thread_local std::string t_failure;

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
