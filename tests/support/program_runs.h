// Programs the tests run and the processes they leave: a run with everything it printed, each
// stream whole, and a wait for a process that must have ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace test {

struct PrintedRun {
    platform::ProgramRun run;
    std::string output;
    std::string errors;
};

// platform::RunToEnd with what the program printed on each stream kept whole.
PrintedRun RunPrinting(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                       const std::function<bool()>& keepWaiting = {});

// A program (argv[0] a path) run as a process of its own and given SIGINT, as Ctrl-C in a
// terminal would, once `ready` says so: it is asked every few milliseconds with what the program
// has written to its standard error so far, for five seconds at most. Its exit status (-1 when
// a signal ended it) and all it wrote there.
struct InterruptedRun {
    int exitStatus = -1;
    std::string errors;
};
InterruptedRun RunAndInterrupt(const std::vector<std::string>& argv,
                               const std::function<bool(const std::string& errors)>& ready);

// Whether the process `pid` (not ours: another program's) ends within `limit`: it is gone, or
// a zombie that whoever adopted it has not reaped yet.
bool ProcessEnds(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace test
