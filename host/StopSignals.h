#pragma once

namespace host {

// SIGINT and SIGTERM ask a run to stop: the handler only notes the signal,
// and the run stops at its next frame, removes what it wrote and exits
// with 128 + the signal's number. A second signal ends the program at once,
// as it would without the handler.
void watchStopSignals();
// 0, or the signal that asked the run to stop.
int stopSignal();
// "SIGINT" or "SIGTERM".
const char* stopSignalName(int signal);

}  // namespace host
