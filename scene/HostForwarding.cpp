#include <cmath>
#include <cstring>

#include "component/WaterColorComponent.h"
#include "engine/Drawable.h"
#include "engine/LMTextureManager.h"
#include "platform/TouchAction.h"
#include "scene/WaterColorScene.h"

namespace {

void loadIdentityView() {
    std::memcpy(zo::Drawable::mViewMatrix, zo::Drawable::mIdentityMatrix,
                sizeof zo::Drawable::mViewMatrix);
}

}  // namespace

int32_t WaterColorScene::touchPixel(int32_t extent, float fraction) {
    const float pixel = static_cast<float>(extent) * fraction;
    // A plain cast of a NaN or of a value outside the int32 range is
    // undefined; -2^31 itself is representable, 2^31 is not.
    if (std::isnan(pixel)) return 0;
    if (pixel >= 2147483648.0f) return INT32_MAX;
    if (pixel < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(pixel);
}

void WaterColorScene::forwardTouch(int action, const float* position) {
    // Before the first initialisation there is nothing to paint on.
    if (!mComponent) return;
    int x[1] = {touchPixel(mWidth, position[0])};
    int y[1] = {touchPixel(mHeight, position[1])};
    mComponent->onTouchEvent(0, 1, action, x, y);
}

void WaterColorScene::onTouchDown(const float* position) {
    forwardTouch(platform::kTouchDown, position);
}
void WaterColorScene::onTouchUp(const float* position) {
    forwardTouch(platform::kTouchUp, position);
}
void WaterColorScene::onTouchMove(const float* position) {
    forwardTouch(platform::kTouchMove, position);
}
void WaterColorScene::onHoverEnter(const float* position) {
    forwardTouch(platform::kHoverEnter, position);
}
void WaterColorScene::onHoverExit(const float* position) {
    forwardTouch(platform::kHoverExit, position);
}
void WaterColorScene::onHoverMove(const float* position) {
    forwardTouch(platform::kHoverMove, position);
}
void WaterColorScene::onAltTouchDown(const float* position) {
    forwardTouch(platform::kTouchDown, position);
}
void WaterColorScene::onAltTouchUp(const float* position) {
    forwardTouch(platform::kTouchUp, position);
}
void WaterColorScene::onAltTouchMove(const float* position) {
    forwardTouch(platform::kTouchMove, position);
}

bool WaterColorScene::onDrawFrame() {
    // Without a component there is nothing to draw and no reason to be
    // called again until the host initialises the scene.
    if (!mComponent) return false;
    mComponent->onUpdateScene();
    mComponent->onDrawScene();
    if (!mComponent->isEmpty()) return true;
    return !mComponent->isGLReady();
}

void WaterColorScene::onReset() {
    if (mComponent) mComponent->requestReset();
}

void WaterColorScene::onFadeOut() {
    if (mComponent) mComponent->startFadeOut();
}

void WaterColorScene::onContextChanged() {
    if (mComponent) mComponent->contextChanged();
    Lumora::LMTextureManager::getInstancePtr()->contextChanged();
}

void WaterColorScene::setOrthoProjection() {
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    // A zero extent would fill the matrix with infinities and NaNs; keep
    // whatever projection was there.
    if (w == 0.0f || h == 0.0f) return;
    float* p = zo::Drawable::mProjectionMatrix;
    std::memset(p, 0, sizeof zo::Drawable::mProjectionMatrix);
    p[0] = 2.0f / w;
    p[5] = 2.0f / h;
    p[10] = -0.001f;
    p[12] = w / -w;
    p[13] = h / -h;
    p[15] = 1.0f;
    loadIdentityView();
}

void WaterColorScene::setPerspectiveProjection() {
    // Frustum with near 1, far 10000 and a half-height of 0.55785173 at
    // the near plane.
    constexpr float kTop = 0.55785173f;
    // An aspect of 0 (never set) would put an infinity into every vertex.
    const float xScale = 1.0f / (mAspect * kTop);
    if (!std::isfinite(xScale)) return;
    float* p = zo::Drawable::mProjectionMatrix;
    std::memset(p, 0, sizeof zo::Drawable::mProjectionMatrix);
    p[0] = xScale;
    p[5] = 1.7925910f;
    p[10] = -1.0002000f;
    p[11] = -1.0f;
    p[14] = -2.0002000f;
    loadIdentityView();
}
