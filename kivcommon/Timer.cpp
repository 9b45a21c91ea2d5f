#include "engine/Timer.h"

namespace zo {
namespace {

timespec realTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace

bool Timer::mIsPaused = false;
float Timer::mPausedTime = 0.0f;
// Taken when the library is loaded, so frame times count from then.
timespec Timer::mStartingCnt = realTimeNow();
timespec Timer::mCurrentCnt{};

}  // namespace zo
