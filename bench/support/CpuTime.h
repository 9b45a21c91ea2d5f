#pragma once

#include <ctime>

namespace bench {

// CPU time in seconds. The process clock sums every thread of the process,
// llvmpipe's rasterizer threads included, so a frame's CPU time does not
// count the time its threads waited for a core on a loaded machine, as its
// wall time does. The thread clock is for single-threaded steps.
inline double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
inline double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace bench
