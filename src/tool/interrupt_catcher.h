// Ctrl-C (SIGINT) and SIGTERM caught for as long as a command's catcher lives, so that the
// command stops where it can leave nothing half-made, instead of being killed wherever it is.
#pragma once

#include <signal.h>

namespace tool {

class InterruptCatcher {
  public:
    InterruptCatcher();
    ~InterruptCatcher();  // the handlers before it, again
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // True once either signal came while a catcher lived.
    static bool Caught();

  private:
    struct sigaction int_ {};
    struct sigaction term_ {};
};

}  // namespace tool
