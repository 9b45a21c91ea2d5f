// The advect pass draws only where the drops' water can reach, and the
// composite's look layer only where the painting or the drops changed.
// Whatever the painting goes through, every frame of it must hold exactly
// the texels that passes over the whole target give: each session runs
// twice, once with whole passes and once with the regions, and the
// painting, the look layer and the screen are compared byte for byte after
// every frame.

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LMTextureManager.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/RendererAccess.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "platform/TouchAction.h"
#include "support/HeadlessGL.h"
#include "testkit/ComponentProbe.h"
#include "testkit/ComponentSession.h"

namespace {

using hostkit::ComponentSession;

constexpr int kWidth = 360;
constexpr int kHeight = 640;

enum class Act {
    Down,
    Move,
    Up,
    FadeOut,
    // Another picture under the painting, as the scene's background refresh
    // brings it.
    NewBackground,
    // The targets released mid-painting (command 93) and brought back.
    ReleaseTargets,
    // The targets released and made again at once (commands 93 and 95): a
    // driver that hands out deleted names again gives the new ones the old
    // names.
    RemakeTargets,
    // Another picture registered under the background's name, with no
    // refresh announced.
    ReplaceBackground,
    // The GL context lost and a new one made current, as a device does; the
    // host hands the background over again in the new one.
    LoseContext,
};

struct Step {
    int frame;
    Act act;
    float x;
    float y;
};

struct Session {
    const char* name;
    int frames;
    std::vector<Step> steps;
    // Drops that stay well inside the canvas: some passes must cover only
    // part of the target, or the comparison proves nothing.
    bool local;
    // A noise picture of grain so coarse that the flow is strong
    // everywhere: how far it carries then decides where the pass may stop.
    bool roughFlow = false;
    // From this frame on, passes over part of the target must come again:
    // what happened before it must not leave every later pass whole.
    int partsAgainAfter = -1;
};

std::ostream& operator<<(std::ostream& out, const Session& s) { return out << s.name; }

struct Painted {
    std::vector<std::vector<uint8_t>> paintings;
    std::vector<std::vector<uint8_t>> screens;
    // The composite's layer of the painting's look.
    std::vector<std::vector<uint8_t>> looks;
    unsigned partPasses = 0;
    // The passes over part of the target by the end of each frame.
    std::vector<unsigned> partPassesByFrame;
    unsigned partLooks = 0;
    double partTexels = 0.0;
    int advectTexels = 0;
};

class AdvectRegion : public testsupport::GLTest, public ::testing::WithParamInterface<Session> {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }

    void TearDown() override {
        for (GLuint name : mPictures) glDeleteTextures(1, &name);
        testsupport::GLTest::TearDown();
    }

