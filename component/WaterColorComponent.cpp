#include "component/WaterColorComponent.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>

namespace {

// Truncates toward zero; NaN gives 0 and values beyond the int32 range the
// nearest end, where a plain conversion would be undefined.
int32_t saturatingTruncate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The fade delay in updates: 20 a second.
int32_t fadeDelayUpdates(float seconds) { return saturatingTruncate(seconds * 20.0f); }

// A target side: the product truncated toward zero, kept within what both
// glViewport (signed) and texture creation (unsigned) can take. At least one
// texel and at most the context's limit: a framebuffer outside those bounds
// can never be complete, every pass into it would be a GL error, and some
// drivers overflow inside glTexImage2D long before they report one.
int targetSide(int32_t surfaceSide, float scale, int32_t limit) {
    const int32_t side = saturatingTruncate(static_cast<float>(surfaceSide) * scale);
    if (side > limit) return limit;
    return side < 1 ? 1 : side;
}

}  // namespace

WaterColorComponent::WaterColorComponent(bool preset, int resolutionMode) {
    switch (resolutionMode) {
        case 0:
            mRadialTargetScale = 0.2f;
            mAdvectTargetScale = 1.0f;
            break;
        case 1:
            mRadialTargetScale = 0.2f;
            mAdvectTargetScale = 0.7f;
            break;
        case 3:
            mRadialTargetScale = 0.025f;
            mAdvectTargetScale = 0.6f;
            break;
        default:
            mRadialTargetScale = 0.025f;
            mAdvectTargetScale = 0.7f;
            break;
    }
    if (preset) {
        mDropSizeScale = 0.8f;
        mBrightness = 1.35f;
        mSaturation = 1.2f;
        mRedSaturation = 1.3f;
        mGreenSaturation = 0.4f;
        mBlueSaturation = 0.4f;
    } else {
        mDropSizeScale = 1.0f;
        mBrightness = 1.2f;
        mSaturation = 1.2f;
        mRedSaturation = 0.3333f;
        mGreenSaturation = 0.3333f;
        mBlueSaturation = 0.3333f;
    }
}

WaterColorComponent::~WaterColorComponent() {
    // Only what this component made in the context that is current now.
    releaseTexture(mFlowTexture, mFlowTextureContext);
    mRadialTarget.release();
    mAdvectTarget.release();
    // The members go in reverse declaration order: flow field, brightness
    // field, wash drops, drops, then the renderers from mBackground back to
    // mRadialBrush.
}

void WaterColorComponent::initSize(int width, int height) {
    mSurfaceWidth = width;
    mSurfaceHeight = height;
    mBackground.initialize(static_cast<float>(width), static_cast<float>(height));
    mBackgroundOnly = true;
}

void WaterColorComponent::surfaceChanged(int width, int height) {
    mSurfaceWidth = width;
    mSurfaceHeight = height;
    mBackgroundOnly = true;
    if (mGLReady) mResizePending = true;
}

void WaterColorComponent::setParameter(int index, float value) {
    switch (index) {
        case 0:
            mFadeDelaySeconds = value;
            mFadeDelay = fadeDelayUpdates(value);
            break;
        case 1:
            mMixBrush.setBrightness(value);
            break;
        case 2:
            mMixBrush.setSaturation(value);
            break;
        case 3:
            mAdvectBrush.setRadialVectorScalar(value);
            break;
        case 4:
            mAdvectBrush.setNoiseVectorScalar(value);
            break;
        case 5:
            // A drop size without a finite factor has no meaning; keep the last one.
            if (!std::isfinite(value)) break;
            mDropSizeFactor = value;
            mBaseDropSize = static_cast<float>(mSurfaceWidth) * 0.175f * value;
            break;
        default:
            break;
    }
}

void WaterColorComponent::resetScene() {
    mDrops.clear();
    mWashDrops.clear();

    mStrokeScale = 1.0f;
    mFadingOut = false;
    mIsTouching = false;
    mHovering = false;
    mHoverCountdown = 0.0f;
    mLastPoint = Vec2f{};
    mDownPoint = Vec2f{};
    mFadeLevel = 1.0f;

    mAdvectBrush.setNoiseVectorScalar(3.4f);
    mAdvectBrush.setRadialVectorScalar(3.6f);

    mMixBrush.setSaturation(mSaturation);
    mMixBrush.setRedSaturation(mRedSaturation);
    mMixBrush.setGreenSaturation(mGreenSaturation);
    mMixBrush.setBlueSaturation(mBlueSaturation);
    mMixBrush.setBrightness(mBrightness);

    mWashTimeStep = 0.8f;
    mFadeDelaySeconds = 1.5f;
    mFadeDelay = 30;
    mDropSizeFactor = 2.0f;

    applySizeRule();

    mAdvectPrimed = false;
}

void WaterColorComponent::rewindFadeOut() {
    mFadeLevel = 1.0f;
    mFadeDelay = fadeDelayUpdates(mFadeDelaySeconds);
}

void WaterColorComponent::applySizeRule() {
    // A negative size from a faulty host counts as no size, so that neither
    // the drop size nor a ratio can come out negative or divide by zero.
    const int32_t wi = mSurfaceWidth > 0 ? mSurfaceWidth : 0;
    const int32_t hi = mSurfaceHeight > 0 ? mSurfaceHeight : 0;
    const float w = static_cast<float>(wi);
    const float h = static_cast<float>(hi);
    const float scale = mDropSizeFactor * mDropSizeScale;
    if (wi > hi) {
        mBaseDropSize = scale * 0.175f * h;
        mRadialBrush.setRatio(h / w, 1.0f);
    } else if (hi > wi) {
        mBaseDropSize = scale * 0.175f * w;
        mRadialBrush.setRatio(1.0f, w / h);
    } else {
        // 9/16 of the rectangle rule; the constant is the float product.
        constexpr float kSquare = 0.175f * 0.5625f;
        mBaseDropSize = scale * kSquare * w;
        mRadialBrush.setRatio(1.0f, 1.0f);
    }
}

bool WaterColorComponent::isSceneEmpty() {
    if (!mGLReady) return true;
    // A fade-out runs its course: the wash goes on and the level falls only
    // in frames, and a host that stopped drawing now would leave the
    // painting frozen and every touch ignored.
    if (mFadingOut && mFadeLevel > 0.0f) return false;
    return mDrops.empty() && !mPendingDrop;
}

int WaterColorComponent::radialWidth() const {
    return targetSide(mSurfaceWidth, mRadialTargetScale, mTargetLimitX);
}

int WaterColorComponent::radialHeight() const {
    return targetSide(mSurfaceHeight, mRadialTargetScale, mTargetLimitY);
}

int WaterColorComponent::advectWidth() const {
    return targetSide(mSurfaceWidth, mAdvectTargetScale, mTargetLimitX);
}

int WaterColorComponent::advectHeight() const {
    return targetSide(mSurfaceHeight, mAdvectTargetScale, mTargetLimitY);
}
