// Ctrl-C (and SIGTERM) while a command waits on something that may take long (pilot-link
// waiting for a handheld, J-Pilot's install list while it syncs): caught for as long as the
// catcher lives, so that the command stops its wait and ends as it would on any failure,
// instead of being killed halfway. The programs it runs are in process groups of their own,
// which the terminal's signal does not reach: the command stops them itself.
#pragma once

#include <signal.h>

namespace tool {

class InterruptCatcher {
  public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // Whether Ctrl-C (or SIGTERM) came since the catcher was made.
    static bool Interrupted();

  private:
    struct sigaction int_ {};
    struct sigaction term_ {};
};

}  // namespace tool
