#include "engine/SharedTexture.h"
#include "platform/Log.h"
#include "scene/WaterColorScene.h"

SharedTexture* WaterColorScene::findTexture(const char* name) {
    const auto entry = mTextures->find(name);
    if (entry == mTextures->end()) {
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "NATIVE WARNING: Texture '%s' not found", name);
        return mDefaultTexture;
    }
    return entry->second ? entry->second : mDefaultTexture;
}

SharedTexture* WaterColorScene::getBackgroundTexture() {
    if (mBackgroundTexture) return mBackgroundTexture;
    SharedTexture* texture = findTexture("bg");
    // The fallback is not remembered, so a background that the host adds
    // later is still picked up.
    if (texture != mDefaultTexture) mBackgroundTexture = texture;
    return texture;
}
