// What the scene passes on from the host: touches as pixels with their
// action codes, frames and their answers, reset, fade-out, context changes
// and the two projections.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/Drawable.h"
#include "engine/LMTextureManager.h"
#include "kivcommon/MemoryTexture.h"
#include "kivcommon/TextureRegistry.h"
#include "platform/LogCapture.h"
#include "scene/WaterColorScene.h"
#include "support/HeadlessGL.h"
#include "support/RecordingComponent.h"
#include "support/ScenePictures.h"

// Reaches the component's private state; a friend of the component.
struct ComponentProbe {
    // Held by reference, so a probe shows later changes without being made again. It must not be
    // used once the component has been deleted or replaced.
    WaterColorComponent& c;
    const Vec2f& lastPoint() const { return c.mLastPoint; }
    const Vec2f& downPoint() const { return c.mDownPoint; }
    bool touching() const { return c.mIsTouching; }
    bool hovering() const { return c.mHovering; }
    bool fadingOut() const { return c.mFadingOut; }
    bool resetRequested() const { return c.mResetRequested; }
    const std::vector<Drop>& drops() const { return c.mDrops; }
    const RenderTarget& radialTarget() const { return c.mRadialTarget; }
};

namespace {

uint32_t bits(float value) {
    uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Takes a pointer to sixteen floats. Returning a vector lets one EXPECT_EQ compare a whole matrix
// and print all its elements on failure.
std::vector<uint32_t> matrixBits(const float* m) {
    std::vector<uint32_t> out;
    for (int i = 0; i < 16; ++i) out.push_back(bits(m[i]));
    return out;
}

TEST(TouchPixel, TruncatesTowardZeroAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t extent;
        float fraction;
        int32_t pixel;
    };
    const Case cases[] = {
        {1080, 0.5f, 540},
        {1920, 0.25f, 480},
        {1080, 0.9999f, 1079},
        {1920, 0.9999f, 1919},
        {1080, -0.0001f, 0},  // toward zero, not down
        {1080, -0.5f, -540},  // outside the surface: passed on as is
        {1080, 2.0f, 2160},
        {16777217, 1.0f, 16777216},      // the extent is taken as a float first
        {1, 2147483520.0f, 2147483520},  // largest float below 2^31
        {1, -2147483648.0f, INT32_MIN},
        {1, 2147483648.0f, INT32_MAX},
        {1080, 1e10f, INT32_MAX},
        {1080, -1e10f, INT32_MIN},
        {1080, inf, INT32_MAX},
        {1080, -inf, INT32_MIN},
        {1080, nan, 0},
        {0, inf, 0},  // 0 x inf is NaN
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaterColorScene::touchPixel(c.extent, c.fraction), c.pixel)
            << c.extent << " x " << c.fraction;
    }
}

class SceneForwarding : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        for (const char* name : testsupport::kScenePictures) {
            // The 256 bytes are 8 x 8 pixels of four channels, all mid-grey.
            pictures.push_back(
                std::make_unique<MemoryTexture>(8, 8, std::vector<uint8_t>(256, 128)));
            // The map stores a bare pointer under the current context, while the fixture's vector
            // owns the picture. The entry has to be erased before the vector goes.
            gTextureMap[gl->context()][name] = pictures.back().get();
        }
        scene = new WaterColorScene;
    }
    void TearDown() override {
        // The scene goes first, while the GL context still exists; the base class's TearDown comes
        // last for that reason. A test that has already deleted the scene sets the pointer to
        // null, which makes this delete do nothing.
        delete scene;
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    // Initialised and past the GL set-up.
    ComponentProbe ready(int width, int height) {
        // The size is stored before onInit, in the order the host uses.
        scene->mWidth = width;
        scene->mHeight = height;
        scene->onInit();
        // Two frames are needed: the first draws only the background, the second does the GL
        // set-up.
        scene->onDrawFrame();
        scene->onDrawFrame();
        // The component exists only from onInit on, so the probe cannot be made earlier.
        return ComponentProbe{*scene->mComponent};
    }

    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    WaterColorScene* scene = nullptr;
};

