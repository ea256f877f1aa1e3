// What a program prints is checked, as coreutils' tools check it: a write to standard output
// that failed (a full disk behind the redirection, a closed pipe's reader gone) fails the run
// with the system's reason, also when the write was one the stream made by itself because its
// buffer was full.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Makes standard output a stream over descriptor 1 whose writes keep the reason of the first
// one that failed. Called before anything is printed.
void CheckStandardOutput();

// Writes out what was printed so far, so that it comes before a line on standard error.
void FlushStandardOutput();

// Closes standard output once the program has done its work: why a write failed ("write
// error: No space left on device"), or nullopt. A standard output closed from the start is no
// failure as long as nothing was printed to it.
std::optional<std::string> CloseStandardOutput();

}  // namespace platform
