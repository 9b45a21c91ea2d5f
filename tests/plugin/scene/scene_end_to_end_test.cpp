// A whole scene life driven the way the host drives it: the plug-in loaded
// with dlopen, pictures placed in the engine's texture map, the size stored,
// then initialisation, frames, touches and events through the slot table,
// on a real GLES 2 context.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawable.h"
#include "engine/LMTextureManager.h"
#include "hostkit/HostScene.h"
#include "hostkit/Plugin.h"
#include "kivcommon/MemoryTexture.h"
#include "support/HeadlessGL.h"

namespace {

using hostkit::HostScene;
using hostkit::Plugin;
using testsupport::countGLObjects;
using testsupport::GLObjectCount;

constexpr int kWidth = 180;
constexpr int kHeight = 320;

uint32_t bits(float value) {
    uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

std::vector<uint8_t> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), {r, g, b, 255});
    return out;
}

// Brightness that varies across the picture, so the flow is not uniform.
std::vector<uint8_t> noise(int width, int height) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t v = static_cast<uint8_t>((x * 37 + y * 91 + (x * y) % 53) % 256);
            out.insert(out.end(), {v, v, v, 255});
        }
    }
    return out;
}

std::string notFound(const std::string& name) {
    return "E/kiv.zo: NATIVE WARNING: Texture '" + name + "' not found\n";
}

class SceneEndToEnd : public testsupport::GLTest {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }

    void SetUp() override {
        testsupport::GLTest::SetUp();
        ASSERT_TRUE(Plugin::instance().ok()) << Plugin::instance().error();
        add("bg", 64, 96, solid(64, 96, 200, 60, 40));
        add("watercolor_noise", 32, 32, noise(32, 32));
        add("waterbrush_tube", 16, 16, solid(16, 16, 255, 255, 255));
        add("watercolor_mask1", 16, 16, solid(16, 16, 255, 0, 0));
        add("watercolor_mask2", 16, 16, solid(16, 16, 0, 255, 0));
        add("watercolor_mask3", 16, 16, solid(16, 16, 0, 0, 255));
        // The host's pictures have their own GL textures; what the scene
        // makes is counted from here on.
        for (auto& p : pictures) p->prepare();
        baseline = countGLObjects();
    }
    void TearDown() override {
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    void add(const char* name, int width, int height, std::vector<uint8_t> pixels) {
        pictures.push_back(std::make_unique<MemoryTexture>(width, height, std::move(pixels)));
        gTextureMap[gl->context()][name] = pictures.back().get();
    }
    HostScene start() {
        HostScene scene = Plugin::instance().createScene();
        scene.fields().width = kWidth;
        scene.fields().height = kHeight;
        scene.fields().aspect = static_cast<float>(kWidth) / kHeight;
        return scene;
    }
    // Frames until the host may stop; -1 if that does not happen within limit.
    static int framesUntilRest(HostScene& scene, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            if (!scene.drawFrame()) return frame;
        }
        return -1;
    }

    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    GLObjectCount baseline;
};

TEST_F(SceneEndToEnd, FramesAnswerWhetherTheHostShouldKeepDrawing) {
    HostScene scene = start();
    scene.call(hostkit::kOnInit);

    EXPECT_TRUE(scene.drawFrame());  // background only
    EXPECT_EQ(countGLObjects().framebuffers, baseline.framebuffers);
    EXPECT_FALSE(scene.drawFrame());  // set-up, nothing painted
    // The component's two targets, the composite's look layer and the
    // advect pass's measure of the flow.
    EXPECT_EQ(countGLObjects().framebuffers, baseline.framebuffers + 4);
    EXPECT_FALSE(scene.drawFrame());

    // A tap leaves two drops of the base size; they go on the 71st update.
    scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    scene.callTouch(hostkit::kOnTouchUp, 0.5f, 0.5f);
    EXPECT_EQ(framesUntilRest(scene, 500), 71);
    EXPECT_FALSE(scene.drawFrame());

    // A drag leaves a trail; the host is asked for frames until it is gone.
    scene.callTouch(hostkit::kOnTouchDown, 0.1f, 0.1f);
    for (int i = 1; i <= 8; ++i) {
        scene.callTouch(hostkit::kOnTouchMove, 0.1f + 0.1f * i, 0.1f + 0.1f * i);
        EXPECT_TRUE(scene.drawFrame());
    }
    scene.callTouch(hostkit::kOnTouchUp, 0.9f, 0.9f);
    const int rest = framesUntilRest(scene, 1000);
    EXPECT_GT(rest, 1);

    // Fade-out, then a reset: the scene comes to rest and paints again.
    scene.callTouch(hostkit::kOnTouchDown, 0.3f, 0.6f);
    scene.call(hostkit::kOnFadeOut);
    EXPECT_GT(framesUntilRest(scene, 1000), 1);
    scene.call(hostkit::kOnReset);
    EXPECT_FALSE(scene.drawFrame());
    scene.callTouch(hostkit::kOnAltTouchDown, 0.3f, 0.6f);
    EXPECT_TRUE(scene.drawFrame());

    scene.destroy();
    EXPECT_EQ(countGLObjects(), baseline);
}

