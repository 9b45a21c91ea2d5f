/*
 * Ties a scene to the EGL context current at its construction: the texture table is looked up by
 * that context, so the host must have made it current beforehand.
 */
#include "scene/SceneBase.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/Log.h"
#include "scene/AnimationManager.h"

SceneBase::SceneBase() : mAnimationManager(&gAnimationManager) {
    mContext = eglGetCurrentContext();
    srand(static_cast<unsigned>(time(nullptr)));
    // The map's entries never move, so the table pointer stays valid while
    // the host keeps adding pictures to it.
    mTextures = &gTextureMap[mContext];
    for (const auto& entry : *mTextures) {
        // Several names may map to one record; the list takes each pointer once.
        if (std::find(mTextureList.begin(), mTextureList.end(), entry.second) ==
            mTextureList.end()) {
            mTextureList.push_back(entry.second);
        }
    }
}

SceneBase::~SceneBase() {
    if (mDefaultTexture) {
        delete mDefaultTexture;
        mDefaultTexture = nullptr;
    }
    // The manager is shared, so this also reaches animations that other scenes registered.
    mAnimationManager->stopAll();
    // Leftover renderers and shaders are only reported, not freed.
    if (!mRenderers.empty()) {
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "WARNING: Renderer leaked!!!!!!!");
    }
    if (!mShaders.empty()) {
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "WARNING: Shader leaked!!!!!!!");
    }
}