// The steps run in order on one component, so a row also shows what earlier steps left behind.
// Hover exit at (0.1, 0.1), for instance, keeps the last point at (540, 480) from the hover enter
// before it, and touch up leaves the last point at (810, 1440) although its drop lands elsewhere.
TEST_F(SceneForwarding, TouchOperationsPassTheirActionWithThePositionInPixels) {
    ComponentProbe probe = ready(1080, 1920);
    ASSERT_TRUE(scene->mComponent->isGLReady());
    using Op = void (WaterColorScene::*)(const float*);
    struct Step {
        const char* name;
        Op op;
        float x, y;
        // What the component should show afterwards.
        bool touching, hovering;
        Vec2f lastPoint, downPoint;
        // A negative count means that the number of drops is not checked in this step.
        int drops;
        // Both coordinates zero means no check. The height minus the touch pixel gives y: touch up
        // at 0.9999 is pixel 1919, so the drop lies at 1920 - 1919 = 1.
        Vec2f lastDrop;  // drop coordinates: y upwards
    };
    const Step steps[] = {
        {"hover enter",
         &WaterColorScene::onHoverEnter,
         0.5f,
         0.25f,
         false,
         true,
         {540, 480},
         {0, 0},
         0,
         {0, 0}},
        {"hover exit",
         &WaterColorScene::onHoverExit,
         0.1f,
         0.1f,
         false,
         false,
         {540, 480},
         {0, 0},
         0,
         {0, 0}},
        {"alt touch down",
         &WaterColorScene::onAltTouchDown,
         0.25f,
         0.5f,
         true,
         false,
         {270, 960},
         {270, 960},
         1,
         {270, 960}},
        {"touch move",
         &WaterColorScene::onTouchMove,
         0.75f,
         0.5f,
         true,
         false,
         {810, 960},
         {270, 960},
         -1,
         {0, 0}},
        {"alt touch move",
         &WaterColorScene::onAltTouchMove,
         0.75f,
         0.75f,
         true,
         false,
         {810, 1440},
         {270, 960},
         -1,
         {0, 0}},
        {"touch up",
         &WaterColorScene::onTouchUp,
         0.9999f,
         0.9999f,
         false,
         false,
         {810, 1440},
         {270, 960},
         -1,
         {1079, 1}},
        {"touch down",
         &WaterColorScene::onTouchDown,
         -0.0001f,
         0.5f,
         true,
         false,
         {0, 960},
         {0, 960},
         -1,
         {0, 960}},
        {"alt touch up",
         &WaterColorScene::onAltTouchUp,
         0.1f,
         0.1f,
         false,
         false,
         {0, 960},
         {0, 960},
         -1,
         {108, 1728}},
        {"hover move",
         &WaterColorScene::onHoverMove,
         0.5f,
         0.5f,
         false,
         true,
         {540, 960},
         {0, 960},
         -1,
         {540, 960}},
    };
    // The count after the previous step, against which a step that names a drop must show growth.
    size_t drops = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const float position[2] = {s.x, s.y};
        (scene->*s.op)(position);
        EXPECT_EQ(probe.touching(), s.touching);
        EXPECT_EQ(probe.hovering(), s.hovering);
        EXPECT_EQ(probe.lastPoint().x, s.lastPoint.x);
        EXPECT_EQ(probe.lastPoint().y, s.lastPoint.y);
        EXPECT_EQ(probe.downPoint().x, s.downPoint.x);
        EXPECT_EQ(probe.downPoint().y, s.downPoint.y);
        if (s.drops >= 0) {
            EXPECT_EQ(probe.drops().size(), static_cast<size_t>(s.drops));
        }
        // One non-zero coordinate is enough, so the drop at (0, 960) from the touch left of the
        // surface is checked too.
        if (s.lastDrop.x != 0 || s.lastDrop.y != 0) {
            // Proves that the drop is new and not left from an earlier step. It also ends the test
            // before back() could be called on an empty list, which is undefined.
            ASSERT_GT(probe.drops().size(), drops);
            EXPECT_EQ(probe.drops().back().x, s.lastDrop.x);
            EXPECT_EQ(probe.drops().back().y, s.lastDrop.y);
        }
        drops = probe.drops().size();
    }
}