// The share of screen pixels that differ from reference by more than a
// twentieth of the range in some channel.
double changedShare(const std::vector<uint8_t>& screen, const std::vector<uint8_t>& reference) {
    size_t changed = 0;
    for (size_t i = 0; i + 3 < screen.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c)
            differs = differs || std::abs(screen[i + c] - reference[i + c]) > 12;
        changed += differs ? 1 : 0;
    }
    return static_cast<double>(changed) / static_cast<double>(screen.size() / 4);
}

TEST_F(SceneEndToEnd, FadeOutWashesThePaintingAwayInAHostThatStopsAtRest) {
    // The host draws only while the scene answers true, and after that only
    // when input arrives. The fade lasts the delay (30 updates) and the fall
    // of the level (17): the scene rests on the 47th fade-out frame.
    struct Case {
        const char* paint;
        int framesBeforeFade;  // 0: until the paint has dried and the scene rests
        int fadeFrames;
    };
    const Case cases[] = {
        {"dried", 0, 47},
        // The tap's drops go 31 frames into the fade, long before its end.
        {"wet", 40, 47},
        // Drops that outlive the fade keep the host drawing, as always.
        {"fresh", 10, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint);
        HostScene scene = start();
        scene.call(hostkit::kOnInit);
        scene.drawFrame();
        EXPECT_FALSE(scene.drawFrame());
        const std::vector<uint8_t> bare = testsupport::readPixels(0, 0, kWidth, kHeight);

        // A tap and a drag in the same frame.
        scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.45f);
        scene.callTouch(hostkit::kOnTouchUp, 0.5f, 0.45f);
        scene.callTouch(hostkit::kOnTouchDown, 0.2f, 0.2f);
        for (int i = 1; i <= 6; ++i)
            scene.callTouch(hostkit::kOnTouchMove, 0.2f + 0.1f * i, 0.2f + 0.1f * i);
        scene.callTouch(hostkit::kOnTouchUp, 0.8f, 0.8f);
        if (c.framesBeforeFade == 0) {
            EXPECT_EQ(framesUntilRest(scene, 500), 71);
        } else {
            for (int i = 0; i < c.framesBeforeFade; ++i) EXPECT_TRUE(scene.drawFrame());
        }
        const std::vector<uint8_t> painted = testsupport::readPixels(0, 0, kWidth, kHeight);
        ASSERT_GT(changedShare(painted, bare), 0.3) << "there is a painting to fade";

        scene.call(hostkit::kOnFadeOut);
        int frames = 0;
        std::vector<uint8_t> halfway;
        while (frames < 500 && scene.drawFrame()) {
            ++frames;
            if (frames == 20) halfway = testsupport::readPixels(0, 0, kWidth, kHeight);
            // Touches while it fades change nothing.
            if (frames == 5) scene.callTouch(hostkit::kOnTouchDown, 0.2f, 0.2f);
        }
        ++frames;  // the frame that answered false
        EXPECT_EQ(frames, c.fadeFrames);
        const std::vector<uint8_t> faded = testsupport::readPixels(0, 0, kWidth, kHeight);
        // Washed away over the frames, not wiped at once: 20 frames in, the
        // painting has moved and is still there.
        ASSERT_FALSE(halfway.empty());
        EXPECT_GT(changedShare(halfway, painted), 0.05);
        EXPECT_GT(changedShare(halfway, bare), 0.05);
        EXPECT_LT(changedShare(faded, bare), 0.01) << "the painting is gone at rest";

        // The next touch starts afresh: the canvas is reset and the touch
        // after it paints again.
        scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
        EXPECT_FALSE(scene.drawFrame());
        EXPECT_LT(changedShare(testsupport::readPixels(0, 0, kWidth, kHeight), bare), 0.001);
        scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
        EXPECT_TRUE(scene.drawFrame());
        scene.destroy();
    }
    EXPECT_EQ(countGLObjects(), baseline);
}

