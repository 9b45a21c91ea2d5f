#include <cstddef>
#include <cstdint>

#include "component/WaterColorComponent.h"
#include "drops/DropLimits.h"

namespace {

// Drops beyond this many make the oldest ones dry twice as fast.
constexpr size_t kCrowdLimit = 20;

void spreadAndAge(Drop& drop) {
    const float b = drop.baseSize;
    if (drop.radius < b * 2.3f) {
        drop.radius *= 1.075f;
    } else if (drop.radius < b * 2.6f) {
        drop.radius *= 1.025f;
    } else if (drop.radius < b * 2.8f) {
        drop.radius *= 1.005f;
    } else {
        drop.radius *= 1.0045f;
    }
    if (drop.radius > b * 2.8f) drop.alpha += 0.025f;
}

}  // namespace

void WaterColorComponent::updateScene() {
    if (mResetRequested) {
        resetScene();
        mResetRequested = false;
    }
    if (mBackgroundOnly) return;

    mDropListOpen = false;

    mAdvectBrush.setNoiseVectorScalar(3.4f);
    mAdvectBrush.setRadialVectorScalar(3.6f);

    const float H = static_cast<float>(mHeight);

    if (mHovering) {
        mHoverCountdown -= 1.0f;
        if (!(mHoverCountdown > 0.0f)) {
            addDrop(mLastPoint.x, H - mLastPoint.y, 0.35f * mBaseDropSize, false);
            mHoverCountdown = 30.0f;
        }
    }

    if (mPendingDrop) {
        addDrop(mDownPoint.x, H - mDownPoint.y, mBaseDropSize, false);
        mPendingDrop = false;
    }

    if (mStrokeScale < 1.0f) mStrokeScale += 0.02f;

    if (mFadingOut) {
        if (mFadeDelay <= 0) {
            const bool wasFading = mFadeLevel > 0.0f;
            mFadeLevel -= 0.06f;
            // The fade is through: what the wash has left of the painting
            // goes with it, so that the canvas the scene rests on is clean.
            if (wasFading && !(mFadeLevel > 0.0f)) mAdvectPrimed = false;
        }
        // It goes on counting below zero; stop at the end of the range
        // rather than overflow.
        if (mFadeDelay > INT32_MIN) --mFadeDelay;

        if (mWashDrops.empty()) {
            const size_t n = mDrops.size();
            mWashDrops.reserve(4);
            if (n > 0) {
                mWashDrops.push_back(mDrops[0]);
            } else {
                // The paint has dried: nothing to copy, yet the painting
                // must still wash away. The wash starts from the middle of
                // the canvas with a drop of the base size.
                Drop middle;
                middle.baseSize = mBaseDropSize;
                middle.startSize = mBaseDropSize;
                middle.radius = mBaseDropSize;
                middle.x = static_cast<float>(mWidth) * 0.5f;
                middle.y = H * 0.5f;
                middle.fixedMask = true;
                mWashDrops.push_back(middle);
            }
            for (size_t k = 1; k <= 3; ++k) {
                const Drop copy = k < n ? mDrops[n - k] : mWashDrops[0];
                mWashDrops.push_back(copy);
            }
        }
    }

    // Wash drops swell without end; past the cap they look no different, and
    // the size that reaches the brush stays finite.
    for (Drop& wash : mWashDrops) {
        if (wash.radius < kMaxPaintSize) {
            wash.radius *= 1.1f;
            if (wash.radius > kMaxPaintSize) wash.radius = kMaxPaintSize;
        }
        wash.alpha = 0.5f;
    }

    // i is the position at the start of the pass, so a removal does not
    // shift which drops count as the oldest.
    const size_t n = mDrops.size();
    const size_t crowded = n > kCrowdLimit ? n - kCrowdLimit : 0;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        Drop drop = mDrops[i];
        spreadAndAge(drop);
        if (i < crowded) drop.alpha += 0.025f;
        if (!(drop.alpha < 1.06f)) continue;
        mDrops[kept++] = drop;
    }
    mDrops.resize(kept);

    mDropListOpen = true;
}
