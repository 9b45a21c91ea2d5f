#pragma once

// Runs a WaterColorComponent the way the scene does, on the context that
// is current: registers the paint pictures, sizes the component, and turns
// taps and drags into frames. For the look tests and the frame tool.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "kivcommon/render/LinearTexture.h"
#include "platform/TouchAction.h"
#include "tests/tools/PaintPictures.h"

namespace paintpictures {

class PaintSession {
public:
    // noiseSeed picks the noise picture, and so the flow.
    PaintSession(int width, int height, uint32_t noiseSeed = 1234u)
        : mWidth(width),
          mHeight(height),
          mBackground(background(width, height)),
          mNoise(noise(256, noiseSeed)),
          mTube(tube()),
          mMasks{mask(0), mask(1), mask(2)} {
        mBackgroundTexture =
            Lumora::render::createLinearTexture(width, height, GL_RGBA, mBackground.rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        Lumora::LMTextureManager::ReleaseInstance();
        Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
        registry->setTextureId("bg", mBackgroundTexture, width, height);
        registry->setTextureColor("Noise", mNoise.rgba.data(), mNoise.width, mNoise.height);
        registry->setTexture("Tube", mTube.rgba.data(), mTube.width, mTube.height);
        registry->setTexture("Mask1", mMasks[0].rgba.data(), mMasks[0].width, mMasks[0].height);
        registry->setTexture("Mask2", mMasks[1].rgba.data(), mMasks[1].width, mMasks[1].height);
        registry->setTexture("Mask3", mMasks[2].rgba.data(), mMasks[2].width, mMasks[2].height);

        mComponent = new WaterColorComponent(true, 3);
        mComponent->onInitScene(width, height);
    }

    ~PaintSession() {
        delete mComponent;
        Lumora::LMTextureManager::ReleaseInstance();
        glDeleteTextures(1, &mBackgroundTexture);
    }

    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    WaterColorComponent& component() { return *mComponent; }
    const Picture& backgroundPicture() const { return mBackground; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // One host frame: update, then draw onto framebuffer 0. True while the
    // scene wants more frames.
    bool frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, mWidth, mHeight);
        mComponent->onUpdateScene();
        mComponent->onDrawScene();
        ++mFrames;
        return !(mComponent->isGLReady() && mComponent->isEmpty());
    }

    // Touch positions as fractions of the surface, origin top left.
    void touch(int action, float fx, float fy) {
        int x = static_cast<int>(fx * static_cast<float>(mWidth));
        int y = static_cast<int>(fy * static_cast<float>(mHeight));
        mComponent->onTouchEvent(0, 1, action, &x, &y);
    }
    void tap(float fx, float fy) {
        touch(platform::kTouchDown, fx, fy);
        touch(platform::kTouchUp, fx, fy);
    }

    // Frames until the scene rests, at most limit; the number run.
    int runUntilRest(int limit) {
        int n = 0;
        while (n < limit) {
            ++n;
            if (!frame()) break;
        }
        return n;
    }

    int framesRun() const { return mFrames; }

private:
    int mWidth;
    int mHeight;
    Picture mBackground;
    Picture mNoise;
    Picture mTube;
    Picture mMasks[3];
    GLuint mBackgroundTexture = 0;
    WaterColorComponent* mComponent = nullptr;
    int mFrames = 0;
};

}  // namespace paintpictures
