#pragma once

// The scene object that a plug-in's createScene returns, as a host sees it:
// a table of operations called by position and a block of fields at fixed
// offsets. Like any engine host it is declared without the plug-in's
// classes, so the host program, the tests and the benchmarks drive the
// plug-in the way the engine's host does and notice when its classes drift.
// It is installed with the engine's headers for hosts that embed the
// plug-in.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/IAnimationManager.h"
#include "engine/LMISceneComponent.h"
#include "engine/ModelObject.h"
#include "engine/SharedTexture.h"

namespace hostkit {

// Positions in the scene's table of operations. Under the Itanium C++ ABI
// an operation takes the object as its first argument, and a virtual
// destructor fills two slots: the complete destructor, then the deleting one.
enum Slot : int {
    kOnReset = 0,
    kHostOp1 = 1,
    kOnFadeOut = 2,
    kRefreshBackground = 3,
    kOnInit = 4,
    kOnReinit = 5,
    kOnDrawFrame = 6,
    kOnTouchDown = 7,
    kOnTouchUp = 8,
    kOnTouchMove = 9,
    kOnHoverEnter = 10,
    kOnHoverExit = 11,
    kOnHoverMove = 12,
    kOnAltTouchDown = 13,
    kOnAltTouchUp = 14,
    kOnAltTouchMove = 15,
    kHostOp16 = 16,
    kHostOp17 = 17,
    kHostOp18 = 18,
    kHostOp19 = 19,
    kOnContextChanged = 20,
    kDestructor = 21,          // complete-object destructor
    kDeletingDestructor = 22,  // destroys and frees
    kSetOrthoProjection = 23,
    kSetPerspectiveProjection = 24,
    kSlotCount = 25,
};

struct HostRecord {
    int32_t words[9];
};

// The scene's memory, beginning with the pointer to its table. The host
// writes the size fields (and may write defaultTexture) and reads
// textureNames and animationManager; the other fields are the scene's and
// are declared only to hold those at their offsets.
struct SceneFields {
    const void* const* table;
    TextureTable* textures;
    std::map<std::string, int> nameMap;
    int32_t width;
    int32_t height;
    int32_t hostWords0[4];
    float aspect;
    int32_t hostWords1[14];
    bool hostFlags[4];
    int32_t hostWords2[2];
    zo::IAnimationManager* animationManager;
    zo::ModelObject model;
    SharedTexture* defaultTexture;
    SharedTexture* backgroundTexture;
    std::vector<std::string> textureNames;
    void* context;
    std::vector<void*> renderers;
    std::vector<SharedTexture*> textureList;
    std::vector<void*> shaders;
    std::vector<HostRecord> recordList;
};

// What the painting scene adds to its base's fields: the engine scene
// component it paints with, made anew by every initialisation and null
// before the first. The host reaches the component's parameters through the
// engine's component interface, as the engine itself would.
struct PaintingSceneFields {
    SceneFields base;
    Lumora::LMISceneComponent* component;
};

// The animation manager behind animationManager: its table, then the list
// that the host fills.
struct AnimationManagerFields {
    const void* const* table;
    std::vector<zo::Animation*> animations;
};

// The offsets of the fields, one block per data model the tree is built
// for. They are the scene's layout as the engine's host knows it: if one of
// them fails, the plug-in's classes have drifted, not this view.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
#if defined(__LP64__)
static_assert(offsetof(SceneFields, textures) == 8, "");
static_assert(offsetof(SceneFields, nameMap) == 16, "");
static_assert(offsetof(SceneFields, width) == 64, "");
static_assert(offsetof(SceneFields, height) == 68, "");
static_assert(offsetof(SceneFields, hostWords0) == 72, "");
static_assert(offsetof(SceneFields, aspect) == 88, "");
static_assert(offsetof(SceneFields, hostWords1) == 92, "");
static_assert(offsetof(SceneFields, hostFlags) == 148, "");
static_assert(offsetof(SceneFields, hostWords2) == 152, "");
static_assert(offsetof(SceneFields, animationManager) == 160, "");
static_assert(offsetof(SceneFields, model) == 168, "");
static_assert(offsetof(SceneFields, defaultTexture) == 216, "");
static_assert(offsetof(SceneFields, backgroundTexture) == 224, "");
static_assert(offsetof(SceneFields, textureNames) == 232, "");
static_assert(offsetof(SceneFields, context) == 256, "");
static_assert(offsetof(SceneFields, renderers) == 264, "");
static_assert(offsetof(SceneFields, textureList) == 288, "");
static_assert(offsetof(SceneFields, shaders) == 312, "");
static_assert(offsetof(SceneFields, recordList) == 336, "");
static_assert(sizeof(SceneFields) == 360, "");
static_assert(offsetof(PaintingSceneFields, component) == 360, "");
#elif defined(__wasm32__)
// The same fields with 32-bit pointers and sizes: the web page's module.
static_assert(offsetof(SceneFields, textures) == 4, "");
static_assert(offsetof(SceneFields, nameMap) == 8, "");
static_assert(offsetof(SceneFields, width) == 20, "");
static_assert(offsetof(SceneFields, height) == 24, "");
static_assert(offsetof(SceneFields, hostWords0) == 28, "");
static_assert(offsetof(SceneFields, aspect) == 44, "");
static_assert(offsetof(SceneFields, hostWords1) == 48, "");
static_assert(offsetof(SceneFields, hostFlags) == 104, "");
static_assert(offsetof(SceneFields, hostWords2) == 108, "");
static_assert(offsetof(SceneFields, animationManager) == 116, "");
static_assert(offsetof(SceneFields, model) == 120, "");
static_assert(offsetof(SceneFields, defaultTexture) == 144, "");
static_assert(offsetof(SceneFields, backgroundTexture) == 148, "");
static_assert(offsetof(SceneFields, textureNames) == 152, "");
static_assert(offsetof(SceneFields, context) == 164, "");
static_assert(offsetof(SceneFields, renderers) == 168, "");
static_assert(offsetof(SceneFields, textureList) == 180, "");
static_assert(offsetof(SceneFields, shaders) == 192, "");
static_assert(offsetof(SceneFields, recordList) == 204, "");
static_assert(sizeof(SceneFields) == 216, "");
static_assert(offsetof(PaintingSceneFields, component) == 216, "");
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A scene handed out by createScene, driven by position only. Copies refer
// to the same scene; the owner destroys it once with destroy().
class HostScene {
public:
    HostScene() = default;
    explicit HostScene(void* object) : mObject(object) {}