// A frame updates before it answers, so the frame that removes the last drop already says false:
// 70 frames answer true after the tap and the 71st does not.
TEST_F(SceneForwarding, FrameAnswersTrueUntilTheSetUpAndWhileDropsRemain) {
    scene->mWidth = 200;
    scene->mHeight = 120;
    scene->onInit();
    EXPECT_TRUE(scene->onDrawFrame());   // background only
    EXPECT_FALSE(scene->onDrawFrame());  // set-up done, nothing painted
    EXPECT_FALSE(scene->onDrawFrame());

    const float tap[2] = {0.5f, 0.5f};
    scene->onTouchDown(tap);
    // A lone drop is removed on its 71st update.
    for (int frame = 1; frame <= 70; ++frame)
        ASSERT_TRUE(scene->onDrawFrame()) << "frame " << frame;
    EXPECT_FALSE(scene->onDrawFrame());
}

TEST_F(SceneForwarding, FrameUpdatesThenDrawsThenAsksWhetherTheSceneIsEmpty) {
    scene->mWidth = 200;
    scene->mHeight = 120;
    scene->onInit();
    std::vector<std::string> events;
    // The scene owns its component, so the one onInit made is deleted by hand before the recording
    // one takes its place.
    delete scene->mComponent;
    scene->mComponent = new testsupport::RecordingComponent(events);
    // The scene's own onInit served the component just deleted, so the replacement gets its size
    // here.
    scene->mComponent->onInitScene(200, 120);
    const std::vector<std::string> frame = {"updateScene", "drawScene", "isSceneEmpty"};
    // Before the set-up the answer is true although the scene is empty;
    // then false; and true while a drop lasts.
    const float tap[2] = {0.5f, 0.5f};
    for (bool expected : {true, false, true}) {
        // In the first round the component is not set up yet, so no touch is sent and the answer
        // is true for that reason alone. In the third it is ready, and the touch leaves the drop
        // that keeps the answer true.
        if (expected && scene->mComponent->isGLReady()) scene->onTouchDown(tap);
        // Cleared after the touch, so that only what the frame itself calls is compared.
        events.clear();
        EXPECT_EQ(scene->onDrawFrame(), expected);
        EXPECT_EQ(events, frame);
    }
    // The component notes its destruction in the list, which goes with this
    // test.
    delete scene;
    // Keeps TearDown from deleting the scene a second time.
    scene = nullptr;
}

// The requests are flags that the next update acts on. After the fade-out and the reset the drop
// is still there; the frame that follows clears the drops and the fade together, and as it updates
// before it answers, it already says false.
TEST_F(SceneForwarding, ResetAndFadeOutOnlyRaiseTheComponentsRequests) {
    ComponentProbe probe = ready(200, 120);
    const float tap[2] = {0.5f, 0.5f};
    scene->onTouchDown(tap);
    scene->onFadeOut();
    EXPECT_TRUE(probe.fadingOut());
    EXPECT_FALSE(probe.resetRequested());
    EXPECT_EQ(probe.drops().size(), 1u);

    scene->onReset();
    EXPECT_TRUE(probe.resetRequested());
    EXPECT_EQ(probe.drops().size(), 1u);  // the reset waits for the next update

    EXPECT_FALSE(scene->onDrawFrame());
    EXPECT_FALSE(probe.fadingOut());
    EXPECT_TRUE(probe.drops().empty());
}

