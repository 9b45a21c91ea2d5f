/*
 * Drives the component with a synthetic finger that circles the surface and keeps the number of
 * live drops up. The constructor lays out the points, begin presses at the first, and topUp goes
 * on from where the previous call stopped, counting drops around each move. begin has to come
 * first, as topUp sends only moves.
 */
#include "support/SteadyGesture.h"

#include <algorithm>
#include <cmath>

#include "component/WaterColorComponent.h"
#include "platform/TouchAction.h"
#include "testkit/ComponentProbe.h"

namespace bench {
namespace {

void touch(WaterColorComponent& component, int action, int x, int y) {
    component.onTouchEvent(0, 1, action, &x, &y);
}

}  // namespace

SteadyGesture::SteadyGesture(int width, int height) {
    const float w = static_cast<float>(width);
    const float radius = 0.3f * static_cast<float>(std::min(width, height));
    // A step of 5 % of the width; the count of points closes the circle.
    const float step = 0.05f * w;
    // The angle whose chord is one step long. On 1000 x 2000 the radius is 300 and the step 50, so
    // the angle is about 0.167 and 38 points close the circle. The cap at 1 keeps asin defined on
    // a surface over 12 times as wide as it is tall.
    const float angle = 2.0f * std::asin(std::min(1.0f, step / (2.0f * radius)));
    const int count = std::max(3, static_cast<int>(std::lround(6.2831853f / angle)));
    for (int k = 0; k < count; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(count);
        mX.push_back(static_cast<int>(0.5f * w + radius * std::cos(a)));
        mY.push_back(static_cast<int>(0.5f * static_cast<float>(height) + radius * std::sin(a)));
    }
}

void SteadyGesture::begin(WaterColorComponent& component) {
    // Point 0 is used by the touch down, so the first move goes to point 1.
    mNext = 1;
    touch(component, platform::kTouchDown, mX[0], mY[0]);
}

int SteadyGesture::topUp(WaterColorComponent& component, size_t target) {
    int moves = 0;
    // A move that lays nothing would repeat forever; a full circle of them
    // means the gesture cannot reach the target.
    int idle = 0;
    while (liveDrops(component) < target && idle < points()) {
        const size_t before = liveDrops(component);
        touch(component, platform::kTouchMove, mX[mNext], mY[mNext]);
        mNext = (mNext + 1) % mX.size();
        ++moves;
        // Any move that raises the count starts the idle tally again.
        idle = liveDrops(component) > before ? 0 : idle + 1;
    }
    return moves;
}

size_t liveDrops(WaterColorComponent& component) { return ComponentProbe::drops(component).size(); }

void sizeWithoutGL(WaterColorComponent& component, int width, int height) {
    ComponentProbe::setSurface(component, width, height);
    component.resetScene();
}

}  // namespace bench
