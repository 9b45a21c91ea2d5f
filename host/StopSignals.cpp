#include "host/StopSignals.h"

#include <signal.h>

namespace host {
namespace {

// The one thing a signal handler may safely do is set a flag like this.
volatile sig_atomic_t gStopSignal = 0;

void noteStop(int signal) { gStopSignal = signal; }

}  // namespace

void watchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return gStopSignal; }

const char* stopSignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace host
