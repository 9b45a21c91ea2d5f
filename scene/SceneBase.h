#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ModelObject.h"
#include "engine/SharedTexture.h"

class AnimationManager;

// The host-facing scene. The host writes and reads fields of this object
// and calls its virtual operations by position, so neither the field order
// nor the order of the virtual operations may change.
class SceneBase {
public:
    // A record of the host's; the scene never fills one.
    struct HostRecord {
        int32_t words[9];
    };

    virtual void onReset() {}
    virtual void hostOp1() {}
    virtual void onFadeOut() {}
    virtual void refreshBackground() {}
    virtual void onInit() = 0;
    virtual void onReinit() = 0;
    virtual bool onDrawFrame() = 0;
    // Positions are two floats, x then y, as fractions of the surface from
    // its top-left corner.
    virtual void onTouchDown(const float* /*position*/) {}
    virtual void onTouchUp(const float* /*position*/) {}
    virtual void onTouchMove(const float* /*position*/) {}
    virtual void onHoverEnter(const float* /*position*/) {}
    virtual void onHoverExit(const float* /*position*/) {}
    virtual void onHoverMove(const float* /*position*/) {}
    virtual void onAltTouchDown(const float* /*position*/) {}
    virtual void onAltTouchUp(const float* /*position*/) {}
    virtual void onAltTouchMove(const float* /*position*/) {}
    virtual void hostOp16() {}
    virtual void hostOp17() {}
    virtual void hostOp18() {}
    virtual void hostOp19() {}
    virtual void onContextChanged() {}

    TextureTable* mTextures = nullptr;
    std::map<std::string, int> mNameMap;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mHostWords0[4] = {};
    float mAspect = 0.0f;
    int32_t mHostWords1[14] = {};
    bool mHostFlags[4] = {};
    int32_t mHostWords2[2] = {};
    AnimationManager* mAnimationManager;
    zo::ModelObject mModel;
    SharedTexture* mDefaultTexture = nullptr;
    SharedTexture* mBackgroundTexture = nullptr;
    std::vector<std::string> mTextureNames;
    EGLContext mContext = EGL_NO_CONTEXT;
    std::vector<void*> mRenderers;
    std::vector<SharedTexture*> mTextureList;
    std::vector<void*> mShaders;
    std::vector<HostRecord> mRecordList;

protected:
    SceneBase();
    // Not virtual: the host destroys scenes through the derived class's
    // destructor slot, and nothing deletes through this base.
    ~SceneBase();

private:
    SceneBase(const SceneBase&) = delete;
    SceneBase& operator=(const SceneBase&) = delete;
};
