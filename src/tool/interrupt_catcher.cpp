#include "tool/interrupt_catcher.h"

namespace tool {
namespace {

volatile sig_atomic_t g_caught = 0;

void OnInterrupt(int) {
    g_caught = 1;
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    g_caught = 0;
    ::sigaction(SIGINT, &action, &int_);
    ::sigaction(SIGTERM, &action, &term_);
}

InterruptCatcher::~InterruptCatcher() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGTERM, &term_, nullptr);
}

bool InterruptCatcher::Caught() {
    return g_caught != 0;
}

}  // namespace tool
