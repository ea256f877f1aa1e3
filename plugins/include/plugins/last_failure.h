// Why the install library's last call failed, in words: a code says what kind of failure it was,
// and this says which file and the system's reason ("cannot write '/data/Alice/install/Rock.pdb':
// No space left on device"), for the caller to show beside its own message. One text per
// thread, replaced by each failing call and cleared by each call that starts.
#pragma once

#include <cstdint>
#include <string>

namespace instaide {

// Forgets the last failure: each exported call starts with it, and a step whose failure the
// call goes past calls it after that step, so that the reason kept is the later failure's.
void ClearFailure();
// Records `reason` as the failure of the call under way and returns `code`, so that a failing
// step reads `return Fail(kInstallWriteFailed, "...")`. A reason already recorded by a deeper
// step is kept: it is the more precise one.
std::int32_t Fail(std::int32_t code, const std::string& reason);
// The same with the system's reason for `error` (an errno value) after a colon.
std::int32_t FailWithError(std::int32_t code, const std::string& what, int error);
// The recorded reason, "" when none.
const std::string& LastFailure();

// 'text' in single quotes, as every name is shown in a reason.
std::string Quoted(const std::string& text);

}  // namespace instaide
