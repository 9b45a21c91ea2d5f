#pragma once

// The host's view of a scene that a plug-in's createScene returns. The host
// never sees the plug-in's classes: like any engine host it knows the scene
// only by the order of its virtual operations and by the layout of the
// fields it writes and reads.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/IAnimationManager.h"
#include "engine/ModelObject.h"
#include "engine/SharedTexture.h"

namespace host {

// The scene's table of virtual operations, slot by slot. Under the Itanium
// C++ ABI an operation takes the object as its first argument, and a
// virtual destructor fills two slots: the complete destructor, then the
// deleting one.
struct SceneSlots {
    void (*onReset)(void* scene);                                 // 0
    void (*hostOp1)(void* scene);                                 // 1
    void (*onFadeOut)(void* scene);                               // 2
    void (*refreshBackground)(void* scene);                       // 3
    void (*onInit)(void* scene);                                  // 4
    void (*onReinit)(void* scene);                                // 5
    bool (*onDrawFrame)(void* scene);                             // 6
    void (*onTouchDown)(void* scene, const float* position);      // 7
    void (*onTouchUp)(void* scene, const float* position);        // 8
    void (*onTouchMove)(void* scene, const float* position);      // 9
    void (*onHoverEnter)(void* scene, const float* position);     // 10
    void (*onHoverExit)(void* scene, const float* position);      // 11
    void (*onHoverMove)(void* scene, const float* position);      // 12
    void (*onAltTouchDown)(void* scene, const float* position);   // 13
    void (*onAltTouchUp)(void* scene, const float* position);     // 14
    void (*onAltTouchMove)(void* scene, const float* position);   // 15
    void (*hostOp16)(void* scene);                                // 16
    void (*hostOp17)(void* scene);                                // 17
    void (*hostOp18)(void* scene);                                // 18
    void (*hostOp19)(void* scene);                                // 19
    void (*onContextChanged)(void* scene);                        // 20
    void (*destroyComplete)(void* scene);                         // 21
    void (*destroyDeleting)(void* scene);                         // 22
    void (*setOrthoProjection)(void* scene);                      // 23
    void (*setPerspectiveProjection)(void* scene);                // 24
};

// Room for a library object that the host never builds or touches itself,
// of the size and alignment the object has.
template <typename T>
struct alignas(T) Opaque {
    unsigned char bytes[sizeof(T)];
    const T& get() const { return *reinterpret_cast<const T*>(bytes); }
};

// The scene object's fields, in declaration order, after its table
// pointer. The host writes the size fields (and may write mDefaultTexture)
// and reads mTextureNames and mAnimationManager; it touches nothing else.
struct SceneFields {
    const SceneSlots* slots;
    TextureTable* mTextures;
    Opaque<std::map<std::string, int>> mNameMap;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mHostWords0[4];
    float mAspect;
    int32_t mHostWords1[14];
    bool mHostFlags[4];
    int32_t mHostWords2[2];
    zo::IAnimationManager* mAnimationManager;
    Opaque<zo::ModelObject> mModel;
    SharedTexture* mDefaultTexture;
    SharedTexture* mBackgroundTexture;
    Opaque<std::vector<std::string>> mTextureNames;
    void* mContext;
    Opaque<std::vector<void*>> mRenderers;
    Opaque<std::vector<SharedTexture*>> mTextureList;
    Opaque<std::vector<void*>> mShaders;
    Opaque<std::vector<uint32_t>> mRecordList;
};

#if defined(__x86_64__) || defined(__aarch64__)
static_assert(offsetof(SceneFields, mWidth) == 64, "mWidth follows the name map");
static_assert(offsetof(SceneFields, mAspect) == 88, "four host words before mAspect");
static_assert(offsetof(SceneFields, mAnimationManager) == 160, "host words and flags");
static_assert(offsetof(SceneFields, mDefaultTexture) == 216, "the model is two arrays");
static_assert(offsetof(SceneFields, mTextureNames) == 232, "texture names after the two textures");
static_assert(offsetof(SceneFields, mContext) == 256, "context after the names");
static_assert(offsetof(SceneFields, mRecordList) == 336, "three lists before the host records");
static_assert(sizeof(SceneFields) == 360, "the scene's own fields follow");
#endif

// A scene made by createScene, driven by slot. Copies refer to the same
// scene; the owner destroys it once with destroy().
class HostScene {
public:
    HostScene() = default;
    explicit HostScene(void* scene) : mScene(scene) {}

    bool valid() const { return mScene != nullptr; }
    void* address() const { return mScene; }

    void setSize(int width, int height) {
        fields().mWidth = width;
        fields().mHeight = height;
        fields().mAspect = float(width) / float(height);
    }
    int width() const { return fields().mWidth; }
    int height() const { return fields().mHeight; }
    const std::vector<std::string>& textureNames() const { return fields().mTextureNames.get(); }
    zo::IAnimationManager* animationManager() const { return fields().mAnimationManager; }
    TextureTable* textures() const { return fields().mTextures; }

    void onReset() { slots().onReset(mScene); }
    void onFadeOut() { slots().onFadeOut(mScene); }
    void refreshBackground() { slots().refreshBackground(mScene); }
    void onInit() { slots().onInit(mScene); }
    void onReinit() { slots().onReinit(mScene); }
    bool onDrawFrame() { return slots().onDrawFrame(mScene); }
    void onTouchDown(const float* p) { slots().onTouchDown(mScene, p); }
    void onTouchUp(const float* p) { slots().onTouchUp(mScene, p); }
    void onTouchMove(const float* p) { slots().onTouchMove(mScene, p); }
    void onHoverEnter(const float* p) { slots().onHoverEnter(mScene, p); }
    void onHoverExit(const float* p) { slots().onHoverExit(mScene, p); }
    void onHoverMove(const float* p) { slots().onHoverMove(mScene, p); }
    void onAltTouchDown(const float* p) { slots().onAltTouchDown(mScene, p); }
    void onAltTouchUp(const float* p) { slots().onAltTouchUp(mScene, p); }
    void onAltTouchMove(const float* p) { slots().onAltTouchMove(mScene, p); }
    void onContextChanged() { slots().onContextChanged(mScene); }
    void setOrthoProjection() { slots().setOrthoProjection(mScene); }
    void setPerspectiveProjection() { slots().setPerspectiveProjection(mScene); }

    // Through the deleting destructor: the scene was made with the plug-in's
    // new, so it is freed by the plug-in's delete.
    void destroy() {
        if (mScene) slots().destroyDeleting(mScene);
        mScene = nullptr;
    }

private:
    SceneFields& fields() const { return *static_cast<SceneFields*>(mScene); }
    const SceneSlots& slots() const { return *fields().slots; }

    void* mScene = nullptr;
};

}  // namespace host
