// What the tool prints is checked, as coreutils' tools check it: a write to standard output
// that failed (a full disk behind the redirection, a closed pipe's reader gone) fails the run
// with the system's reason, whichever command printed.
#pragma once

#include <optional>
#include <string>

namespace tool {

// Flushes what was printed so far, so that it comes before a line on standard error; a failed
// write keeps its reason for CloseStandardOutput.
void FlushStandardOutput();

// Closes standard output once the command has ended: why a write failed ("write error: No
// space left on device"), or nullopt. A standard output closed from the start is no failure as
// long as nothing was printed to it.
std::optional<std::string> CloseStandardOutput();

}  // namespace tool