    // A second background: the first one's colours turned around, so that
    // bare paper changes everywhere.
    unsigned otherBackground() {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        for (size_t k = 0; k < pixels.size(); k += 4) {
            pixels[k] = static_cast<uint8_t>(k / 4 % 251);
            pixels[k + 1] = static_cast<uint8_t>(200 - k / 4 / kWidth % 180);
            pixels[k + 2] = 90;
            pixels[k + 3] = 255;
        }
        const unsigned name =
            Lumora::render::createLinearTexture(kWidth, kHeight, GL_RGBA, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        mPictures.push_back(name);
        return name;
    }

    // The old context goes with everything made in it.
    void replaceContext() {
        auto* fresh = new testsupport::HeadlessGL(kWidth, kHeight);
        ASSERT_TRUE(fresh->ok()) << fresh->error();
        delete gl;
        gl = fresh;
        ASSERT_TRUE(gl->makeCurrent());
        mPictures.clear();
    }

    Painted run(const Session& s, bool whole) {
        Painted r;
        ComponentSession session(kWidth, kHeight);
        // Drops take their masks and sizes from rand().
        std::srand(11u);
        if (s.roughFlow) {
            // Read when the scene sets up, on its second frame.
            std::vector<uint8_t> noise(64 * 64 * 4);
            uint32_t state = 12345u;
            for (size_t k = 0; k < noise.size(); k += 4) {
                state = state * 1664525u + 1013904223u;
                const uint8_t v = static_cast<uint8_t>(96 + (state >> 26));
                noise[k] = noise[k + 1] = noise[k + 2] = v;
                noise[k + 3] = 255;
            }
            Lumora::LMTextureManager::getInstancePtr()->setTextureColor("Noise", noise.data(), 64,
                                                                        64);
        }
        WaterColorComponent& c = session.component();
        auto& mix = Lumora::RendererGLAccess::gl(ComponentProbe::mixBrush(c));
        Lumora::render::RenderOptions options;
        options.wholePasses = whole;
        const Lumora::render::ScopedRenderOptions drawn(options);
        // The statistics are the context's: a lost context's counts are kept
        // here before its successor starts from nothing.
        Lumora::render::currentStatistics() = Lumora::render::RenderStatistics{};
        Lumora::render::RenderStatistics before;
        auto counted = [&before] {
            const Lumora::render::RenderStatistics& now = Lumora::render::currentStatistics();
            Lumora::render::RenderStatistics sum = now;
            sum.advectPartPasses += before.advectPartPasses;
            sum.advectPartTexels += before.advectPartTexels;
            sum.lookPartDraws += before.lookPartDraws;
            return sum;
        };
        for (int frame = 0; frame < s.frames; ++frame) {
            for (const Step& step : s.steps) {
                if (step.frame != frame) continue;
                switch (step.act) {
                    case Act::Down:
                        session.touch(platform::kTouchDown, step.x, step.y);
                        break;
                    case Act::Move:
                        session.touch(platform::kTouchMove, step.x, step.y);
                        break;
                    case Act::Up:
                        session.touch(platform::kTouchUp, step.x, step.y);
                        break;
                    case Act::FadeOut:
                        c.handleCommand(91);
                        break;
                    case Act::NewBackground:
                        Lumora::LMTextureManager::getInstancePtr()->setTextureId(
                            "bg", otherBackground(), kWidth, kHeight);
                        c.repaint();
                        c.initRenderers();
                        break;
                    case Act::ReleaseTargets:
                        c.handleCommand(93);
                        break;
                    case Act::RemakeTargets:
                        c.handleCommand(93);
                        c.handleCommand(95);
                        break;
                    case Act::ReplaceBackground:
                        Lumora::LMTextureManager::getInstancePtr()->setTextureId(
                            "bg", otherBackground(), kWidth, kHeight);
                        break;
                    case Act::LoseContext:
                        before = counted();
                        replaceContext();
                        c.contextChanged();
                        Lumora::LMTextureManager::getInstancePtr()->contextChanged();
                        // The new context's options and counts start afresh.
                        Lumora::render::currentOptions() = options;
                        Lumora::render::currentStatistics() = Lumora::render::RenderStatistics{};
                        Lumora::LMTextureManager::getInstancePtr()->setTextureId(
                            "bg", otherBackground(), kWidth, kHeight);
                        break;
                }
            }
            session.frame();
            r.partPassesByFrame.push_back(counted().advectPartPasses);
            const RenderTarget& target = ComponentProbe::advectTarget(c);
            const int w = ComponentProbe::advectWidth(c);
            const int h = ComponentProbe::advectHeight(c);
            r.advectTexels = w * h;
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            r.paintings.push_back(testsupport::readPixels(0, 0, w, h));
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            r.screens.push_back(testsupport::readPixels(0, 0, kWidth, kHeight));
            if (mix.look.framebuffer.name != 0) {
                glBindFramebuffer(GL_FRAMEBUFFER, mix.look.framebuffer.name);
                r.looks.push_back(
                    testsupport::readPixels(0, 0, mix.look.texture.width, mix.look.texture.height));
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        }
        const Lumora::render::RenderStatistics statistics = counted();
        r.partPasses = statistics.advectPartPasses;
        r.partLooks = statistics.lookPartDraws;
        r.partTexels = statistics.advectPartTexels;
        return r;
    }

    std::vector<GLuint> mPictures;
};

// The first frame at which two runs differ, -1 when none does.
int firstDifference(const std::vector<std::vector<uint8_t>>& a,
                    const std::vector<std::vector<uint8_t>>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) return static_cast<int>(k);
    }
    return -1;
}

