// The scene object itself: where its fields sit, what construction binds
// and lists, and what destruction releases, in which order.

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "hostkit/HostScene.h"
#include "kivcommon/MemoryTexture.h"
#include "kivcommon/TextureRegistry.h"
#include "platform/LogCapture.h"
#include "scene/AnimationManager.h"
#include "scene/WaterColorScene.h"
#include "support/HeadlessGL.h"
#include "support/RecordingComponent.h"
#include "support/ScenePictures.h"
#include "testkit/SceneLayoutCheck.h"

namespace {

// The host reads these fields in place, so a changed type could shift the ones behind it or alter
// how their bytes are read. Checking here turns that into a build error.
static_assert(std::is_same<decltype(SceneBase::mNameMap), std::map<std::string, int>>::value, "");
static_assert(std::is_same<decltype(SceneBase::mContext), EGLContext>::value, "");
static_assert(std::is_same<decltype(SceneBase::mModel), zo::ModelObject>::value, "");
static_assert(std::is_same<decltype(SceneBase::mAspect), float>::value, "");
static_assert(std::is_same<decltype(SceneBase::mWidth), int32_t>::value, "");
// Deleting a scene through a SceneBase pointer is therefore not allowed; it has to go through
// WaterColorScene, whose destructor is virtual.
static_assert(!std::has_virtual_destructor<SceneBase>::value, "");
static_assert(std::has_virtual_destructor<WaterColorScene>::value, "");
static_assert(std::is_base_of<zo::IAnimationManager, AnimationManager>::value, "");

// A picture that reports its own destruction.
class TrackedTexture : public MemoryTexture {
public:
    // The 16 bytes are 2 x 2 pixels of 4 bytes.
    explicit TrackedTexture(std::function<void()> onDelete)
        : MemoryTexture(2, 2, std::vector<uint8_t>(16, 200)), mOnDelete(std::move(onDelete)) {}
    // The callback runs in the middle of destruction, so it can record what else is still alive at
    // that moment.
    ~TrackedTexture() override { mOnDelete(); }

private:
    std::function<void()> mOnDelete;
};

// Never active and without any work of its own; only the call to stop is passed on to the test.
class RecordingAnimation : public zo::Animation {
public:
    explicit RecordingAnimation(std::function<void()> onStop) : mOnStop(std::move(onStop)) {}
    void start() override {}
    bool advance(float) override { return true; }
    bool isActive() override { return false; }
    void stop() override { mOnStop(); }

private:
    std::function<void()> mOnStop;
};

// Leaves the engine's shared state as it found it.
class SceneTest : public testsupport::GLTest {
protected:
    // The global manager may still point at animations local to the test body, which are gone by
    // now. Clearing the list drops the pointers without touching the objects. The table entry goes
    // while gl can still name its context.
    void TearDown() override {
        gAnimationManager.mAnimations.clear();
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    TextureTable& table() { return gTextureMap[gl->context()]; }
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
TEST_F(SceneTest, HostWritesAtItsOffsetsReachTheScene) {
    WaterColorScene scene;
    // The offsets count from the SceneBase part, so the pointer is converted to that base before
    // it is treated as bytes.
    char* bytes = reinterpret_cast<char*>(static_cast<SceneBase*>(&scene));
    const int32_t width = 1080, height = 1920;
    const float aspect = 0.5625f;
    // Writes the way the host does, by position, and reads back by member name below; the two
    // agree only if both layouts match.
    std::memcpy(bytes + offsetof(hostkit::SceneFields, width), &width, sizeof width);
    std::memcpy(bytes + offsetof(hostkit::SceneFields, height), &height, sizeof height);
    std::memcpy(bytes + offsetof(hostkit::SceneFields, aspect), &aspect, sizeof aspect);
    EXPECT_EQ(scene.mWidth, 1080);
    EXPECT_EQ(scene.mHeight, 1920);
    EXPECT_EQ(scene.mAspect, 0.5625f);

    // The same check in the other direction: the scene wrote this field and the host's offset
    // reads it.
    void* context = nullptr;
    std::memcpy(&context, bytes + offsetof(hostkit::SceneFields, context), sizeof context);
    EXPECT_EQ(context, gl->context());
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

TEST_F(SceneTest, ConstructionClearsEveryField) {
    // Built over garbage, so that a field left uninitialised shows.
    alignas(WaterColorScene) unsigned char storage[sizeof(WaterColorScene)];
    // Zeroed memory would hide a forgotten initialiser, because the field would read as 0 by luck.
    std::memset(storage, 0xAB, sizeof storage);
    // No parentheses after the type: with them the language may zero the object first, and that
    // would wipe out the garbage.
    WaterColorScene* scene = new (storage) WaterColorScene;

    EXPECT_TRUE(scene->mNameMap.empty());
    EXPECT_EQ(scene->mWidth, 0);
    EXPECT_EQ(scene->mHeight, 0);
    EXPECT_EQ(scene->mAspect, 0.0f);
    for (int32_t w : scene->mHostWords0) EXPECT_EQ(w, 0);
    for (int32_t w : scene->mHostWords1) EXPECT_EQ(w, 0);
    for (bool f : scene->mHostFlags) EXPECT_FALSE(f);
    for (int32_t w : scene->mHostWords2) EXPECT_EQ(w, 0);
    // The one pointer here that must not be null after construction, along with the texture table.
    EXPECT_EQ(scene->mAnimationManager, &gAnimationManager);
    EXPECT_TRUE(scene->mModel.mVertices.empty());
    EXPECT_TRUE(scene->mModel.mIndices.empty());
    EXPECT_EQ(scene->mDefaultTexture, nullptr);
    EXPECT_EQ(scene->mBackgroundTexture, nullptr);
    EXPECT_TRUE(scene->mRenderers.empty());
    EXPECT_TRUE(scene->mShaders.empty());
    EXPECT_TRUE(scene->mRecordList.empty());
    EXPECT_EQ(scene->mComponent, nullptr);
    // An object placed in a local buffer is not destroyed by itself, and delete would try to free
    // stack memory.
    scene->~WaterColorScene();
}

TEST_F(SceneTest, BindsToTheCurrentContextsTableInsertingItOnce) {
    // The test has to start without an entry, so it must not call table() up to this point: that
    // call would insert one.
    ASSERT_EQ(gTextureMap.count(gl->context()), 0u);
    const size_t contexts = gTextureMap.size();

    WaterColorScene first;
    EXPECT_EQ(first.mContext, gl->context());
    ASSERT_EQ(gTextureMap.size(), contexts + 1);
    EXPECT_EQ(first.mTextures, &gTextureMap.at(gl->context()));
    EXPECT_TRUE(first.mTextures->empty());

    WaterColorScene second;
    // The second scene finds the entry made by the first, so the count does not rise again.
    EXPECT_EQ(gTextureMap.size(), contexts + 1);
    EXPECT_EQ(second.mTextures, first.mTextures);

    // The binding is a live view: pictures added later are seen.
    MemoryTexture picture(1, 1, {});
    table()["bg"] = &picture;
    // The lookup happens at the time of the call, not at construction, when "bg" was not yet in
    // the table.
    EXPECT_EQ(first.getBackgroundTexture(), &picture);
}

TEST(SceneWithoutContext, BindsToTheNullContextsTable) {
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    // Remembered so that an entry made by an earlier test is left in place at the end.
    const bool existed = gTextureMap.count(EGL_NO_CONTEXT) != 0;
    {
        // The inner block destroys the scene before the table it points to can be erased.
        WaterColorScene scene;
        EXPECT_EQ(scene.mContext, EGL_NO_CONTEXT);
        ASSERT_EQ(gTextureMap.count(EGL_NO_CONTEXT), 1u);
        EXPECT_EQ(scene.mTextures, &gTextureMap.at(EGL_NO_CONTEXT));
    }
    if (!existed) gTextureMap.erase(EGL_NO_CONTEXT);
    Lumora::LMTextureManager::ReleaseInstance();
}

TEST_F(SceneTest, ListsEachDistinctTextureOnceInNameOrder) {
    MemoryTexture a(1, 1, {}), b(1, 1, {});
    // Walked in name order, "Z" gives b, "alpha" gives a, "bg" repeats b, "m1" gives null, "m2"
    // repeats null and "zeta" repeats a. That leaves b, a, null: null counts as one distinct value
    // and is not skipped.
    table() = {{"bg", &b},      {"alpha", &a},   {"zeta", &a},
               {"m1", nullptr}, {"m2", nullptr}, {"Z", &b}};
    WaterColorScene scene;
    // Name order: "Z" < "alpha" < "bg" < "m1" < "m2" < "zeta".
    EXPECT_EQ(scene.mTextureList, (std::vector<SharedTexture*>{&b, &a, nullptr}));
    table().clear();
}

TEST_F(SceneTest, NamesTheFivePicturesItNeedsBesidesTheBackground) {
    WaterColorScene scene;
    EXPECT_EQ(scene.mTextureNames,
              (std::vector<std::string>{"waterbrush_tube", "watercolor_mask1", "watercolor_mask2",
                                        "watercolor_mask3", "watercolor_noise"}));
}

TEST_F(SceneTest, SeedsTheRandomGeneratorWithTheTime) {
    // A known starting seed: if construction did not seed again, the three numbers would follow
    // 12345 and match no second tried below.
    srand(12345);
    const time_t before = time(nullptr);
    WaterColorScene scene;
    const time_t after = time(nullptr);
    // A braced list is evaluated from left to right, so the three draws are stored in the order
    // they were made.
    const int drawn[3] = {rand(), rand(), rand()};
    bool matched = false;
    // The clock may tick during construction. If it read 100 before and 101 after, both seeds are
    // tried and either one may match.
    for (time_t t = before; t <= after && !matched; ++t) {
        srand(static_cast<unsigned>(t));
        const int expected[3] = {rand(), rand(), rand()};
        matched = std::memcmp(drawn, expected, sizeof drawn) == 0;
    }
    EXPECT_TRUE(matched);
}

TEST_F(SceneTest, DestructionReleasesRegistryThenComponentThenFallbackThenAnimations) {
    std::vector<std::string> events;
    platform::LogCapture log;
    auto* scene = new WaterColorScene;
    // Makes sure a registry exists, so that there is something to release.
    Lumora::LMTextureManager::getInstancePtr()->setTextureId("earlier", 7, 1, 1);
    // The text depends on whether a registry is still present when the texture dies. The plain
    // form expected below proves it was gone by then.
    scene->mDefaultTexture = new TrackedTexture([&] {
        events.push_back(Lumora::currentTextureRegistry() ? "fallback deleted, registry alive"
                                                          : "fallback deleted");
    });
    RecordingAnimation first([&] { events.push_back("first stopped"); });
    RecordingAnimation second([&] { events.push_back("second stopped"); });
    gAnimationManager.mAnimations = {&first, &second};
    // Handed over to the scene, which deletes it; the component writes into the same event list,
    // so all entries share one order.
    scene->mComponent = new testsupport::RecordingComponent(events);

    delete scene;

    EXPECT_EQ(events, (std::vector<std::string>{"component deleted", "fallback deleted",
                                                "first stopped", "second stopped"}));
    EXPECT_EQ(Lumora::currentTextureRegistry(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneTest, DestructionReportsEachLeakedRegistryOnce) {
    struct Case {
        bool renderers, shaders;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {"E/kiv.zo: WARNING: Renderer leaked!!!!!!!"}},
        {false, true, {"E/kiv.zo: WARNING: Shader leaked!!!!!!!"}},
        {true,
         true,
         {"E/kiv.zo: WARNING: Renderer leaked!!!!!!!", "E/kiv.zo: WARNING: Shader leaked!!!!!!!"}},
    };
    int handle = 0;
    for (const Case& c : cases) {
        auto* scene = new WaterColorScene;
        // Two entries but a single expected line: the warning is given once for the list, not once
        // for each handle.
        if (c.renderers) scene->mRenderers = {&handle, &handle};
        if (c.shaders) scene->mShaders = {&handle};
        // Created after the scene, so that only lines from the deletion are compared.
        platform::LogCapture log;
        delete scene;
        EXPECT_EQ(log.lines(), c.lines) << "renderers " << c.renderers << ", shaders " << c.shaders;
    }
}

TEST_F(SceneTest, DestructionDeletesTheComponentAndItsGLObjects) {
    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    for (const char* name : testsupport::kScenePictures) {
        pictures.push_back(
            std::make_unique<MemoryTexture>(16, 16, std::vector<uint8_t>(16 * 16 * 4, 128)));
        table()[name] = pictures.back().get();
    }
    // The pictures' own textures belong to the host: make them first so the
    // census only sees what the scene makes.
    for (auto& p : pictures) p->prepare();
    const testsupport::GLObjectCount baseline = testsupport::countGLObjects();

    auto* scene = new WaterColorScene;
    scene->mWidth = 64;
    scene->mHeight = 64;
    scene->onInit();
    ASSERT_NE(scene->mComponent, nullptr);
    // Two frames are needed: the first draws the background, and only the second creates the GL
    // objects this test counts.
    scene->onDrawFrame();
    scene->onDrawFrame();  // GL set-up
    ASSERT_TRUE(scene->mComponent->isGLReady());
    // Without new framebuffers the comparison after the deletion would pass even if the scene
    // released nothing.
    ASSERT_GT(testsupport::countGLObjects().framebuffers, baseline.framebuffers);

    delete scene;
    EXPECT_EQ(testsupport::countGLObjects(), baseline);
    // The entries point at pictures that end with this test body, so they are removed first.
    table().clear();
}

}  // namespace
