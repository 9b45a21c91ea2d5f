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

// The offsets of the fields as the engine's host knows them. They follow
// from the data model and from the C++ library's map, string and vector, so
// each line gives them for every kind of build, in the order of pinned()'s
// arguments: LP64 with libstdc++ (x86-64 and arm64 Linux), ILP32 with
// libstdc++ (armhf Linux), LP64 with libc++ (arm64-v8a Android) and ILP32
// with libc++ (armeabi-v7a Android, the WebAssembly page). If one fails,
// the plug-in's classes have drifted, not this view; a build of another
// kind stops here until its offsets are measured and added.
//
// The libc++ columns were measured, not worked out by hand: each offsetof
// and sizeof below was put into an extern "C" constant of a file that
// includes this header, compiled with Debian's libc++ 14 headers
// (clang++ -nostdinc++ -isystem /usr/lib/llvm-14/include/c++/v1 -S) for
// --target=aarch64-linux-android21 and armv7a-linux-androideabi21, and the
// values read from the assembly. Only the sizes and alignments of libc++'s
// map, string and vector enter, which its stable ABI fixes; the NDK's copy
// of libc++ is taken to keep them (no NDK was at hand to compare).
// scripts/android-check.sh compiles this header for both targets with both
// C++ libraries, and so holds every column.
#if defined(__GLIBCXX__) && __SIZEOF_POINTER__ == 8 && __SIZEOF_LONG__ == 8
constexpr int kLayoutColumn = 0;
#elif defined(__GLIBCXX__) && __SIZEOF_POINTER__ == 4 && __SIZEOF_LONG__ == 4
constexpr int kLayoutColumn = 1;
#elif defined(_LIBCPP_VERSION) && __SIZEOF_POINTER__ == 8 && __SIZEOF_LONG__ == 8
constexpr int kLayoutColumn = 2;
#elif defined(_LIBCPP_VERSION) && __SIZEOF_POINTER__ == 4 && __SIZEOF_LONG__ == 4
constexpr int kLayoutColumn = 3;
#else
#error "no pinned scene layout for this data model and C++ library"
#endif

constexpr std::size_t pinned(std::size_t lp64, std::size_t ilp32, std::size_t lp64Libcxx,
                             std::size_t ilp32Libcxx) {
    return kLayoutColumn == 0   ? lp64
           : kLayoutColumn == 1 ? ilp32
           : kLayoutColumn == 2 ? lp64Libcxx
                                : ilp32Libcxx;
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(SceneFields, textures) == pinned(8, 4, 8, 4), "");
static_assert(offsetof(SceneFields, nameMap) == pinned(16, 8, 16, 8), "");
static_assert(offsetof(SceneFields, width) == pinned(64, 32, 40, 20), "");
static_assert(offsetof(SceneFields, height) == pinned(68, 36, 44, 24), "");
static_assert(offsetof(SceneFields, hostWords0) == pinned(72, 40, 48, 28), "");
static_assert(offsetof(SceneFields, aspect) == pinned(88, 56, 64, 44), "");
static_assert(offsetof(SceneFields, hostWords1) == pinned(92, 60, 68, 48), "");
static_assert(offsetof(SceneFields, hostFlags) == pinned(148, 116, 124, 104), "");
static_assert(offsetof(SceneFields, hostWords2) == pinned(152, 120, 128, 108), "");
static_assert(offsetof(SceneFields, animationManager) == pinned(160, 128, 136, 116), "");
static_assert(offsetof(SceneFields, model) == pinned(168, 132, 144, 120), "");
static_assert(offsetof(SceneFields, defaultTexture) == pinned(216, 156, 192, 144), "");
static_assert(offsetof(SceneFields, backgroundTexture) == pinned(224, 160, 200, 148), "");
static_assert(offsetof(SceneFields, textureNames) == pinned(232, 164, 208, 152), "");
static_assert(offsetof(SceneFields, context) == pinned(256, 176, 232, 164), "");
static_assert(offsetof(SceneFields, renderers) == pinned(264, 180, 240, 168), "");
static_assert(offsetof(SceneFields, textureList) == pinned(288, 192, 264, 180), "");
static_assert(offsetof(SceneFields, shaders) == pinned(312, 204, 288, 192), "");
static_assert(offsetof(SceneFields, recordList) == pinned(336, 216, 312, 204), "");
static_assert(sizeof(SceneFields) == pinned(360, 228, 336, 216), "");
static_assert(offsetof(PaintingSceneFields, component) == pinned(360, 228, 336, 216), "");
static_assert(offsetof(AnimationManagerFields, animations) == pinned(8, 4, 8, 4), "");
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
    AnimationManagerFields& fields() const {
        return *reinterpret_cast<AnimationManagerFields*>(mManager);
    }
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