TEST_F(SceneForwarding, ContextChangeReachesTheComponentAndTheRegistry) {
    ComponentProbe probe = ready(200, 120);
    // The three assertions establish that there is something to lose; without them the zero and
    // the empty list below could pass for a scene that never made anything.
    ASSERT_NE(probe.radialTarget().framebuffer, 0u);
    ASSERT_NE(Lumora::resolveTexture("Tube", nullptr, nullptr), 0u);
    ASSERT_NE(Lumora::findTextureRegistration("Tube")->uploadIn(gl->context()), 0u);

    // The GL context itself stays the same here. Only the handling of the notice is tested: the
    // component forgets its framebuffer name and the registry its uploads.
    scene->onContextChanged();

    EXPECT_EQ(probe.radialTarget().framebuffer, 0u);
    EXPECT_TRUE(Lumora::findTextureRegistration("Tube")->uploads.empty());
}

// Until onInit the component pointer is null, so each operation has to check it before forwarding.
// A frame answers false, which lets the host stop drawing, and nothing may be logged on the way.
TEST_F(SceneForwarding, BeforeInitialisationEveryOperationIsHarmless) {
    scene->mWidth = 200;
    scene->mHeight = 120;
    platform::LogCapture log;
    const float p[2] = {0.5f, 0.5f};
    scene->onTouchDown(p);
    scene->onTouchUp(p);
    scene->onTouchMove(p);
    scene->onHoverEnter(p);
    scene->onHoverExit(p);
    scene->onHoverMove(p);
    scene->onAltTouchDown(p);
    scene->onAltTouchUp(p);
    scene->onAltTouchMove(p);
    scene->onReset();
    scene->onFadeOut();
    scene->refreshBackground();
    EXPECT_FALSE(scene->onDrawFrame());
    EXPECT_EQ(scene->mComponent, nullptr);
    EXPECT_TRUE(log.lines().empty());

    // The registry hears of a lost context even without a component.
    Lumora::LMTextureManager::getInstancePtr()->setTexture("Tube", pictures[0]->getPixels(), 8, 8);
    // No component has registered the picture in this test, so it was registered directly; a
    // non-zero name shows that it resolved before the context change.
    ASSERT_NE(Lumora::resolveTexture("Tube", nullptr, nullptr), 0u);
    scene->onContextChanged();
    EXPECT_TRUE(Lumora::findTextureRegistration("Tube")->uploads.empty());
}

// The engine's shared matrices, restored after each test.
class ProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(mProjection, zo::Drawable::mProjectionMatrix, sizeof mProjection);
        std::memcpy(mView, zo::Drawable::mViewMatrix, sizeof mView);
        // Garbage, so that an element left unwritten shows.
        for (float& v : zo::Drawable::mProjectionMatrix) v = 42.0f;
        // The view matrix is spoilt as well, because a projection call must also set it to the
        // identity.
        for (float& v : zo::Drawable::mViewMatrix) v = 42.0f;
    }
    void TearDown() override {
        std::memcpy(zo::Drawable::mProjectionMatrix, mProjection, sizeof mProjection);
        std::memcpy(zo::Drawable::mViewMatrix, mView, sizeof mView);
        Lumora::LMTextureManager::ReleaseInstance();
        // This fixture makes no GL context, so the entry to drop is the one under EGL_NO_CONTEXT.
        gTextureMap.erase(EGL_NO_CONTEXT);
    }
    static std::vector<uint32_t> identityBits() {
        return matrixBits(zo::Drawable::mIdentityMatrix);
    }

private:
    float mProjection[16];
    float mView[16];
};