TEST_P(AdvectRegion, PassesOverPartOfTheTargetPaintWhatWholePassesPaint) {
    const Session& s = GetParam();
    const Painted whole = run(s, true);
    const Painted part = run(s, false);
    EXPECT_EQ(whole.partPasses, 0u);
    EXPECT_EQ(whole.partLooks, 0u);
    EXPECT_EQ(firstDifference(whole.paintings, part.paintings), -1);
    EXPECT_EQ(firstDifference(whole.looks, part.looks), -1);
    EXPECT_EQ(firstDifference(whole.screens, part.screens), -1);
    if (s.local) {
        EXPECT_GT(part.partLooks, 0u);
        ASSERT_GT(part.partPasses, 0u);
        EXPECT_LT(part.partTexels / part.partPasses, 0.8 * part.advectTexels);
    }
    if (s.partsAgainAfter >= 0) {
        ASSERT_LT(s.partsAgainAfter, static_cast<int>(part.partPassesByFrame.size()));
        EXPECT_GT(part.partPassesByFrame.back(), part.partPassesByFrame[s.partsAgainAfter]);
    }
}

const Session kSessions[] = {
    {"TapInACorner", 60, {{3, Act::Down, 0.2f, 0.15f}, {4, Act::Up, 0.2f, 0.15f}}, true},
    {"DragDown",
     70,
     {{3, Act::Down, 0.5f, 0.2f},
      {5, Act::Move, 0.52f, 0.3f},
      {7, Act::Move, 0.55f, 0.4f},
      {9, Act::Move, 0.5f, 0.5f},
      {11, Act::Up, 0.5f, 0.5f}},
     false},
    {"TapsAtBothEnds",
     60,
     {{3, Act::Down, 0.3f, 0.1f},
      {4, Act::Up, 0.3f, 0.1f},
      {20, Act::Down, 0.7f, 0.9f},
      {21, Act::Up, 0.7f, 0.9f}},
     false},
    {"TapInACornerOverRoughFlow",
     50,
     {{3, Act::Down, 0.2f, 0.15f}, {4, Act::Up, 0.2f, 0.15f}},
     true,
     true},
    {"FadeOutWhileWet",
     90,
     {{3, Act::Down, 0.4f, 0.3f}, {4, Act::Up, 0.4f, 0.3f}, {15, Act::FadeOut, 0, 0}},
     false},
    {"NewBackgroundUnderWetPaint",
     60,
     {{3, Act::Down, 0.3f, 0.2f}, {4, Act::Up, 0.3f, 0.2f}, {12, Act::NewBackground, 0, 0}},
     true},
    {"TargetsReleasedMidStroke",
     60,
     {{3, Act::Down, 0.6f, 0.25f},
      {6, Act::Move, 0.62f, 0.3f},
      {10, Act::ReleaseTargets, 0, 0},
      {14, Act::Up, 0.62f, 0.3f}},
     true},
    // The first tap's paint must go with the targets it was in, whatever
    // names the new ones get.
    {"TargetsRemadeAfterTwoTaps",
     100,
     {{3, Act::Down, 0.3f, 0.2f},
      {4, Act::Up, 0.3f, 0.2f},
      {80, Act::Down, 0.7f, 0.8f},
      {81, Act::Up, 0.7f, 0.8f},
      {90, Act::RemakeTargets, 0, 0}},
     false},
    // A new picture changes bare paper everywhere, wet or not.
    {"BackgroundReplacedUnannouncedUnderWetPaint",
     40,
     {{3, Act::Down, 0.3f, 0.2f}, {4, Act::Up, 0.3f, 0.2f}, {12, Act::ReplaceBackground, 0, 0}},
     true},
    {"ContextLostWhileWet",
     60,
     {{3, Act::Down, 0.3f, 0.2f},
      {4, Act::Up, 0.3f, 0.2f},
      {20, Act::LoseContext, 0, 0},
      {34, Act::Down, 0.6f, 0.7f},
      {35, Act::Up, 0.6f, 0.7f}},
     true,
     false,
     30},
    {"ContextLostAtRest",
     110,
     {{3, Act::Down, 0.3f, 0.2f},
      {4, Act::Up, 0.3f, 0.2f},
      {85, Act::LoseContext, 0, 0},
      {90, Act::Down, 0.6f, 0.7f},
      {91, Act::Up, 0.6f, 0.7f}},
     true,
     false,
     92},
};

INSTANTIATE_TEST_SUITE_P(Sessions, AdvectRegion, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
