#pragma once

#include <ctime>

#include "KivExport.h"

namespace zo {

// The engine's frame clock.
struct KIV_API Timer {
    static bool mIsPaused;
    static float mPausedTime;
    static timespec mStartingCnt;
    static timespec mCurrentCnt;
};

}  // namespace zo
