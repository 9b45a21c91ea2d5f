#include "hostdriver/FramePacer.h"

#include <cmath>

namespace hostkit {
namespace {

// Refreshes arrive a little early or late; a step counts as due this much
// before its time, so that a 60 Hz display's jitter neither skips a step
// nor draws two at once. The due times themselves stay on the 60 Hz grid,
// so the rate in the long run is exact.
constexpr double kEarly = FramePacer::kStepMilliseconds / 4.0;

}  // namespace

int FramePacer::stepsDue(double now) {
    if (!mRunning) {
        mRunning = true;
        mDue = now + kStepMilliseconds;
        return 1;
    }
    if (now + kEarly < mDue) return 0;
    const double behind = std::floor((now + kEarly - mDue) / kStepMilliseconds);
    if (behind + 1 > kMostStepsAtOnce) {
        mDue = now + kStepMilliseconds;
        return kMostStepsAtOnce;
    }
    const int steps = static_cast<int>(behind) + 1;
    mDue += steps * kStepMilliseconds;
    return steps;
}

double FramePacer::millisecondsToNextStep(double now) const {
    if (!mRunning) return 0.0;
    const double left = mDue - kEarly - now;
    return left > 0.0 ? left : 0.0;
}

}  // namespace hostkit
