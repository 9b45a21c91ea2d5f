// The GL side of the component: render targets and the per-frame passes.

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "component/WaterColorComponent.h"

namespace {

const char* const kMaskTextures[] = {"Mask1", "Mask2", "Mask3"};
constexpr unsigned kMaskCount = sizeof(kMaskTextures) / sizeof(kMaskTextures[0]);

// While paint goes on, the painting is read back every so many frames with
// paint (two seconds at 60 frames a second), so that a context lost
// mid-stroke takes at most that much with it; at rest it is read back at
// once. A read-back stalls the pipeline, so it is not done every frame.
constexpr int32_t kKeepEveryFrames = 120;

bool hasObjects(const RenderTarget& target) {
    return target.framebuffer != 0 && target.texture != 0;
}

}  // namespace

void WaterColorComponent::drawScene() {
    if (mBackgroundOnly) {
        mBackground.setTexture("bg");
        mBackground.draw();
        mBackgroundOnly = false;
        return;
    }

    const float w = float(mSurfaceWidth);
    const float h = float(mSurfaceHeight);

    if (!mGLReady) {
        releaseTargets();
        createTargets();
        mRadialBrush.initialize(w, h);
        mRadialBrush.setRectAlign(1);
        mAdvectBrush.initialize(w * mAdvectTargetScale, h * mAdvectTargetScale, 0);
        mMixBrush.initialize(w, h, 0);
        resetScene();
        buildFlowField("Noise");
        mAdvectBrush.setBGTexture("bg", false);
        mMixBrush.setBGTexture("bg", false);
        mRadialBrush.setGraphTexture("Tube");
        for (const char* mask : kMaskTextures) mRadialBrush.setMaskTexture(mask);
        mGLReady = true;
    }

    if (mResizePending) {
        rebuildForSize();
        mResizePending = false;
    }

    // A lost context or a released pair of targets leaves names of 0. Drawing
    // on would bind the screen as if it were a target, so bring the objects
    // back here and paint them afresh.
    // What was painted comes back from the kept copy where there is one,
    // unless a reset is due to prime the painting afresh anyway.
    bool restored = false;
    if (!hasObjects(mRadialTarget) || !hasObjects(mAdvectTarget)) {
        releaseTargets();
        createTargets();
        restored = mAdvectPrimed && restoreKeptPainting();
        if (!restored) mAdvectPrimed = false;
    }
    if (mFlowTexture == 0) {
        buildFlowField("Noise");
        if (!restored) mAdvectPrimed = false;
    }

    if (!mAdvectPrimed) primeAdvection();
    if (!mDrops.empty() || !mWashDrops.empty()) paintDrops();
    keepPaintingIfDue();

    glViewport(0, 0, mSurfaceWidth, mSurfaceHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mMixBrush.setAlphaDensityTextureID(mRadialTarget.texture, mAdvectTarget.texture);
    mMixBrush.draw();
}

void WaterColorComponent::paintDrops() {
    glViewport(0, 0, radialWidth(), radialHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, mRadialTarget.framebuffer);
    glClearColor(0.5f, 0.5f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, mRadialTarget.framebuffer);

    // Wash drops keep whichever mask the brush last had.
    for (const Drop& drop : mWashDrops) {
        mRadialBrush.setPosition(drop.x, drop.y, 0.0f);
        mRadialBrush.setSize(drop.radius, drop.radius);
        mRadialBrush.setAlpha(drop.alpha);
        mRadialBrush.setTimeStep(mWashTimeStep);
        mRadialBrush.draw();
    }

    for (const Drop& drop : mDrops) {
        if (drop.maskIndex < kMaskCount) mRadialBrush.setMaskTexture(kMaskTextures[drop.maskIndex]);
        mRadialBrush.setPosition(drop.x, drop.y, 0.0f);
        mRadialBrush.setSize(drop.radius, drop.radius);
        mRadialBrush.setAlpha(drop.alpha);
        float timeStep = 0.9f;
        if (!mFadingOut) {
            // Young drops bleed slowly; the step grows as the drop spreads.
            timeStep = (drop.radius - drop.startSize) * 0.01f;
            if (timeStep > 1.0f) timeStep = 1.0f;
            if (timeStep < 0.1f) timeStep = 0.1f;
        }
        mRadialBrush.setTimeStep(timeStep);
        mRadialBrush.draw();
    }

    glViewport(0, 0, advectWidth(), advectHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, mAdvectTarget.framebuffer);
    mAdvectBrush.setVelocityRadialTextureID(mFlowTexture, mRadialTarget.texture);
    mAdvectBrush.setFBOID(mAdvectTarget.texture);
    mAdvectBrush.draw();
    mPaintingUnkept = true;
    ++mFramesSinceKeep;
}

void WaterColorComponent::primeAdvection() {
    glBindFramebuffer(GL_FRAMEBUFFER, mRadialTarget.framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, mAdvectTarget.framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glViewport(0, 0, advectWidth(), advectHeight());
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, mAdvectTarget.framebuffer);
        mAdvectBrush.setVelocityRadialTextureID(mFlowTexture, mRadialTarget.texture);
        mAdvectBrush.setFBOID(mAdvectTarget.texture);
        mAdvectBrush.draw();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, mSurfaceWidth, mSurfaceHeight);
    mAdvectPrimed = true;
    // A primed painting is made again by priming: nothing to keep.
    discardKeptPainting();
}

void WaterColorComponent::keepPaintingIfDue() {
    if (!mPaintingUnkept) return;
    const bool atRest = mDrops.empty() && mWashDrops.empty() && !mPendingDrop;
    if (!atRest && mFramesSinceKeep < kKeepEveryFrames) return;
    mKeptAdvect.read(mAdvectTarget, advectWidth(), advectHeight());
    mKeptRadial.read(mRadialTarget, radialWidth(), radialHeight());
    mPaintingUnkept = false;
    mFramesSinceKeep = 0;
}