    bool valid() const { return mObject != nullptr; }
    void* object() const { return mObject; }
    SceneFields& fields() const { return *static_cast<SceneFields*>(mObject); }
    Lumora::LMISceneComponent* component() const {
        return static_cast<PaintingSceneFields*>(mObject)->component;
    }

    // The size fields, as a host writes them before onInit or onReinit.
    void setSize(int width, int height) const {
        fields().width = width;
        fields().height = height;
        fields().aspect = static_cast<float>(width) / static_cast<float>(height);
    }

    // Operations take the object as their first argument.
    void call(Slot slot) const { entry<void (*)(void*)>(slot)(mObject); }
    bool callBool(Slot slot) const { return entry<bool (*)(void*)>(slot)(mObject); }
    void callTouch(Slot slot, float x, float y) const {
        const float position[2] = {x, y};
        entry<void (*)(void*, const float*)>(slot)(mObject, position);
    }
    void callTouch(Slot slot, const float* position) const {
        entry<void (*)(void*, const float*)>(slot)(mObject, position);
    }
    bool drawFrame() const { return callBool(kOnDrawFrame); }
    // Destroys the scene through its deleting destructor: it was made with
    // the plug-in's new, so it is freed by the plug-in's delete.
    void destroy() {
        if (!mObject) return;
        call(kDeletingDestructor);
        mObject = nullptr;
    }

private:
    template <typename Fn>
    Fn entry(Slot slot) const {
        // The table is an array of code pointers; read one as the type the
        // host declares for that position.
        const Fn* table = *static_cast<const Fn* const*>(mObject);
        return table[slot];
    }

    void* mObject = nullptr;
};

// The animation manager of a scene, driven by position as well: anyActive,
// stopAll, update.
class HostAnimationManager {
public:
    explicit HostAnimationManager(zo::IAnimationManager* manager) : mManager(manager) {}
    AnimationManagerFields& fields() const { return *reinterpret_cast<AnimationManagerFields*>(mManager); }
    bool anyActive() const { return entry<bool (*)(void*)>(0)(mManager); }
    void stopAll() const { entry<void (*)(void*)>(1)(mManager); }
    void update() const { entry<void (*)(void*)>(2)(mManager); }

private:
    template <typename Fn>
    Fn entry(int slot) const {
        const Fn* table = *reinterpret_cast<const Fn* const*>(mManager);
        return table[slot];
    }
    zo::IAnimationManager* mManager;
};

}  // namespace hostkit
