/*
 * The signal handler only sets a flag, which running work must poll through Interrupted; the
 * destructor restores the handlers the constructor saved.
 */
#include "tool/interrupt_catcher.h"

namespace tool {
namespace {

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Cleared before the handlers are installed, so a signal caught right afterwards is kept.
    g_interrupted = 0;
    ::sigaction(SIGINT, &action, &int_);
    ::sigaction(SIGTERM, &action, &term_);
}

InterruptCatcher::~InterruptCatcher() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGTERM, &term_, nullptr);
}

bool InterruptCatcher::Interrupted() {
    return g_interrupted != 0;
}

}  // namespace tool
