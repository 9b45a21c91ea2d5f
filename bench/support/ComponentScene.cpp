/*
 * Builds a component with generated pictures and steps it without a host. The constructor makes
 * the pixels first, then the GL texture, the component and the registry entries; the destructor
 * takes down the component, then the registry, then the texture. The registry is one shared
 * instance that both ends release, so two of these scenes must not overlap in time.
 */
#include "support/ComponentScene.h"

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "kivcommon/render/LinearTexture.h"

namespace bench {

ComponentScene::ComponentScene(int width, int height, int noiseSize)
    : mBackground(makeBackground(width, height)),
      mNoise(makeNoise(noiseSize)),
      mTube(makeTube()),
      mMasks{makeMask(0), makeMask(1), makeMask(2)} {
    mBackgroundTexture.name =
        Lumora::render::createLinearTexture(width, height, GL_RGBA, mBackground.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // Drops whatever an earlier scene registered, before the new component can see it.
    Lumora::LMTextureManager::ReleaseInstance();
    mComponent = new WaterColorComponent(true, 3);
    mComponent->onInitScene(width, height);

    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    registry->setTextureId("bg", mBackgroundTexture.name, width, height);
    registry->setTextureColor("Noise", mNoise.rgba.data(), mNoise.width, mNoise.height);
    registry->setTexture("Tube", mTube.rgba.data(), mTube.width, mTube.height);
    const char* const maskNames[3] = {"Mask1", "Mask2", "Mask3"};
    for (int k = 0; k < 3; ++k)
        registry->setTexture(maskNames[k], mMasks[k].rgba.data(), mMasks[k].width, mMasks[k].height);
}

ComponentScene::~ComponentScene() {
    delete mComponent;
    Lumora::LMTextureManager::ReleaseInstance();
    // Needs the context still current, so the scene must be destroyed before it.
    if (mBackgroundTexture.name) glDeleteTextures(1, &mBackgroundTexture.name);
    mBackgroundTexture.name = 0;
}

void ComponentScene::frame() {
    mComponent->onUpdateScene();
    mComponent->onDrawScene();
}

}  // namespace bench
