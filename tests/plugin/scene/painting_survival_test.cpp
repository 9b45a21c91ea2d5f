// A painting outlives a lost GL context: the scene is driven through the
// plug-in's slots as the host drives it, the context is destroyed and a
// fresh one made current, and the next frames are read back.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/LMTextureManager.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/HeadlessEGL.h"
#include "hostkit/Plugin.h"
#include "support/HeadlessGL.h"

namespace {

using hostkit::GestureEvent;
using hostkit::GestureKind;
using testsupport::countGLObjects;
using testsupport::GLObjectCount;

constexpr int kWidth = 180;
constexpr int kHeight = 320;
constexpr unsigned kSeed = 7;

GestureEvent touch(GestureKind kind, float x, float y) {
    GestureEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

std::vector<uint8_t> screen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return testsupport::readPixels(0, 0, kWidth, kHeight);
}

// Largest difference of one channel between two pictures of the same size.
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t k = 0; k < a.size(); ++k) largest = std::max(largest, std::abs(a[k] - b[k]));
    return largest;
}

// Pixels that differ by more than a step of brightness: where paint shows.
size_t paintedPixels(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& bare) {
    size_t count = 0;
    for (size_t k = 0; k + 3 < picture.size(); k += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(picture[k + c] - bare[k + c]));
        if (d > 8) ++count;
    }
    return count;
}

class PaintingSurvival : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.create(kWidth, kHeight)) << gl.error();
        const hostkit::Plugin& plugin = hostkit::Plugin::instance();
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        std::string error;
        // The bare background, from a scene of its own that is gone before
        // the one under test starts: the two would share the engine's
        // registry and the context's texture table.
        ASSERT_TRUE(driver.start(plugin, pictures, kWidth, kHeight, &kSeed, error)) << error;
        driver.drawFrame();
        driver.drawFrame();
        bare = screen();
        driver.stop();
        ASSERT_TRUE(driver.start(plugin, pictures, kWidth, kHeight, &kSeed, error)) << error;
    }
    void TearDown() override {
        driver.stop();
        Lumora::LMTextureManager::ReleaseInstance();
    }

    // Frames until the scene rests, at most limit; the last frame's screen.
    std::vector<uint8_t> drawUntilRest(int limit = 2000) {
        for (int k = 0; k < limit && driver.drawFrame(); ++k) {}
        return screen();
    }
    void tap(float x, float y) {
        driver.deliver(touch(GestureKind::Down, x, y));
        driver.drawFrame();
        driver.deliver(touch(GestureKind::Up, x, y));
    }
    void loseContext() {
        ASSERT_TRUE(gl.replaceContext()) << gl.error();
        driver.contextReplaced();
    }
    hostkit::HeadlessContext gl;
    hostkit::GeneratedPictures pictures;
    hostkit::SceneDriver driver;
    std::vector<uint8_t> bare;
};

TEST_F(PaintingSurvival, RestingPaintingComesBackAfterTheContextIsLost) {
    driver.drawFrame();
    driver.drawFrame();
    tap(0.5f, 0.5f);
    const std::vector<uint8_t> before = drawUntilRest();
    ASSERT_GT(paintedPixels(before, bare), 100u) << "the tap painted nothing to lose";

    loseContext();
    EXPECT_FALSE(driver.drawFrame()) << "a restored painting at rest asks for no frame";
    EXPECT_LE(largestDifference(screen(), before), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PaintingSurvival, MidStrokeLossKeepsPaintingAndTheDropsGoOn) {
    driver.drawFrame();
    driver.drawFrame();
    driver.deliver(touch(GestureKind::Down, 0.3f, 0.3f));
    // Long enough for a copy to be kept while the paint is still wet.
    for (int k = 0; k < 150; ++k) {
        driver.deliver(touch(GestureKind::Move, 0.3f + 0.002f * k, 0.3f + 0.001f * k));
        ASSERT_TRUE(driver.drawFrame());
    }
    const size_t painted = paintedPixels(screen(), bare);
    loseContext();
    EXPECT_TRUE(driver.drawFrame()) << "the drops are still wet";
    const std::vector<uint8_t> restored = screen();
    ASSERT_GT(painted, 1000u) << "the stroke painted nothing to lose";
    // The copy kept 30 frames before the loss, with the wet drops drawn on
    // it again: nearly all of what showed. Without it only the drops' own
    // footprints would show (a few hundred pixels here).
    EXPECT_GT(paintedPixels(restored, bare), painted * 9 / 10) << "the painting came back empty";

    driver.deliver(touch(GestureKind::Up, 0.6f, 0.45f));
    const std::vector<uint8_t> dried = drawUntilRest();
    EXPECT_GT(paintedPixels(dried, bare), paintedPixels(restored, bare) / 2)
        << "the painting was lost after the drops went on";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PaintingSurvival, RepeatedLossesLeaveNoObjectsOrMemoryBehind) {
    driver.drawFrame();
    driver.drawFrame();
    tap(0.4f, 0.6f);
    const std::vector<uint8_t> first = drawUntilRest();
    // What one context holds once the scene has drawn in it again.
    loseContext();
    driver.drawFrame();
    const GLObjectCount made = countGLObjects();
    for (int cycle = 0; cycle < 100; ++cycle) {
        loseContext();
        driver.drawFrame();
        ASSERT_EQ(countGLObjects(), made) << "cycle " << cycle;
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "cycle " << cycle;
    }
    EXPECT_LE(largestDifference(screen(), first), 1);
}

TEST_F(PaintingSurvival, LossBeforeTheFirstCompositeAndAfterASizeChangeStartAfresh) {
    {
        SCOPED_TRACE("lost before the set-up frame");
        driver.drawFrame();  // the background only
        loseContext();
        driver.drawFrame();  // set-up in the new context
        EXPECT_LE(largestDifference(screen(), bare), 1);
    }
    {
        SCOPED_TRACE("lost right after a surface change");
        tap(0.5f, 0.5f);
        ASSERT_GT(paintedPixels(drawUntilRest(), bare), 100u);
        driver.reinit(kWidth, kHeight);
        loseContext();
        driver.drawFrame();
        driver.drawFrame();
        EXPECT_LE(largestDifference(screen(), bare), 1)
            << "a new size starts afresh, and so does a loss right after it";
    }
}

}  // namespace
