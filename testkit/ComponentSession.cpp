/*
 * Runs a real component without its host: the constructors upload a background, create the
 * component and register its pictures, then tests send touches and draw frames until it rests. A
 * GL context must be current from construction to destruction.
 */
#include "testkit/ComponentSession.h"

#include <GLES2/gl2.h>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "platform/TouchAction.h"

namespace hostkit {

ComponentSession::ComponentSession(int width, int height, uint32_t noiseSeed)
    : mWidth(width), mHeight(height), mPictures(noiseSeed) {
    start(mPictures.background(width, height));
}

ComponentSession::ComponentSession(const Picture& background, uint32_t noiseSeed)
    : mWidth(background.width), mHeight(background.height), mPictures(noiseSeed) {
    start(background);
}

void ComponentSession::start(const Picture& picture) {
    const int width = mWidth;
    const int height = mHeight;
    // GL takes the first row of the data as the bottom of the texture, so the background is turned
    // over before its upload. The picture must measure mWidth by mHeight, as both constructors
    // ensure.
    const std::vector<uint8_t> background = bottomRowFirst(picture);
    mBackgroundTexture =
        Lumora::render::createLinearTexture(width, height, GL_RGBA, background.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // Released before the component exists and fetched again below, so the pictures go into the
    // registry obtained after the release.
    Lumora::LMTextureManager::ReleaseInstance();
    mComponent = new WaterColorComponent(true, 3);
    mComponent->onInitScene(width, height);

    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    registry->setTextureId("bg", mBackgroundTexture, width, height);
    Picture& noise = mPictures.noise();
    registry->setTextureColor("Noise", noise.rgba.data(), noise.width, noise.height);
    Picture& tube = mPictures.tube();
    registry->setTexture("Tube", tube.rgba.data(), tube.width, tube.height);
    const char* const maskNames[3] = {"Mask1", "Mask2", "Mask3"};
    for (int k = 0; k < 3; ++k) {
        Picture& mask = mPictures.mask(k);
        registry->setTexture(maskNames[k], mask.rgba.data(), mask.width, mask.height);
    }
}

ComponentSession::~ComponentSession() {
    delete mComponent;
    Lumora::LMTextureManager::ReleaseInstance();
    // The session created this texture itself, so it deletes it, after the component and registry
    // that used it.
    if (mBackgroundTexture != 0) {
        const GLuint name = mBackgroundTexture;
        glDeleteTextures(1, &name);
    }
}

bool ComponentSession::frame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, mWidth, mHeight);
    mComponent->onUpdateScene();
    mComponent->onDrawScene();
    ++mFrames;
    // True while work remains: a component that is empty but not yet GL-ready still asks for
    // another frame.
    return !(mComponent->isGLReady() && mComponent->isEmpty());
}

int ComponentSession::runUntilRest(int limit) {
    int n = 0;
    while (n < limit) {
        ++n;
        if (!frame()) break;
    }
    // The frame that finds the component at rest is counted too. A result equal to limit does not
    // tell whether rest was reached.
    return n;
}

void ComponentSession::touch(int action, float fx, float fy) {
    // Truncates toward zero: at width 200, 0.25 gives 50, and 1.0 gives 200, one past the last
    // column.
    int x = static_cast<int>(fx * static_cast<float>(mWidth));
    int y = static_cast<int>(fy * static_cast<float>(mHeight));
    mComponent->onTouchEvent(0, 1, action, &x, &y);
}

void ComponentSession::tap(float fx, float fy) {
    touch(platform::kTouchDown, fx, fy);
    touch(platform::kTouchUp, fx, fy);
}

}  // namespace hostkit
