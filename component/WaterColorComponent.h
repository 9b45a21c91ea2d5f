#pragma once

#include <cstdint>
#include <vector>

#include "component/KeptTarget.h"
#include "component/RenderTarget.h"
#include "drops/Drop.h"
#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "engine/LMDrawBackground.h"
#include "engine/LMDrawMixWaterBrush.h"
#include "engine/LMDrawRadialWaterBrush.h"
#include "engine/LMISceneComponent.h"
#include "fields/LMField2DTemplate.h"
#include "fields/Vec2f.h"

struct ComponentProbe;

// The engine scene component that paints the water colour: renderers, render
// targets, flow texture, drops and the frame pipeline.
class WaterColorComponent : public Lumora::LMISceneComponent {
public:
    WaterColorComponent(bool preset, int resolutionMode);
    ~WaterColorComponent() override;

    void initSize(int width, int height) override;
    void surfaceChanged(int width, int height) override;
    void updateScene() override;
    void drawScene() override;
    void handleCommand(int code) override;
    void setParameter(int index, float value) override;
    void touchEvent(int action, int x, int y) override;
    void resetScene() override;
    bool isSceneEmpty() override;

    void requestReset() { mResetRequested = true; }
    void startFadeOut() { mFadingOut = true; }
    bool isGLReady() const { return mGLReady; }

    void addDrop(float x, float y, float size, bool fixedMask);
    bool addStrokeDrops(const Vec2f& point);

    void contextChanged();
    void repaint();
    void initRenderers();

    RenderTarget createTarget(unsigned width, unsigned height);
    void createTargets();
    void releaseTargets();
    void primeAdvection();
    void paintDrops();
    void rebuildForSize();
    void buildFlowField(const char* name);

private:
    friend struct ComponentProbe;

    // Base drop size and radial brush ratio from the surface size.
    void applySizeRule();
    // The fade-out's level and delay as before any fade-out, the delay from
    // the fade delay in seconds.
    void rewindFadeOut();
    // Reads the current context's largest texture, renderbuffer and viewport
    // sides into mTargetLimitX and mTargetLimitY.
    void readTargetLimits();
    // Reads both targets into memory when they hold paint that is not kept
    // yet and the painting has come to rest or has gone on for a while.
    void keepPaintingIfDue();
    // Brings a kept painting into freshly made targets of the same size;
    // false when there is none to bring.
    bool restoreKeptPainting();
    // The kept copy no longer shows what the targets will hold.
    void discardKeptPainting();
    // Target sizes from the current surface size, within the target limits.
    int radialWidth() const;
    int radialHeight() const;
    int advectWidth() const;
    int advectHeight() const;

    int32_t mSurfaceWidth = 0;
    int32_t mSurfaceHeight = 0;
    Lumora::LMDrawRadialWaterBrush mRadialBrush;
    Lumora::LMDrawMixWaterBrush mMixBrush;
    Lumora::LMDrawBGAdvectWaterBrush mAdvectBrush;
    Lumora::LMDrawBackground mBackground;
    RenderTarget mRadialTarget;
    RenderTarget mAdvectTarget;
    uint32_t mFlowTexture = 0;
    // The context mFlowTexture was made in.
    void* mFlowTextureContext = nullptr;
    int32_t mFlowResX = 0;
    int32_t mFlowResY = 0;
    float mFlowSizeX = 0.0f;
    float mFlowSizeY = 0.0f;
    float mRadialTargetScale = 0.0f;
    float mAdvectTargetScale = 0.0f;
    Vec2f mLastPoint;
    Vec2f mDownPoint;
    bool mFadingOut = false;
    int32_t mFadeDelay = 0;
    float mFadeDelaySeconds = 0.0f;
    bool mIsTouching = false;
    std::vector<Drop> mDrops;
    std::vector<Drop> mWashDrops;
    LMField2DTemplate<float> mBrightnessField;
    LMField2DTemplate<Vec2f> mFlowField;
    float mFadeLevel = 0.0f;
    float mBaseDropSize = 0.0f;
    float mDropSizeFactor = 0.0f;
    float mWashTimeStep = 0.0f;
    float mStrokeScale = 0.0f;
    bool mHovering = false;
    float mHoverCountdown = 0.0f;
    bool mAdvectPrimed = false;
    float mDropSizeScale = 0.0f;
    float mBrightness = 0.0f;
    float mSaturation = 0.0f;
    float mRedSaturation = 0.0f;
    float mGreenSaturation = 0.0f;
    float mBlueSaturation = 0.0f;
    bool mResetRequested = false;
    bool mDropListOpen = true;
    bool mPendingDrop = false;
    bool mBackgroundOnly = false;
    bool mGLReady = false;
    bool mResizePending = false;
    // The largest target side per axis that the context that made the
    // targets accepts; read when the targets are made, so that the passes
    // into them use the same sizes without asking GL every frame.
    int32_t mTargetLimitX = INT32_MAX;
    int32_t mTargetLimitY = INT32_MAX;
    // The painting as last read back, so that a lost context does not take
    // it along. The radial target is kept too: the composite reads it, and
    // at rest it still holds the last drops drawn.
    KeptTarget mKeptAdvect;
    KeptTarget mKeptRadial;
    // The advect target holds paint that the kept copy lacks.
    bool mPaintingUnkept = false;
    // Frames with paint drawn since the last read-back.
    int32_t mFramesSinceKeep = 0;
};