// Elements 0 and 5 are 2 / width and 2 / height, and elements 12 and 13 shift by -1. With a width
// of 800, x = 0 maps to -1 and x = 800 to 800 x 0.0025 - 1 = 1.
TEST_F(ProjectionTest, OrthographicMapsTheSurfaceOntoClipSpace) {
    struct Case {
        int32_t width, height;
        uint32_t e0, e5;
    };
    const Case cases[] = {
        {800, 600, 0x3b23d70au, 0x3b5a740eu},  // 0.0025, 0.0033333
        {1080, 1920, 0x3af2b9d6u, 0x3a888889u},
        {-800, 600, 0xbb23d70au, 0x3b5a740eu},  // negative sizes stay finite
    };
    for (const Case& c : cases) {
        WaterColorScene scene;
        scene.mWidth = c.width;
        scene.mHeight = c.height;
        scene.setOrthoProjection();
        // Elements not set below must be exactly +0.0: the bit comparison rejects -0.0 as well as
        // the 42 written in SetUp.
        std::vector<uint32_t> expected(16, 0u);
        expected[0] = c.e0;
        expected[5] = c.e5;
        expected[10] = bits(-0.001f);
        expected[12] = bits(-1.0f);
        expected[13] = bits(-1.0f);
        expected[15] = bits(1.0f);
        EXPECT_EQ(matrixBits(zo::Drawable::mProjectionMatrix), expected)
            << c.width << " x " << c.height;
        EXPECT_EQ(matrixBits(zo::Drawable::mViewMatrix), identityBits());
    }
}

// A zero extent would make 2 / extent infinite, so the call must return before it writes anything.
// One zero side is enough, and the view matrix stays untouched too.
TEST_F(ProjectionTest, OrthographicWithAZeroExtentKeepsTheMatrices) {
    const std::vector<uint32_t> untouched(16, bits(42.0f));
    const int32_t sizes[][2] = {{0, 600}, {800, 0}, {0, 0}};
    for (const auto& size : sizes) {
        WaterColorScene scene;
        scene.mWidth = size[0];
        scene.mHeight = size[1];
        scene.setOrthoProjection();
        EXPECT_EQ(matrixBits(zo::Drawable::mProjectionMatrix), untouched)
            << size[0] << " x " << size[1];
        EXPECT_EQ(matrixBits(zo::Drawable::mViewMatrix), untouched);
    }
}

// Only element 0 depends on the aspect: it is element 5 divided by it. Element 5 is about 1.7926,
// so 0.5625 gives about 3.1868 and 1.7777778 about 1.0083.
TEST_F(ProjectionTest, PerspectiveIsTheFrustumForTheAspect) {
    struct Case {
        float aspect;
        uint32_t e0;
    };
    const Case cases[] = {
        {1.0f, 0x3fe5739fu},  // equal to element 5
        {0.5625f, 0x404bf4ffu},
        {1.7777778f, 0x3f81110au},
    };
    for (const Case& c : cases) {
        WaterColorScene scene;
        scene.mAspect = c.aspect;
        scene.setPerspectiveProjection();
        std::vector<uint32_t> expected(16, 0u);
        expected[0] = c.e0;
        expected[5] = 0x3fe5739fu;
        expected[10] = 0xbf80068eu;
        // With -1 here, w becomes the negated view-space z, which is what makes distant things
        // smaller after the division by w.
        expected[11] = bits(-1.0f);
        expected[14] = 0xc0000347u;
        EXPECT_EQ(matrixBits(zo::Drawable::mProjectionMatrix), expected) << "aspect " << c.aspect;
        EXPECT_EQ(matrixBits(zo::Drawable::mViewMatrix), identityBits());
    }
}

}  // namespace

namespace {

TEST_F(ProjectionTest, PerspectiveWithoutAUsableAspectKeepsTheMatrices) {
    const std::vector<uint32_t> untouched(16, bits(42.0f));
    // Testing for zero alone would not do. Negative zero compares equal to zero, but the smallest
    // denormal, about 1.4e-45, does not, and dividing element 5 by it overflows to infinity.
    const float aspects[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min()};
    for (float aspect : aspects) {
        WaterColorScene scene;
        scene.mAspect = aspect;
        scene.setPerspectiveProjection();
        EXPECT_EQ(matrixBits(zo::Drawable::mProjectionMatrix), untouched) << "aspect " << aspect;
        EXPECT_EQ(matrixBits(zo::Drawable::mViewMatrix), untouched);
    }
}

}  // namespace
