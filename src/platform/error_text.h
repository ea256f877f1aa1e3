// The system's reason for a failure, as text a person reads ("No space left on device"). A
// message box carries it as its detail.
#pragma once

#include <cerrno>
#include <string>

namespace platform {

// The text of an error number; by default of errno as it is at the call, so read it right
// after the call that failed. Empty for 0.
std::string ErrorText(int errorNumber = errno);

}  // namespace platform
