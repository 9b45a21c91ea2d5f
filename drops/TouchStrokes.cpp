/*
 * Turns touch and hover input into paint drops. A press starts a stroke, a long enough move fills
 * the path from the last accepted point with interpolated drops, and a release ends it with one
 * more. mLastPoint carries the position between events, and mStrokeScale shrinks along the stroke,
 * which reduces both drop size and the minimum move length. During a fade-out, input paints
 * nothing.
 */
#include <cmath>
#include <cstdlib>

#include "component/WaterColorComponent.h"
#include "drops/DropRandom.h"
#include "platform/TouchAction.h"

namespace {

// Segments longer than this get the most drops a stroke can have.
constexpr int kMaxStrokeIntervals = 101;

float distance(const Vec2f& a, const Vec2f& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void WaterColorComponent::touchEvent(int action, int xi, int yi) {
    const Vec2f p{static_cast<float>(xi), static_cast<float>(yi)};
    const float W = static_cast<float>(mWidth);
    const float H = static_cast<float>(mHeight);

    if (mFadingOut) {
        // Only a touch once the painting has faded ends the fade-out, and
        // it paints nothing itself.
        if (action == platform::kTouchDown && mFadeLevel <= 0.0f) resetScene();
        return;
    }

    switch (action) {
        case platform::kTouchDown:
            mLastPoint = p;
            mDownPoint = p;
            mIsTouching = true;
            // Here the press paints nothing, and moves are ignored while mPendingDrop is set; the
            // release clears it and still adds its own drop.
            if (!mDropListOpen && !mDrops.empty()) {
                mPendingDrop = true;
                break;
            }
            // Drop y is flipped against the surface height: with H = 800, touch y 100 becomes 700.
            addDrop(p.x, H - p.y, mBaseDropSize, false);
            break;
        case platform::kTouchUp:
            mIsTouching = false;
            mPendingDrop = false;
            addDrop(p.x, H - p.y, mStrokeScale * mBaseDropSize, false);
            break;
        case platform::kTouchMove:
            // mLastPoint stays put after a rejected move, so slow, short moves add up until they
            // are far enough from it.
            if (mIsTouching && !mPendingDrop && addStrokeDrops(p)) mLastPoint = p;
            break;
        case platform::kHoverMove: {
            if (0.015f * W > distance(mLastPoint, p)) break;
            mLastPoint = p;
            mHovering = true;
            const float factor = hoverSizeFactor(std::rand());
            addDrop(p.x, H - p.y, factor * mBaseDropSize, true);
            mHoverCountdown = 30.0f;
            break;
        }
        case platform::kHoverEnter:
            mLastPoint = p;
            mHoverCountdown = 30.0f;
            mHovering = true;
            break;
        case platform::kHoverExit:
            mHovering = false;
            break;
        case platform::kButtonPress:
            addDrop(p.x, H - p.y, 2.0f * mBaseDropSize, true);
            break;
        default:
            break;
    }
}

bool WaterColorComponent::addStrokeDrops(const Vec2f& point) {
    const float W = static_cast<float>(mWidth);
    const float H = static_cast<float>(mHeight);
    const float dx = point.x - mLastPoint.x;
    const float dy = point.y - mLastPoint.y;
    const float d = std::sqrt(dx * dx + dy * dy);

    // Touch pixels always give a finite length; anything else has no place
    // on the canvas.
    if (!std::isfinite(d)) return false;
    if (mStrokeScale * 0.025f * W > d) return false;

    // The count bound also ends the loop when W is 0 or negative.
    int n = 2;
    // With W = 1000 and d = 320, e falls to 70 in five steps, so n is 7 and six drops land about
    // 46 apart.
    float e = d;
    while (n < kMaxStrokeIntervals && e > 0.1f * W) {
        e -= 0.05f * W;
        ++n;
    }

    const float sx = dx / static_cast<float>(n);
    const float sy = dy / static_cast<float>(n);
    // Both end points are left out, so n intervals give n - 1 drops, from 1 to 100.
    for (int i = 1; i < n; ++i) {
        if (mStrokeScale > 0.5f) mStrokeScale -= 0.025f;
        const float fi = static_cast<float>(i);
        const float x = mLastPoint.x + fi * sx;
        const float y = (H - mLastPoint.y) - fi * sy;
        const float factor = strokeSizeFactor(std::rand());
        addDrop(x, y, mStrokeScale * mBaseDropSize * factor, true);
    }
    return true;
}