bool WaterColorComponent::restoreKeptPainting() {
    if (!hasObjects(mRadialTarget) || !hasObjects(mAdvectTarget) ||
        !mKeptAdvect.holds(advectWidth(), advectHeight()) ||
        !mKeptRadial.holds(radialWidth(), radialHeight())) {
        discardKeptPainting();
        return false;
    }
    mKeptAdvect.write(mAdvectTarget, advectWidth(), advectHeight());
    mKeptRadial.write(mRadialTarget, radialWidth(), radialHeight());
    // The targets now hold what is kept.
    mPaintingUnkept = false;
    mFramesSinceKeep = 0;
    return true;
}

void WaterColorComponent::discardKeptPainting() {
    mKeptAdvect.discard();
    mKeptRadial.discard();
    mPaintingUnkept = false;
    mFramesSinceKeep = 0;
}

RenderTarget WaterColorComponent::createTarget(unsigned width, unsigned height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    const GLuint texture = createLinearTexture(GLsizei(width), GLsizei(height), GL_RGBA, nullptr);

    // Owned by the target but never given storage or attached.
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);

    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    RenderTarget target;
    target.framebuffer = framebuffer;
    target.texture = texture;
    target.renderbuffer = renderbuffer;
    target.context = eglGetCurrentContext();

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void WaterColorComponent::readTargetLimits() {
    GLint texture = 0;
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A value that is not positive means the query failed; that limit is
    // then not known and does not bound the side.
    auto within = [](int32_t limit, GLint value) {
        return value > 0 && value < limit ? value : limit;
    };
    const int32_t common = within(within(INT32_MAX, texture), renderbuffer);
    mTargetLimitX = within(common, viewport[0]);
    mTargetLimitY = within(common, viewport[1]);
}

void WaterColorComponent::createTargets() {
    readTargetLimits();
    mRadialTarget = createTarget(unsigned(radialWidth()), unsigned(radialHeight()));
    mAdvectTarget = createTarget(unsigned(advectWidth()), unsigned(advectHeight()));
}

void WaterColorComponent::releaseTargets() {
    mRadialTarget.release();
    mAdvectTarget.release();
}

void WaterColorComponent::rebuildForSize() {
    releaseTargets();
    createTargets();
    // The new targets are of another size and start empty, as the drops do.
    discardKeptPainting();

    mDrops.clear();
    mWashDrops.clear();
    // The rebuild ends a fade-out on new, empty targets. The level and delay
    // go back to where a fade-out starts: the clean-up runs when the level
    // first falls to 0, and a level left at or below 0, or a wash cut short,
    // would make the next fade-out end at once or leave the paint it spreads.
    mFadingOut = false;
    rewindFadeOut();

    applySizeRule();

    // The advect brush gets the full surface size here, unlike at set-up.
    const float w = float(mSurfaceWidth);
    const float h = float(mSurfaceHeight);
    mRadialBrush.resizeSurface(w, h);
    mAdvectBrush.resizeSurface(w, h);
    mMixBrush.resizeSurface(w, h);
    mBackground.resizeSurface(w, h);

    mAdvectBrush.setBGTexture("bg", false);
    mMixBrush.setBGTexture("bg", false);
    mBackground.setTexture("bg");
    mRadialBrush.setGraphTexture("Tube");

    buildFlowField("Noise");
    mAdvectPrimed = false;
}

void WaterColorComponent::repaint() {
    // Without targets (before the set-up, after a lost context or a release)
    // this would clear and paint the screen; the next drawScene brings the
    // objects back and primes them. A missing flow texture only means no
    // flow in these passes.
    if (!hasObjects(mRadialTarget) || !hasObjects(mAdvectTarget)) return;
    primeAdvection();
    if (!mDrops.empty() || !mWashDrops.empty()) paintDrops();
}

void WaterColorComponent::initRenderers() {
    const float w = float(mSurfaceWidth);
    const float h = float(mSurfaceHeight);
    mBackground.initialize(w, h);
    mRadialBrush.initialize(w, h);
    mAdvectBrush.initialize(w * mAdvectTargetScale, h * mAdvectTargetScale, 0);
    mMixBrush.initialize(w, h, 0);
}

void WaterColorComponent::contextChanged() {
    // The objects died with the old context; deleting their names now could
    // hit objects of the new one.
    mFlowTexture = 0;
    mFlowTextureContext = nullptr;
    mRadialTarget.forget();
    mAdvectTarget.forget();
    mRadialBrush.contextChanged();
    mMixBrush.contextChanged();
    mAdvectBrush.contextChanged();
    mBackground.contextChanged();
}

void WaterColorComponent::handleCommand(int code) {
    switch (code) {
        case 90:
            requestReset();
            break;
        case 91:
        case 122:
            startFadeOut();
            break;
        case 93:
        case 118:
            releaseTargets();
            break;
        case 94:
        case 120:
            mAdvectBrush.setBGTexture("bg", false);
            mMixBrush.setBGTexture("bg", false);
            mRadialBrush.setGraphTexture("Tube");
            for (const char* mask : kMaskTextures) mRadialBrush.setMaskTexture(mask);
            break;
        case 95:
        case 98:
            // Targets that still exist would otherwise be overwritten and leak.
            // Names from a context that is no longer current are only forgotten:
            // after a re-creation nobody announced they may be the host's.
            releaseTargets();
            createTargets();
            break;
        default:
            break;
    }
}