TEST_F(SceneEndToEnd, GLObjectsBalanceOverAWholeLifeWithEveryEvent) {
    HostScene scene = start();
    scene.call(hostkit::kOnInit);
    scene.drawFrame();
    scene.drawFrame();
    scene.callTouch(hostkit::kOnTouchDown, 0.4f, 0.4f);
    scene.callTouch(hostkit::kOnTouchMove, 0.8f, 0.7f);
    scene.drawFrame();
    scene.callTouch(hostkit::kOnHoverEnter, 0.2f, 0.2f);
    scene.callTouch(hostkit::kOnHoverMove, 0.6f, 0.3f);
    scene.drawFrame();
    scene.call(hostkit::kRefreshBackground);
    scene.drawFrame();
    scene.call(hostkit::kOnReinit);  // replaces the component
    scene.drawFrame();
    scene.drawFrame();
    scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    scene.drawFrame();
    scene.call(hostkit::kOnFadeOut);
    for (int i = 0; i < 5; ++i) scene.drawFrame();

    scene.destroy();
    EXPECT_EQ(countGLObjects(), baseline);
}

TEST_F(SceneEndToEnd, MissingPicturesAreReportedByTheirHostNames) {
    struct Case {
        const char* missing;
        int lines;
    };
    const Case cases[] = {{"watercolor_mask2", 3}, {"bg", 4}, {"watercolor_noise", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        SharedTexture* removed = gTextureMap[gl->context()].at(c.missing);
        gTextureMap[gl->context()].erase(c.missing);
        HostScene scene = start();
        scene.fields().defaultTexture = new MemoryTexture(4, 4, solid(4, 4, 90, 90, 90));

        testing::internal::CaptureStderr();
        scene.call(hostkit::kOnInit);
        const std::string log = testing::internal::GetCapturedStderr();

        std::string expected;
        for (int i = 0; i < c.lines; ++i) expected += notFound(c.missing);
        EXPECT_EQ(log, expected);
        // Drawing goes on with the fallback in its place.
        EXPECT_TRUE(scene.drawFrame());
        EXPECT_FALSE(scene.drawFrame());
        scene.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
        EXPECT_TRUE(scene.drawFrame());

        scene.destroy();
        gTextureMap[gl->context()][c.missing] = removed;
    }
}

TEST_F(SceneEndToEnd, ProjectionsFollowTheSurfaceTheHostStored) {
    float savedProjection[16], savedView[16];
    std::memcpy(savedProjection, zo::Drawable::mProjectionMatrix, sizeof savedProjection);
    std::memcpy(savedView, zo::Drawable::mViewMatrix, sizeof savedView);
    HostScene scene = start();
    scene.call(hostkit::kOnInit);
    scene.drawFrame();

    scene.call(hostkit::kSetOrthoProjection);
    const float* p = zo::Drawable::mProjectionMatrix;
    EXPECT_EQ(bits(p[0]), bits(2.0f / kWidth));
    EXPECT_EQ(bits(p[5]), bits(2.0f / kHeight));
    EXPECT_EQ(p[12], -1.0f);
    EXPECT_EQ(p[13], -1.0f);

    // Zero size: the matrices stay as they were.
    scene.fields().width = 0;
    scene.call(hostkit::kSetOrthoProjection);
    EXPECT_EQ(bits(p[0]), bits(2.0f / kWidth));
    scene.fields().width = kWidth;

    scene.call(hostkit::kSetPerspectiveProjection);
    EXPECT_EQ(bits(p[0]), 0x404bf4ffu);  // 1 / (0.5625 x 0.55785173), aspect 180 / 320
    EXPECT_EQ(bits(p[5]), 0x3fe5739fu);
    EXPECT_EQ(p[11], -1.0f);

    scene.destroy();
    std::memcpy(zo::Drawable::mProjectionMatrix, savedProjection, sizeof savedProjection);
    std::memcpy(zo::Drawable::mViewMatrix, savedView, sizeof savedView);
}

}  // namespace
