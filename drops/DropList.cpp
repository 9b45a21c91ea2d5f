#include <cstdint>
#include <cstdlib>

#include "component/WaterColorComponent.h"
#include "drops/DropLimits.h"
#include "drops/DropRandom.h"

void WaterColorComponent::addDrop(float x, float y, float size, bool fixedMask) {
    // While the update runs, only its own drops come in, and only onto an
    // empty canvas.
    if (!mDropListOpen && !mDrops.empty()) return;
    // An admitted drop draws its mask whatever its size, so that a drop too
    // small to keep still moves the random sequence as every drop does.
    const uint32_t maskIndex = fixedMask ? 0u : maskIndexFromRandom(std::rand());
    // Not >= also refuses NaN.
    if (!(size >= kMinDropSize)) return;
    if (size > kMaxPaintSize) size = kMaxPaintSize;

    Drop drop;
    drop.baseSize = size;
    drop.startSize = size;
    drop.radius = size;
    drop.alpha = 0.0f;
    drop.x = x;
    drop.y = y;
    drop.fixedMask = fixedMask;
    drop.maskIndex = maskIndex;
    mDrops.push_back(drop);
}
