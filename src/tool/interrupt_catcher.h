// Ctrl-C (SIGINT) and SIGTERM caught for as long as a command's catcher lives, so that the
// command stops where it can leave nothing half-made (a conversion before its output is named,
// pilot-link's wait for a handheld, the wait for J-Pilot's install list) and ends as it would on
// any failure, instead of being killed wherever it is. The programs a command runs are in
// process groups of their own, which the terminal's signal does not reach: the command stops
// them itself.
#pragma once

#include <signal.h>

namespace tool {

class InterruptCatcher {
  public:
    InterruptCatcher();
    ~InterruptCatcher();  // the handlers before it, again
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // Whether Ctrl-C (or SIGTERM) came since the catcher was made.
    static bool Interrupted();

  private:
    struct sigaction int_ {};
    struct sigaction term_ {};
};

}  // namespace tool
