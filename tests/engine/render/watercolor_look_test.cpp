// What a person sees: the whole component painting on a real context, read
// back from the screen and compared with the background drawn alone.

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/HeadlessGL.h"
#include "testkit/ComponentSession.h"

namespace {

using hostkit::ComponentSession;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
// A channel further than this from the background counts as paint.
constexpr int kPaintThreshold = 14;

class WaterColorLook : public testsupport::GLTest {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }

    void SetUp() override {
        testsupport::GLTest::SetUp();
        makeSession(1234u);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        session.reset();
        testsupport::GLTest::TearDown();
    }

    void makeSession(uint32_t noiseSeed) {
        session.reset();
        session.reset(new ComponentSession(kWidth, kHeight, noiseSeed));
        // The first frame shows the background alone: it is the reference.
        session->frame();
        background = screen();
        session->frame();
    }

    static std::vector<uint8_t> screen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return testsupport::readPixels(0, 0, kWidth, kHeight);
    }

    // Largest channel difference from the background at pixel (x, y),
    // y counted from the bottom.
    int difference(const std::vector<uint8_t>& pixels, int x, int y) const {
        int most = 0;
        for (int c = 0; c < 3; ++c) {
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
            most = std::max(most, std::abs(pixels[i] - background[i]));
        }
        return most;
    }

    // Where the screen differs from the background.
    std::vector<bool> paintMask(const std::vector<uint8_t>& pixels) const {
        std::vector<bool> mask(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mask[static_cast<size_t>(y) * kWidth + x] =
                    difference(pixels, x, y) > kPaintThreshold;
        return mask;
    }
    int paintedPixels(const std::vector<uint8_t>& pixels) const {
        int n = 0;
        for (bool b : paintMask(pixels)) n += b ? 1 : 0;
        return n;
    }
    // Sum of all channel differences: how much paint there is, not only where.
    long paintAmount(const std::vector<uint8_t>& pixels) const {
        long sum = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (i % 4 != 3) sum += std::abs(pixels[i] - background[i]);
        return sum;
    }

    std::unique_ptr<ComponentSession> session;
    std::vector<uint8_t> background;
};

TEST_F(WaterColorLook, BeforeAnyTouchTheCompositeIsTheBackground) {
    // The set-up frame and a few more composite the primed, empty targets.
    for (int i = 0; i < 3; ++i) {
        session->frame();
        const std::vector<uint8_t> pixels = screen();
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) worst = std::max(worst, difference(pixels, x, y));
        EXPECT_LE(worst, 1) << "frame " << i;
    }
}

TEST_F(WaterColorLook, TapPaintsAtItsPointWithinAFewFramesAndNotFarAway) {
    // Touch at (0.3, 0.25) of the surface from the top left.
    const int x = static_cast<int>(0.3f * kWidth), y = kHeight - static_cast<int>(0.25f * kHeight);
    session->tap(0.3f, 0.25f);
    int framesToPaint = 0;
    std::vector<uint8_t> pixels;
    while (framesToPaint < 5) {
        session->frame();
        ++framesToPaint;
        pixels = screen();
        if (difference(pixels, x, y) > kPaintThreshold) break;
    }
    EXPECT_GT(difference(pixels, x, y), kPaintThreshold) << "no paint after " << framesToPaint;

    // Let it spread and dry completely, then look far from it: a base drop
    // is about 0.28 of the width, so the bottom part of the surface, well
    // over a few drop sizes away, is untouched.
    session->runUntilRest(200);
    pixels = screen();
    EXPECT_GT(difference(pixels, x, y), kPaintThreshold);
    int farChanged = 0;
    for (int fy = 0; fy < kHeight / 3; ++fy)
        for (int fx = 0; fx < kWidth; ++fx) farChanged += difference(pixels, fx, fy) > 2 ? 1 : 0;
    EXPECT_EQ(farChanged, 0);
}

TEST_F(WaterColorLook, PaintedAreaGrowsWhileTheDropsLive) {
    session->tap(0.5f, 0.5f);
    std::vector<int> areas;
    for (int i = 0; i < 40; ++i) {
        session->frame();
        if (i % 8 == 1) areas.push_back(paintedPixels(screen()));
    }
    for (size_t i = 1; i < areas.size(); ++i)
        EXPECT_GT(areas[i], areas[i - 1]) << "between samples " << i - 1 << " and " << i;
    EXPECT_GT(areas.back(), 2 * areas.front());
}

TEST_F(WaterColorLook, OutlineFollowsTheNoisePicture) {
    auto outline = [&](uint32_t seed) {
        makeSession(seed);
        std::srand(7u);  // the same masks and stroke sizes for both
        session->touch(0, 0.2f, 0.4f);
        for (int i = 1; i <= 8; ++i) {
            session->touch(2, 0.2f + 0.07f * i, 0.4f + 0.02f * i);
            session->frame();
        }
        session->touch(1, 0.76f, 0.56f);
        session->runUntilRest(300);
        return paintMask(screen());
    };
    const std::vector<bool> first = outline(1234u);
    const std::vector<bool> again = outline(1234u);
    const std::vector<bool> other = outline(98765u);
    auto disagreement = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    int painted = 0;
    for (bool b : first) painted += b ? 1 : 0;
    ASSERT_GT(painted, kWidth * kHeight / 20);
    EXPECT_EQ(disagreement(first, again), 0) << "the same noise paints the same outline";
    EXPECT_GT(disagreement(first, other), painted / 20) << "another noise, another outline";
}

TEST_F(WaterColorLook, PaintingStaysAtRestAndResetShowsTheBackgroundAgain) {
    session->tap(0.4f, 0.6f);
    const int frames = session->runUntilRest(300);
    ASSERT_LT(frames, 300) << "never came to rest";
    ASSERT_FALSE(session->frame()) << "at rest";
    const std::vector<uint8_t> atRest = screen();
    const int painted = paintedPixels(atRest);
    EXPECT_GT(painted, kWidth * kHeight / 20);
    // Further frames at rest only composite: the painting stays as it is.
    for (int i = 0; i < 5; ++i) session->frame();
    EXPECT_EQ(screen(), atRest);

    session->component().requestReset();
    session->frame();
    const std::vector<uint8_t> afterReset = screen();
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) worst = std::max(worst, difference(afterReset, x, y));
    EXPECT_LE(worst, 1);
}

TEST_F(WaterColorLook, FadeOutLeavesClearlyLessPaint) {
    auto paintWithFade = [&](bool fade) {
        makeSession(1234u);
        std::srand(11u);
        session->tap(0.3f, 0.3f);
        session->touch(0, 0.2f, 0.7f);
        for (int i = 1; i <= 10; ++i) {
            session->touch(2, 0.2f + 0.06f * i, 0.7f - 0.02f * i);
            session->frame();
        }
        session->touch(1, 0.8f, 0.5f);
        for (int i = 0; i < 5; ++i) session->frame();
        if (fade) session->component().startFadeOut();
        EXPECT_LT(session->runUntilRest(300), 300);
        return paintAmount(screen());
    };
    const long kept = paintWithFade(false);
    const long faded = paintWithFade(true);
    EXPECT_GT(kept, 0);
    EXPECT_LT(faded * 3, kept) << "kept " << kept << ", faded " << faded;
}

}  // namespace
