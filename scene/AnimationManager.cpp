#include "scene/AnimationManager.h"

#include <cstddef>
#include <cstdint>

#include "engine/Timer.h"

AnimationManager gAnimationManager;

namespace {

// Wrapping difference of two counters taken as 32-bit values; subtracting in
// unsigned arithmetic keeps the wrap defined.
int32_t difference32(long long current, long long start) {
    return static_cast<int32_t>(static_cast<uint32_t>(current) - static_cast<uint32_t>(start));
}

}  // namespace

float AnimationManager::frameTime(const timespec& start, const timespec& current) {
    const float seconds = static_cast<float>(difference32(current.tv_sec, start.tv_sec));
    const float nanoseconds = static_cast<float>(difference32(current.tv_nsec, start.tv_nsec));
    // Separate statements: the product is rounded to float before the add,
    // which a contracted multiply-add would skip.
    const float fraction = nanoseconds * 1e-9f;
    const float now = seconds + fraction;
    return now;
}

// Each pass takes the count at its start, so entries appended meanwhile wait
// for the next pass; it re-reads the list before every visit and stops early
// when an animation has removed entries, rather than read past the end.

void AnimationManager::update() {
    float now;
    if (zo::Timer::mIsPaused) {
        now = zo::Timer::mPausedTime;
    } else {
        clock_gettime(CLOCK_REALTIME, &zo::Timer::mCurrentCnt);
        now = frameTime(zo::Timer::mStartingCnt, zo::Timer::mCurrentCnt);
    }
    zo::IAnimationManager::mNow = now;
    const std::size_t count = mAnimations.size();
    for (std::size_t i = 0; i < count && i < mAnimations.size(); ++i) {
        mAnimations[i]->advance(zo::IAnimationManager::mNow);
    }
}

bool AnimationManager::anyActive() {
    const std::size_t count = mAnimations.size();
    for (std::size_t i = 0; i < count && i < mAnimations.size(); ++i) {
        if (mAnimations[i]->isActive()) return true;
    }
    return false;
}

void AnimationManager::stopAll() {
    const std::size_t count = mAnimations.size();
    for (std::size_t i = 0; i < count && i < mAnimations.size(); ++i) {
        mAnimations[i]->stop();
    }
}
