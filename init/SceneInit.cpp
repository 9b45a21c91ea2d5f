#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "engine/SharedTexture.h"
#include "platform/Log.h"
#include "scene/WaterColorScene.h"

namespace {

using Registration = void (Lumora::LMTextureManager::*)(const char*, void*, int, int);

struct Picture {
    const char* hostName;
    const char* registeredName;
    Registration registration;
};

const Picture kPictures[] = {
    {"watercolor_noise", "Noise", &Lumora::LMTextureManager::setTextureColor},
    {"waterbrush_tube", "Tube", &Lumora::LMTextureManager::setTexture},
    {"watercolor_mask1", "Mask1", &Lumora::LMTextureManager::setTexture},
    {"watercolor_mask2", "Mask2", &Lumora::LMTextureManager::setTexture},
    {"watercolor_mask3", "Mask3", &Lumora::LMTextureManager::setTexture},
};

void reportUnregistered(const char* hostName) {
    __android_log_print(platform::kLogError, platform::kLogTag,
                        "NATIVE WARNING: Texture '%s' not registered", hostName);
}

}  // namespace

void WaterColorScene::registerBackground() {
    // Every value comes from a lookup of its own; with no record at all
    // (no picture and no fallback) "bg" stays unregistered.
    SharedTexture* background = getBackgroundTexture();
    if (background) background->prepare();
    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    SharedTexture* forId = getBackgroundTexture();
    SharedTexture* forWidth = getBackgroundTexture();
    SharedTexture* forHeight = getBackgroundTexture();
    if (!background || !forId || !forWidth || !forHeight) {
        reportUnregistered("bg");
        return;
    }
    registry->setTextureId("bg", forId->mTextureId, forWidth->mTextureWidth,
                           forHeight->mTextureHeight);
}

void WaterColorScene::initScene() {
    Lumora::LMTextureManager::getInstancePtr();
    Lumora::LMTextureManager::ReleaseInstance();

    // The earlier component's GL objects belong to the context that is
    // current now; release them rather than leak them. The new one is made
    // first so that the two never share an address.
    WaterColorComponent* previous = mComponent;
    mComponent = new WaterColorComponent(true, 3);
    delete previous;
    mComponent->onInitScene(mWidth, mHeight);

    registerBackground();

    for (const Picture& picture : kPictures) {
        Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
        SharedTexture* forPixels = findTexture(picture.hostName);
        void* pixels = forPixels ? forPixels->getPixels() : nullptr;
        SharedTexture* forWidth = findTexture(picture.hostName);
        SharedTexture* forHeight = findTexture(picture.hostName);
        if (!forPixels || !forWidth || !forHeight) {
            reportUnregistered(picture.hostName);
            continue;
        }
        (registry->*picture.registration)(picture.registeredName, pixels, forWidth->mTextureWidth,
                                          forHeight->mTextureHeight);
    }
}

void WaterColorScene::onInit() { initScene(); }
void WaterColorScene::onReinit() { initScene(); }
