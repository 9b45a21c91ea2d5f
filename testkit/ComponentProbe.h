/*
 * Gives tests a way into the component's private state and a way to count random draws. A test
 * typically sets the surface size, drives the component, and then reads fields or compares two
 * snapshots taken before and after. Accessors that return a reference work on the live field and
 * can also set it, while those that return a plain value only read.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "component/WaterColorComponent.h"

inline bool operator==(const Drop& a, const Drop& b) {
    // Exact comparison, with no tolerance for floats: two drops are equal only if the same
    // computation, or one that rounds alike, produced them.
    return a.baseSize == b.baseSize && a.startSize == b.startSize && a.radius == b.radius &&
           a.alpha == b.alpha && a.x == b.x && a.y == b.y && a.fixedMask == b.fixedMask &&
           a.maskIndex == b.maskIndex;
}

// The component's friend in tests: reaches its private state directly, so
// that the paint model can be driven and inspected without drawing.
struct ComponentProbe {
    using C = WaterColorComponent;

    // The engine base's copy of the surface size (what onInitScene stores)
    // and the component's own, without initialising any renderer.
    static void setSurface(C& c, int width, int height) {
        // Only the four size fields are stored. The size rule is not run here, so a test that
        // depends on it calls applySizeRule afterwards.
        c.mWidth = width;
        c.mHeight = height;
        c.mSurfaceWidth = width;
        c.mSurfaceHeight = height;
    }
    // The two copies of the size have separate accessors, so a test can make them disagree.
    static int& engineWidth(C& c) { return c.mWidth; }
    static int& engineHeight(C& c) { return c.mHeight; }
    static int32_t& surfaceWidth(C& c) { return c.mSurfaceWidth; }
    static int32_t& surfaceHeight(C& c) { return c.mSurfaceHeight; }

    static Lumora::LMDrawRadialWaterBrush& radialBrush(C& c) { return c.mRadialBrush; }
    static Lumora::LMDrawMixWaterBrush& mixBrush(C& c) { return c.mMixBrush; }
    static Lumora::LMDrawBGAdvectWaterBrush& advectBrush(C& c) { return c.mAdvectBrush; }
    static Lumora::LMDrawBackground& background(C& c) { return c.mBackground; }
    static RenderTarget& radialTarget(C& c) { return c.mRadialTarget; }
    static RenderTarget& advectTarget(C& c) { return c.mAdvectTarget; }
    static uint32_t& flowTexture(C& c) { return c.mFlowTexture; }

    static float radialTargetScale(const C& c) { return c.mRadialTargetScale; }
    static float advectTargetScale(const C& c) { return c.mAdvectTargetScale; }
    // These four call the component's own functions instead of repeating their arithmetic, so a
    // test sees the sizes the component itself works with.
    static int radialWidth(const C& c) { return c.radialWidth(); }
    static int radialHeight(const C& c) { return c.radialHeight(); }
    static int advectWidth(const C& c) { return c.advectWidth(); }
    static int advectHeight(const C& c) { return c.advectHeight(); }
    static void applySizeRule(C& c) { c.applySizeRule(); }

    static Vec2f& lastPoint(C& c) { return c.mLastPoint; }
    static Vec2f& downPoint(C& c) { return c.mDownPoint; }
    static bool& fadingOut(C& c) { return c.mFadingOut; }
    static int32_t& fadeDelay(C& c) { return c.mFadeDelay; }
    static float& fadeDelaySeconds(C& c) { return c.mFadeDelaySeconds; }
    static bool& isTouching(C& c) { return c.mIsTouching; }
    // This is the live list: later painting shows through the reference, and growth may invalidate
    // iterators into it. Use snapshot to keep an earlier state.
    static std::vector<Drop>& drops(C& c) { return c.mDrops; }
    static std::vector<Drop>& washDrops(C& c) { return c.mWashDrops; }
    static float& fadeLevel(C& c) { return c.mFadeLevel; }
    static float& baseDropSize(C& c) { return c.mBaseDropSize; }
    static float& dropSizeFactor(C& c) { return c.mDropSizeFactor; }
    static float& washTimeStep(C& c) { return c.mWashTimeStep; }
    static float& strokeScale(C& c) { return c.mStrokeScale; }
    static bool& hovering(C& c) { return c.mHovering; }
    static float& hoverCountdown(C& c) { return c.mHoverCountdown; }
    static bool& advectPrimed(C& c) { return c.mAdvectPrimed; }
    static float dropSizeScale(const C& c) { return c.mDropSizeScale; }
    static float brightness(const C& c) { return c.mBrightness; }
    static float saturation(const C& c) { return c.mSaturation; }
    static float redSaturation(const C& c) { return c.mRedSaturation; }
    static float greenSaturation(const C& c) { return c.mGreenSaturation; }
    static float blueSaturation(const C& c) { return c.mBlueSaturation; }
    static bool& resetRequested(C& c) { return c.mResetRequested; }
    static bool& dropListOpen(C& c) { return c.mDropListOpen; }
    static bool& pendingDrop(C& c) { return c.mPendingDrop; }
    static bool& backgroundOnly(C& c) { return c.mBackgroundOnly; }
    static bool& glReady(C& c) { return c.mGLReady; }
    static bool& resizePending(C& c) { return c.mResizePending; }

    // Everything the touch and update code may change.
    struct PaintState {
        // A new field has to be added in three places: here, in the comparison and in snapshot. If
        // the comparison lacks it, a change to that field goes unnoticed.
        std::vector<Drop> drops, washDrops;
        float lastX, lastY, downX, downY;
        bool isTouching, pendingDrop, hovering, fadingOut, dropListOpen;
        float strokeScale, hoverCountdown, fadeLevel, baseDropSize;
        int32_t fadeDelay;
        bool operator==(const PaintState& o) const {
            // A NaN in any float makes a state unequal even to its own copy, whereas 0 and -0
            // count as equal.
            return drops == o.drops && washDrops == o.washDrops && lastX == o.lastX &&
                   lastY == o.lastY && downX == o.downX && downY == o.downY &&
                   isTouching == o.isTouching && pendingDrop == o.pendingDrop &&
                   hovering == o.hovering && fadingOut == o.fadingOut &&
                   dropListOpen == o.dropListOpen && strokeScale == o.strokeScale &&
                   hoverCountdown == o.hoverCountdown && fadeLevel == o.fadeLevel &&
                   baseDropSize == o.baseDropSize && fadeDelay == o.fadeDelay;
        }
    };
    static PaintState snapshot(const C& c) {
        // The values are matched to the members by position, so their order must follow the
        // declaration. Swapping two floats, such as the last and down points, would still compile.
        // Both drop lists are copied in full, so the result stays unchanged as painting goes on.
        return PaintState{c.mDrops,          c.mWashDrops,   c.mLastPoint.x,  c.mLastPoint.y,
                          c.mDownPoint.x,    c.mDownPoint.y, c.mIsTouching,   c.mPendingDrop,
                          c.mHovering,       c.mFadingOut,   c.mDropListOpen, c.mStrokeScale,
                          c.mHoverCountdown, c.mFadeLevel,   c.mBaseDropSize, c.mFadeDelay};
    }
};

// How many values op drew from rand(): seeds the generator, runs op, and finds
// the next value in the seeded sequence. -1 if it is not among the first
// `limit` values.
inline int randDraws(const std::function<void()>& op, unsigned seed = 20240611u, int limit = 4096) {
    // The count holds only if op does not seed the generator itself and nothing else draws from it
    // meanwhile.
    std::srand(seed);
    op();
    // One draw past those of op; its place in the sequence is the answer.
    const int next = std::rand();
    std::srand(seed);
    // If op drew two values, next is the third of the sequence, so k = 0 and k = 1 normally miss
    // and k = 2 is returned. With no draws, k = 0 matches at once. Should the same value also
    // occur earlier in the sequence, the smaller index is returned. The default limit can report
    // at most 4095 draws.
    for (int k = 0; k < limit; ++k)
        if (std::rand() == next) return k;
    // The search has by now consumed `limit` values of the reseeded sequence.
    return -1;
}
