#pragma once

#include <cstdint>

namespace bench {

// Calls of any operator new made so far on the calling thread. The count
// comes from replacements of the global operators in this program, so it
// sees the allocations of every library the program runs.
uint64_t allocationsOnThisThread();

}  // namespace bench
