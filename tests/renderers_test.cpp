// The four renderers on a real context, driven the way the frame pipeline
// drives them, with their pixels read back.

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "engine/LMDrawBackground.h"
#include "engine/LMDrawMixWaterBrush.h"
#include "engine/LMDrawRadialWaterBrush.h"
#include "engine/LMTextureManager.h"
#include "hostkit/GeneratedPictures.h"
#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/LinearTexture.h"
#include "kivcommon/render/PassState.h"
#include "kivcommon/render/RendererGL.h"
#include "kivcommon/render/ShaderProgram.h"
#include "platform/LogCapture.h"
#include "support/DrawRecorder.h"
#include "support/HeadlessGL.h"

namespace {

using RendererProbe = Lumora::RendererGLAccess;
using testsupport::countGLObjects;
using testsupport::GLObjectCount;
using testsupport::readPixels;

constexpr int kWidth = 120;
constexpr int kHeight = 200;

// A colour target of the pipeline's kind.
struct Target {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;

    Target(int w, int h) : width(w), height(h) {
        texture = Lumora::render::createLinearTexture(w, h, GL_RGBA, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~Target() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
    void clear(float r, float g, float b, float a) const {
        bind();
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Drops drawn into the target are sent first, as any renderer's draw
    // would send them.
    std::vector<uint8_t> pixels() const {
        Lumora::render::flushDeferredDraws();
        bind();
        return readPixels(0, 0, width, height);
    }
};

void bindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Mean absolute difference of the colour channels.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        sum += std::abs(a[i] - b[i]);
        ++count;
    }
    return count ? sum / double(count) : 0.0;
}

class Renderers : public testsupport::GLTest {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }

    void SetUp() override {
        testsupport::GLTest::SetUp();
        Lumora::LMTextureManager::ReleaseInstance();
        start = countGLObjects();
        Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
        registry->setTexture("bg", picture.rgba.data(), picture.width, picture.height);
        registry->setTexture("Tube", tube.rgba.data(), tube.width, tube.height);
        registry->setTexture("Mask1", mask.rgba.data(), mask.width, mask.height);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Lumora::LMTextureManager::ReleaseInstance();
        testsupport::GLTest::TearDown();
    }

    std::vector<uint8_t> drawBackground() {
        Lumora::LMDrawBackground background;
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        bindScreen();
        background.draw();
        return readPixels(0, 0, kWidth, kHeight);
    }

    hostkit::Picture picture = hostkit::makeBackground(kWidth, kHeight);
    hostkit::Picture tube = hostkit::makeTube();
    // A blot that fills most of its square, so that a drop is about its
    // size across.
    hostkit::Picture mask = hostkit::makeMask(0, 256, 0.78f);
    GLObjectCount start;
};

// A surface of the pipeline's proportions, the radial target a quarter of
// it per side so that a drop covers enough texels to measure.
constexpr float kSurfaceW = 360.0f;
constexpr float kSurfaceH = 640.0f;

// Water (alpha), push and pigment of one radial target texel.
struct RadialTexel {
    float water, pushX, pushY, pigment;
};
RadialTexel decode(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f, a = p[3] / 255.0f;
    return {a, 2.0f * r - 1.0f, 2.0f * g - 1.0f, 2.0f * b - a};
}

struct Drop {
    float x, y, size, alpha, timeStep;
};

void drawDrop(Lumora::LMDrawRadialWaterBrush& brush, const Drop& d) {
    brush.setPosition(d.x, d.y, 0.0f);
    brush.setSize(d.size, d.size);
    brush.setAlpha(d.alpha);
    brush.setTimeStep(d.timeStep);
    brush.draw();
}

Lumora::LMDrawRadialWaterBrush* newRadialBrush() {
    auto* brush = new Lumora::LMDrawRadialWaterBrush;
    brush->initialize(kSurfaceW, kSurfaceH);
    brush->setRectAlign(1);
    brush->setGraphTexture("Tube");
    brush->setMaskTexture("Mask1");
    brush->setRatio(1.0f, kSurfaceW / kSurfaceH);
    return brush;
}

TEST_F(Renderers, BackgroundDrawsItsTextureAcrossTheViewport) {
    EXPECT_LE(largestDifference(drawBackground(), picture.rgba), 1);

    // A name nothing is registered under draws nothing at all.
    Lumora::LMDrawBackground background;
    background.initialize(kWidth, kHeight);
    background.setTexture("nothing");
    bindScreen();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    background.draw();
    EXPECT_EQ(background.drawCount(), 1);
    const std::vector<uint8_t> green(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    std::vector<uint8_t> expected = green;
    for (size_t i = 0; i < expected.size(); i += 4) expected[i + 1] = expected[i + 3] = 255;
    EXPECT_EQ(readPixels(0, 0, kWidth, kHeight), expected);
}

// Without paint the composite is the background as the background renderer
// draws it into the same viewport: read texel for texel where the two are
// of a size, upright or flipped, filtered where they are not.
TEST_F(Renderers, MixWithoutPaintIsTheBackground) {
    struct Case {
        const char* what;
        int pictureWidth, pictureHeight;
        int viewportWidth, viewportHeight;
        bool flip;
    };
    const Case cases[] = {
        {"as large as the viewport", kWidth, kHeight, kWidth, kHeight, false},
        {"as large as the viewport, flipped", kWidth, kHeight, kWidth, kHeight, true},
        {"smaller than the viewport", kWidth / 4, kHeight / 4, kWidth, kHeight, false},
        {"larger than the viewport", kWidth, kHeight, kWidth / 2, kHeight / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hostkit::Picture bg = hostkit::makeBackground(c.pictureWidth, c.pictureHeight);
        Lumora::LMTextureManager::getInstancePtr()->setTexture("bg", bg.rgba.data(), bg.width,
                                                               bg.height);
        auto bindViewport = [&] {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, c.viewportWidth, c.viewportHeight);
        };
        Lumora::LMDrawBackground background;
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        bindViewport();
        background.draw();
        std::vector<uint8_t> expected = readPixels(0, 0, c.viewportWidth, c.viewportHeight);
        if (c.flip) {
            const size_t row = static_cast<size_t>(c.viewportWidth) * 4;
            for (int y = 0; y < c.viewportHeight / 2; ++y) {
                std::swap_ranges(expected.begin() + y * row, expected.begin() + (y + 1) * row,
                                 expected.end() - (y + 1) * row);
            }
        }

        Target radial(3, 5), advect(72, 120);
        radial.clear(0, 0, 0, 0);
        advect.clear(0, 0, 0, 0);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", c.flip);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        // Primed, empty targets; and no targets at all, as after a lost context.
        for (GLuint name : {radial.texture, 0u}) {
            SCOPED_TRACE(name);
            mix.setAlphaDensityTextureID(name, name == 0 ? 0 : advect.texture);
            bindViewport();
            glClearColor(1, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            mix.draw();
            EXPECT_LE(largestDifference(readPixels(0, 0, c.viewportWidth, c.viewportHeight), expected), 1);
        }
    }
}

// The background's texture is the caller's: whatever the composite reads it
// with, its filters are the caller's again after the draw.
TEST_F(Renderers, MixLeavesTheBackgroundsFiltersAsItFoundThem) {
    const GLuint bg = Lumora::resolveTexture("bg", nullptr, nullptr);
    ASSERT_NE(bg, 0u);
    Target radial(3, 5), advect(72, 120);
    radial.clear(0, 0, 0, 0);
    advect.clear(0, 0, 0, 0);
    Lumora::LMDrawMixWaterBrush mix;
    mix.initialize(kWidth, kHeight, 0);
    mix.setBGTexture("bg", false);
    mix.setAlphaDensityTextureID(radial.texture, advect.texture);
    const GLint filters[][2] = {
        {GL_LINEAR, GL_LINEAR}, {GL_NEAREST, GL_LINEAR}, {GL_LINEAR, GL_NEAREST}, {GL_NEAREST, GL_NEAREST}};
    for (const GLint* f : filters) {
        SCOPED_TRACE(testing::Message() << "min " << f[0] << ", mag " << f[1]);
        glBindTexture(GL_TEXTURE_2D, bg);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        bindScreen();
        mix.draw();
        glBindTexture(GL_TEXTURE_2D, bg);
        GLint after[2] = {0, 0};
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &after[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &after[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(after[0], f[0]);
        EXPECT_EQ(after[1], f[1]);
    }
}

TEST_F(Renderers, RadialDropLandsRoundWhereItIsPlaced) {
    // A quarter of the surface per side: 90 x 160 texels of 4 pixels.
    Target radial(90, 160);
    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    std::vector<Lumora::LMDrawRadialWaterBrush::Settings> drawn;
    testsupport::recordDraws(*brush, &drawn);
    radial.bind();
    drawDrop(*brush, {100.0f, 420.0f, 120.0f, 0.0f, 0.1f});
    testsupport::recordDraws(*brush, nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].x, 100.0f);
    EXPECT_FLOAT_EQ(drawn[0].sizeX, 120.0f);

    const std::vector<uint8_t> pixels = radial.pixels();
    double sum = 0, sx = 0, sy = 0;
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    float outwardX = 0.0f;
    for (int y = 0; y < radial.height; ++y) {
        for (int x = 0; x < radial.width; ++x) {
            const RadialTexel t = decode(pixels, radial.width, x, y);
            if (t.water <= 0.02f) continue;
            sum += t.water;
            sx += t.water * (x + 0.5);
            sy += t.water * (y + 0.5);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (x == 35 && y == 105) outwardX = t.pushX;
            EXPECT_GT(t.pigment, 0.0f) << "fresh water brings pigment at " << x << ", " << y;
        }
    }
    ASSERT_GT(sum, 0.0);
    // The centre in surface pixels, 4 per texel.
    EXPECT_NEAR(sx / sum * 4.0, 100.0, 4.0);
    EXPECT_NEAR(sy / sum * 4.0, 420.0, 4.0);
    // As wide as high on the surface, and about the drop's size across.
    const int across = (maxX - minX + 1) * 4, high = (maxY - minY + 1) * 4;
    EXPECT_NEAR(across, high, 8);
    EXPECT_NEAR(across, 120, 24);
    // The water pushes outward: right of the centre, to the right.
    EXPECT_GT(outwardX, 0.02f);
}

TEST_F(Renderers, RadialDropContributionFollowsItsLife) {
    Target radial(90, 160);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    struct Case {
        const char* what;
        Drop drop;
        float minWater, maxWater, minPigment, maxPigment;
    };
    const Case cases[] = {
        {"fresh", {180, 320, 100, 0.0f, 0.1f}, 0.5f, 1.0f, 0.3f, 1.0f},
        {"spread", {180, 320, 250, 0.0f, 1.0f}, 0.5f, 1.0f, -0.02f, 0.02f},
        {"drying", {180, 320, 250, 0.6f, 1.0f}, 0.2f, 0.5f, -0.02f, 0.02f},
        // Removed at 1.06: the last drawing leaves nothing.
        {"dry", {180, 320, 300, 1.035f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
        // Wash drops swell far beyond the surface: a flood that lifts.
        {"flood", {180, 320, 3000, 0.5f, 0.8f}, 0.3f, 0.6f, -0.6f, -0.2f},
        // The stylus's drop, twice the size, dries at about 1.9 times the
        // shorter side: it is no wash and keeps its pigment.
        {"large drying", {180, 320, 690, 0.6f, 1.0f}, 0.2f, 0.5f, -0.02f, 0.02f},
        {"large drying at half water", {180, 320, 690, 0.5f, 1.0f}, 0.3f, 0.6f, -0.02f, 0.02f},
        {"large in the fade-out", {180, 320, 690, 0.5f, 0.9f}, 0.3f, 0.6f, -0.02f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        drawDrop(*brush, c.drop);
        const std::vector<uint8_t> pixels = radial.pixels();
        // The texel at the drop's centre.
        const RadialTexel t = decode(pixels, radial.width, 45, 80);
        EXPECT_GE(t.water, c.minWater - 0.01f);
        EXPECT_LE(t.water, c.maxWater + 0.01f);
        EXPECT_GE(t.pigment, c.minPigment - 0.01f);
        EXPECT_LE(t.pigment, c.maxPigment + 0.01f);
        if (c.maxWater == 0.0f) {
            std::vector<uint8_t> cleared(pixels.size());
            for (size_t i = 0; i < cleared.size(); i += 4) cleared[i] = cleared[i + 1] = 128;
            EXPECT_LE(largestDifference(pixels, cleared), 1);
        }
    }
}

// The drops of a frame go out as one draw; what lands in the target is what
// drawing them one by one lays down, byte for byte, through mask changes
// (four masks: one more than a batch holds), missing masks and overlaps.
TEST_F(Renderers, RadialBatchPaintsExactlyWhatDropAfterDropPaints) {
    hostkit::Picture masks[] = {hostkit::makeMask(1), hostkit::makeMask(2, 64),
                                hostkit::makeMask(0, 96)};
    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    registry->setTexture("Mask2", masks[0].rgba.data(), masks[0].width, masks[0].height);
    registry->setTexture("Mask3", masks[1].rgba.data(), masks[1].width, masks[1].height);
    registry->setTexture("Mask4", masks[2].rgba.data(), masks[2].width, masks[2].height);
    struct Stroke {
        const char* mask;
        Drop drop;
    };
    const Stroke strokes[] = {
        {"Mask1", {100, 200, 140, 0.0f, 0.1f}}, {"Mask2", {150, 260, 160, 0.2f, 0.4f}},
        {"Mask1", {120, 240, 90, 0.5f, 1.0f}},  {"Mask3", {200, 300, 220, 0.1f, 0.9f}},
        {"Mask4", {180, 420, 120, 0.0f, 0.1f}}, {"none", {90, 500, 100, 0.3f, 0.5f}},
        {"Mask2", {260, 380, 900, 0.6f, 0.8f}}, {"Mask1", {300, 120, 30, 0.0f, 0.1f}},
    };
    Target radial(90, 160);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    auto paint = [&](bool flushEach) {
        radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        for (const Stroke& s : strokes) {
            brush->setMaskTexture(s.mask);
            drawDrop(*brush, s.drop);
            if (flushEach) Lumora::render::flushDeferredDraws();
        }
        return radial.pixels();
    };
    const std::vector<uint8_t> oneByOne = paint(true);

    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    for (int k = 0; k < 4; ++k) {
        brush->setMaskTexture(strokes[k].mask);
        drawDrop(*brush, strokes[k].drop);
    }
    EXPECT_EQ(RendererProbe::gl(*brush).vertices.size(), 4u * 6u * 12u)
        << "four drops with three masks wait in one batch";
    Lumora::render::flushDeferredDraws();

    EXPECT_EQ(paint(false), oneByOne);
    int wet = 0;
    for (size_t i = 3; i < oneByOne.size(); i += 4) wet += oneByOne[i] > 0;
    EXPECT_GT(wet, radial.width * radial.height / 3) << "the drops cover much of the target";
}

// A batch is sent before any other renderer draws, into the framebuffer and
// viewport its drops were drawn with, and the caller's stay bound.
TEST_F(Renderers, RadialBatchIsSentBeforeAnyOtherPassDraws) {
    Target radial(90, 160);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    const std::vector<uint8_t> cleared = radial.pixels();
    drawDrop(*brush, {180, 320, 200, 0.0f, 0.1f});
    const std::vector<uint8_t> alone = radial.pixels();
    ASSERT_NE(alone, cleared);

    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    drawDrop(*brush, {180, 320, 200, 0.0f, 0.1f});
    bindScreen();
    Lumora::LMDrawBackground background;
    background.initialize(kWidth, kHeight);
    background.setTexture("bg");
    background.draw();
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_LE(largestDifference(readPixels(0, 0, kWidth, kHeight), picture.rgba), 1);
    EXPECT_EQ(RendererProbe::gl(*brush).vertices.size(), 0u);
    radial.bind();
    EXPECT_EQ(readPixels(0, 0, radial.width, radial.height), alone);

    // A brush that goes, or loses its context, takes its batch along.
    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    drawDrop(*brush, {180, 320, 200, 0.0f, 0.1f});
    brush->contextChanged();
    EXPECT_EQ(radial.pixels(), cleared);
    brush.reset(newRadialBrush());
    drawDrop(*brush, {180, 320, 200, 0.0f, 0.1f});
    brush.reset();
    EXPECT_EQ(radial.pixels(), cleared);
}

// Naming the graph and a mask readies the drops' code by drawing once with
// their state into a texel of the brush's own: the caller's target, bindings
// and object count are as before.
TEST_F(Renderers, RadialBrushReadiesItsCodeWithoutTouchingTheCaller) {
    {
        // The registry's uploads first: they are not the brush's doing.
        Lumora::LMDrawRadialWaterBrush uninitialised;
        uninitialised.setGraphTexture("Tube");
        uninitialised.setMaskTexture("Mask1");
        EXPECT_FALSE(RendererProbe::gl(uninitialised).warmed) << "no program yet";
    }
    Target radial(90, 160);
    radial.clear(0.2f, 0.4f, 0.6f, 0.8f);
    const std::vector<uint8_t> before = radial.pixels();
    GLuint callers = 0;
    glGenTextures(1, &callers);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, callers);
    radial.bind();
    glViewport(3, 4, 50, 60);
    const GLObjectCount made = countGLObjects();

    Lumora::LMDrawRadialWaterBrush brush;
    brush.initialize(kSurfaceW, kSurfaceH);
    brush.setGraphTexture("Tube");
    EXPECT_FALSE(RendererProbe::gl(brush).warmed) << "not before a mask is known";
    brush.setMaskTexture("Mask1");
    EXPECT_TRUE(RendererProbe::gl(brush).warmed);

    GLint framebuffer = -1, active = 0, bound = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(framebuffer, GLint(radial.framebuffer));
    EXPECT_EQ(active, GL_TEXTURE2);
    EXPECT_EQ(bound, GLint(callers));
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 50, 60}));
    // The program and the drops' stream; nothing else stays.
    GLObjectCount expected = made;
    expected.programs += 1;
    expected.buffers += 1;
    EXPECT_EQ(countGLObjects(), expected);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(radial.pixels(), before);
    glDeleteTextures(1, &callers);
}

// The set-up also draws with each of the drops' attributes in a buffer of
// its own, for a driver that fetches them so after a few draws: that draw
// must read the vertices as the stream's does, or it readies code that no
// drop uses.
TEST_F(Renderers, RadialBatchDrawsTheSameWithEachAttributeInABufferOfItsOwn) {
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    auto& gl = RendererProbe::gl(*brush);
    Target stream(90, 160), apart(90, 160);
    stream.clear(0.5f, 0.5f, 0.0f, 0.0f);
    const std::vector<uint8_t> cleared = stream.pixels();
    drawDrop(*brush, {180.0f, 320.0f, 200.0f, 0.0f, 0.1f});
    drawDrop(*brush, {100.0f, 420.0f, 120.0f, 0.4f, 0.6f});
    const auto batch = gl.batch;
    const std::vector<float> vertices = gl.vertices;
    const std::vector<uint8_t> expected = stream.pixels();
    ASSERT_NE(expected, cleared);

    apart.clear(0.5f, 0.5f, 0.0f, 0.0f);
    GLuint buffers[3] = {0, 0, 0};
    glGenBuffers(3, buffers);
    gl.drawBatch(batch, vertices, buffers);
    glDeleteBuffers(3, buffers);
    EXPECT_EQ(apart.pixels(), expected);
}

TEST_F(Renderers, RadialDropSmallerThanATexelStillLeavesWater) {
    // The pipeline's 2.5 % target: texels of 40 surface pixels.
    Target radial(9, 16);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    for (float x : {60.0f, 80.0f, 97.0f}) {
        SCOPED_TRACE(x);
        radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        drawDrop(*brush, {x, 300.0f, 24.0f, 0.0f, 0.1f});
        const std::vector<uint8_t> pixels = radial.pixels();
        float water = 0.0f;
        for (int y = 0; y < radial.height; ++y)
            for (int tx = 0; tx < radial.width; ++tx) water += decode(pixels, radial.width, tx, y).water;
        EXPECT_GT(water, 0.05f);
        EXPECT_LT(water, 1.0f) << "its amount, not more";
    }
}

TEST_F(Renderers, RadialDropOnACoarseTargetIsSmoothAsItGrows) {
    // A 960 x 600 window: the pipeline's 2.5 % target has 24 x 15 texels of
    // 40 pixels, and a drop of the base size (168 pixels) spans about four.
    // Each texel must hold the drop's average over its area: sampled at
    // texel centres the outline becomes steps a texel high, and a whole
    // ring of texels switches on at once as the drop grows.
    Target radial(24, 15);
    Lumora::LMDrawRadialWaterBrush brush;
    brush.initialize(960.0f, 600.0f);
    brush.setRectAlign(1);
    brush.setGraphTexture("Tube");
    brush.setMaskTexture("Mask1");
    brush.setRatio(600.0f / 960.0f, 1.0f);
    struct Case {
        float x, y;
    };
    // On a texel centre, on a corner, and in between.
    const Case cases[] = {{500.0f, 300.0f}, {480.0f, 280.0f}, {493.0f, 311.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        float size = 168.0f;
        float previous = 0.0f;
        for (int update = 0; update < 20; ++update, size *= 1.075f) {
            SCOPED_TRACE(update);
            radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
            drawDrop(brush, {c.x, c.y, size, 0.0f, 0.1f});
            const std::vector<uint8_t> pixels = radial.pixels();
            float total = 0.0f, steepest = 0.0f;
            for (int y = 0; y < radial.height; ++y) {
                for (int x = 0; x < radial.width; ++x) {
                    const float w = decode(pixels, radial.width, x, y).water;
                    total += w;
                    if (x + 1 < radial.width)
                        steepest = std::max(steepest,
                                            std::abs(decode(pixels, radial.width, x + 1, y).water - w));
                    if (y + 1 < radial.height)
                        steepest = std::max(steepest,
                                            std::abs(decode(pixels, radial.width, x, y + 1).water - w));
                }
            }
            // Sampled at texel centres the rim is a step of nearly all the
            // water (0.89, rising to 0.99 as the drop grows); averaged, the
            // mask's small blots still make up to about 0.8.
            EXPECT_LT(steepest, 0.85f) << "the outline is a step";
            // The area grows by 1.075 squared (1.156) an update; so must the
            // water, without jumps (sampled at centres: 1.01 to 1.46).
            if (update > 0) {
                EXPECT_GT(total / previous, 1.08f);
                EXPECT_LT(total / previous, 1.3f);
            }
            previous = total;
        }
    }
}

// The advect target with a painting in it: colour, and the amount of pigment.
void fillPainting(const Target& target) {
    std::vector<uint8_t> texels(static_cast<size_t>(target.width) * target.height * 4);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            uint8_t* p = &texels[(static_cast<size_t>(y) * target.width + x) * 4];
            const uint8_t a = static_cast<uint8_t>((x * 7 + y * 13) % 200 + 40);
            p[0] = static_cast<uint8_t>(a * ((x * 3) % 5) / 4);
            p[1] = static_cast<uint8_t>(a * ((y * 5) % 7) / 6);
            p[2] = static_cast<uint8_t>(a / 2);
            p[3] = a;
        }
    }
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A flow texture of one vector everywhere, encoded as the component does.
GLuint uniformFlow(float vx, float vy) {
    const uint8_t texel[3] = {static_cast<uint8_t>((vx + 0.5f) * 255.0f),
                              static_cast<uint8_t>((vy + 0.5f) * 255.0f), 0};
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), texel, texel + 3);
    const GLuint texture = Lumora::render::createLinearTexture(4, 4, GL_RGB, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

struct AdvectRig {
    Target radial{9, 16};
    Target advect{216, 384};
    // About the strongest flow a smooth noise picture gives.
    GLuint flow = uniformFlow(0.03f, -0.02f);
    Lumora::LMDrawBGAdvectWaterBrush brush;

    AdvectRig() {
        brush.initialize(kSurfaceW * 0.6f, kSurfaceH * 0.6f, 0);
        brush.setBGTexture("bg", false);
        brush.setNoiseVectorScalar(3.4f);
        brush.setRadialVectorScalar(3.6f);
    }
    ~AdvectRig() { glDeleteTextures(1, &flow); }
    void advectOnce() {
        advect.bind();
        brush.setVelocityRadialTextureID(flow, radial.texture);
        brush.setFBOID(advect.texture);
        brush.draw();
    }
};

TEST_F(Renderers, AdvectKeepsDryPaperTexelForTexel) {
    AdvectRig rig;
    fillPainting(rig.advect);
    const std::vector<uint8_t> before = rig.advect.pixels();
    // No drops: the radial target as the pipeline clears it, and as priming
    // clears it.
    for (float neutral : {0.5f, 0.0f}) {
        rig.radial.clear(neutral, neutral, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) rig.advectOnce();
        EXPECT_EQ(rig.advect.pixels(), before) << "neutral " << neutral;
    }
}

// A pass that follows drops draws only the texels their water can reach,
// and must reach as far as the flow carries the taps: one texel of strong
// water and a strong flow one way, the pass over part of the target against
// the pass over the whole of it.
TEST_F(Renderers, AdvectOverPartOfTheTargetReachesAsFarAsTheFlowCarries) {
    struct Flow {
        float x, y;
    };
    for (const Flow flow : {Flow{0.0f, 0.3f}, Flow{0.0f, -0.3f}, Flow{0.15f, 0.0f},
                            Flow{-0.15f, 0.0f}, Flow{0.1f, -0.25f}, Flow{0.0f, 0.0f}}) {
        std::vector<uint8_t> painted[2];
        unsigned partPasses[2] = {0, 0};
        for (int whole = 0; whole < 2; ++whole) {
            AdvectRig rig;
            glDeleteTextures(1, &rig.flow);
            rig.flow = uniformFlow(flow.x, flow.y);
            auto& gl = Lumora::RendererGLAccess::gl(rig.brush);
            gl.wholePasses = whole == 1;
            fillPainting(rig.advect);
            rig.radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
            // Water that brings pigment, no push, in one texel.
            glEnable(GL_SCISSOR_TEST);
            glScissor(4, 8, 1, 1);
            rig.radial.clear(0.5f, 0.5f, 1.0f, 1.0f);
            glDisable(GL_SCISSOR_TEST);
            // The first pass has no drops before it: whole, as after a clear.
            rig.advectOnce();
            // Where the drawn texels' centres lie, as a quad's corners hold
            // the centres of the texels it covers.
            Lumora::render::noteDrawnRegion(rig.radial.texture, 9, 16, 4.5f / 9.0f, 8.5f / 16.0f,
                                            4.5f / 9.0f, 8.5f / 16.0f);
            rig.advectOnce();
            painted[whole] = rig.advect.pixels();
            partPasses[whole] = gl.partPasses;
        }
        EXPECT_EQ(partPasses[0], 1u) << flow.x << ", " << flow.y;
        EXPECT_EQ(partPasses[1], 0u);
        EXPECT_TRUE(painted[0] == painted[1]) << flow.x << ", " << flow.y;
    }
}

TEST_F(Renderers, AdvectCarriesWetPaintAndLaysFreshPigment) {
    AdvectRig rig;
    rig.advect.clear(0, 0, 0, 0);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    for (int frame = 0; frame < 6; ++frame) {
        rig.radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        drawDrop(*brush, {120.0f, 400.0f, 140.0f, 0.0f, 0.1f});
        rig.advectOnce();
    }
    const std::vector<uint8_t> pixels = rig.advect.pixels();
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * rig.advect.width + x) * 4]; };
    // The drop's centre in advect texels: 0.6 of the surface position.
    const uint8_t* centre = at(72, 240);
    EXPECT_GT(centre[3], 60) << "pigment laid where the drop is";
    // Of the background's colour there; the target keeps the colour apart
    // from the amount of pigment, so that thin paint keeps its hue.
    const uint8_t* bg = picture.at(static_cast<int>(120.0f * kWidth / kSurfaceW),
                                   static_cast<int>(400.0f * kHeight / kSurfaceH));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], bg[c], 40) << c;
    // Far away the paper stays clean.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < rig.advect.width; ++x) ASSERT_EQ(at(x, y)[3], 0) << x << ", " << y;
}

TEST_F(Renderers, AdvectNoiseScalarMovesPaintAlongTheFlowAndOnlyThere) {
    // Wet paper everywhere with water that pushes nowhere and brings or
    // lifts nothing: only the flow of the noise, times its scalar, moves
    // the painting.
    struct Setting {
        float noise, radial;
    };
    auto advected = [&](GLuint flowTexture, float r, const Setting& s) {
        AdvectRig rig;
        rig.radial.clear(r, 0.5f, 0.5f, 1.0f);
        fillPainting(rig.advect);
        rig.brush.setNoiseVectorScalar(s.noise);
        rig.brush.setRadialVectorScalar(s.radial);
        rig.advect.bind();
        rig.brush.setVelocityRadialTextureID(flowTexture ? flowTexture : rig.flow, rig.radial.texture);
        rig.brush.setFBOID(rig.advect.texture);
        rig.brush.draw();
        return rig.advect.pixels();
    };
    // Flow, no push. The paint moves by a fraction of a texel to more than
    // one; the painting's texels differ strongly from their neighbours.
    const std::vector<uint8_t> noiseAndRadial = advected(0, 0.5f, {3.4f, 3.6f});
    EXPECT_GT(meanDifference(advected(0, 0.5f, {0.0f, 3.6f}), noiseAndRadial), 6.0)
        << "the noise scalar carries the paint along the flow";
    EXPECT_GT(meanDifference(advected(0, 0.5f, {1.7f, 3.6f}), noiseAndRadial), 6.0)
        << "and carries it as far as it says";
    // A cleared byte of 128 is not quite 0.5: a push of 1/255 is left.
    EXPECT_LT(meanDifference(advected(0, 0.5f, {3.4f, 0.0f}), noiseAndRadial), 3.0)
        << "without a push the radial scalar moves next to nothing";

    // Push to the right, no flow.
    const GLuint still = uniformFlow(0.0f, 0.0f);
    const std::vector<uint8_t> pushed = advected(still, 0.75f, {3.4f, 3.6f});
    EXPECT_GT(meanDifference(advected(still, 0.75f, {3.4f, 0.0f}), pushed), 6.0)
        << "the radial scalar carries the paint with the spreading water";
    EXPECT_GT(meanDifference(advected(still, 0.75f, {3.4f, 1.8f}), pushed), 6.0)
        << "and carries it as far as it says";
    EXPECT_LT(meanDifference(advected(still, 0.75f, {0.0f, 3.6f}), pushed), 3.0)
        << "without a flow the noise scalar moves nothing";
    glDeleteTextures(1, &still);
}

TEST_F(Renderers, EachChannelSaturationDrawsItsOwnChannelFromTheGrey) {
    // Dry paint thick enough to cover the paper everywhere, of a colour
    // with the channel under test far above its grey; that channel's
    // saturation raised alone.
    struct Case {
        int channel;
        float paint[3];
    };
    const Case cases[] = {
        {0, {0.8f, 0.4f, 0.4f}},
        {1, {0.35f, 0.75f, 0.35f}},
        {2, {0.4f, 0.4f, 0.85f}},
    };
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    auto composite = [&](const float saturations[3]) {
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(saturations[0]);
        mix.setGreenSaturation(saturations[1]);
        mix.setBlueSaturation(saturations[2]);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        return readPixels(0, 0, kWidth, kHeight);
    };
    auto meanChange = [](const std::vector<uint8_t>& px, const std::vector<uint8_t>& from, int channel) {
        double sum = 0.0;
        for (size_t i = channel; i < px.size(); i += 4) sum += double(px[i]) - double(from[i]);
        return sum / double(px.size() / 4);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        advect.clear(c.paint[0] * 0.8f, c.paint[1] * 0.8f, c.paint[2] * 0.8f, 0.8f);
        const float even[3] = {1.0f, 1.0f, 1.0f};
        float raised[3] = {1.0f, 1.0f, 1.0f};
        raised[c.channel] = 1.6f;
        const std::vector<uint8_t> before = composite(even);
        const std::vector<uint8_t> after = composite(raised);
        EXPECT_GT(meanChange(after, before, c.channel), 3.0) << "the raised channel";
        for (int other = 0; other < 3; ++other) {
            if (other != c.channel) {
                EXPECT_NEAR(meanChange(after, before, other), 0.0, 0.5) << "channel " << other;
            }
        }
    }
    // The preset's warm setting makes a warm paint warmer than equal
    // thirds do.
    advect.clear(0.55f * 0.8f, 0.45f * 0.8f, 0.35f * 0.8f, 0.8f);
    const float thirds[3] = {0.3333f, 0.3333f, 0.3333f};
    const float preset[3] = {1.3f, 0.4f, 0.4f};
    const std::vector<uint8_t> plain = composite(thirds);
    const std::vector<uint8_t> warm = composite(preset);
    EXPECT_GT(meanChange(warm, plain, 0) - meanChange(warm, plain, 2), 3.0);
}

TEST_F(Renderers, ChannelSaturationsLeavePaintOfNoColourGrey) {
    // Grey paint, as over gravel or a grey sky, dry and thick enough to
    // cover the paper: whatever the channel saturations, it stays grey.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    advect.clear(0.45f * 0.8f, 0.45f * 0.8f, 0.45f * 0.8f, 0.8f);
    struct Case {
        const char* what;
        float red, green, blue;
    };
    const Case cases[] = {
        {"equal", 0.3333f, 0.3333f, 0.3333f},
        {"equal and high", 1.0f, 1.0f, 1.0f},
        {"preset", 1.3f, 0.4f, 0.4f},
        {"blue only", 0.0f, 0.0f, 2.0f},
        {"negative", -1.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(c.red);
        mix.setGreenSaturation(c.green);
        mix.setBlueSaturation(c.blue);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        const std::vector<uint8_t> px = readPixels(0, 0, kWidth, kHeight);
        double red = 0.0, green = 0.0, blue = 0.0;
        for (size_t i = 0; i < px.size(); i += 4) red += px[i], green += px[i + 1], blue += px[i + 2];
        const double n = double(px.size() / 4);
        EXPECT_NEAR(red / n, green / n, 2.0);
        EXPECT_NEAR(green / n, blue / n, 2.0);
    }
}

TEST_F(Renderers, PaintOverADarkPictureShowsAsOverALightOne) {
    // Dry paint of a light grey, thick enough to cover the paper, over a
    // plain picture: dark as gravel or dark leaves, and light. The paint
    // lies on the paper in place of the picture, lighter than a dark
    // picture and than a light one alike.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        uint8_t beneath;
        float paint;
        int minLift, maxLift;  // mean green of the composite minus the picture's
    };
    const Case cases[] = {
        // Mixed in by the picture's lightness, paint over a dark picture
        // hardly showed.
        {"dark", 40, 0.45f, 30, 110},
        // Over a light picture a lighter wash stays lighter.
        {"light", 150, 0.8f, 15, 90},
    };
    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        advect.clear(c.paint, c.paint, c.paint, 0.8f);
        std::vector<uint8_t> plain(static_cast<size_t>(kWidth) * kHeight * 4, c.beneath);
        for (size_t i = 3; i < plain.size(); i += 4) plain[i] = 255;
        const std::string name = std::string("plain ") + c.what;
        registry->setTexture(name.c_str(), plain.data(), kWidth, kHeight);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture(name.c_str(), false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(0.3333f);
        mix.setGreenSaturation(0.3333f);
        mix.setBlueSaturation(0.3333f);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        const std::vector<uint8_t> px = readPixels(0, 0, kWidth, kHeight);
        double green = 0.0;
        for (size_t i = 1; i < px.size(); i += 4) green += px[i];
        const double lift = green / double(px.size() / 4) - c.beneath;
        EXPECT_GE(lift, c.minLift);
        EXPECT_LE(lift, c.maxLift);
    }
}

TEST_F(Renderers, AdvectWithoutTargetOrDropsPictureDrawsNothing) {
    AdvectRig rig;
    fillPainting(rig.advect);
    const std::vector<uint8_t> before = rig.advect.pixels();
    rig.radial.clear(0.5f, 0.5f, 0.0f, 1.0f);
    for (int which = 0; which < 2; ++which) {
        rig.advect.bind();
        rig.brush.setVelocityRadialTextureID(rig.flow, which == 0 ? 0u : rig.radial.texture);
        rig.brush.setFBOID(which == 0 ? rig.advect.texture : 0u);
        rig.brush.draw();
        EXPECT_EQ(rig.advect.pixels(), before) << which;
    }
    EXPECT_EQ(rig.brush.drawCount(), 2);
}

TEST_F(Renderers, ResizeSurfaceTakesTheNewSize) {
    // The radial brush maps surface pixels through its size: after a resize
    // to half the size, the same position lands twice as far in.
    Target radial(90, 160);
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    brush->resizeSurface(kSurfaceW / 2.0f, kSurfaceH / 2.0f);
    EXPECT_FLOAT_EQ(brush->width(), kSurfaceW / 2.0f);
    EXPECT_FLOAT_EQ(brush->height(), kSurfaceH / 2.0f);
    radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    drawDrop(*brush, {45.0f, 80.0f, 30.0f, 0.0f, 0.1f});
    const std::vector<uint8_t> pixels = radial.pixels();
    EXPECT_GT(decode(pixels, radial.width, 22, 40).water, 0.3f);
    EXPECT_EQ(decode(pixels, radial.width, 11, 20).water, 0.0f);

    // The advect brush gets the full surface after a rebuild and draws into
    // a target of another size: its copy follows the viewport.
    AdvectRig rig;
    fillPainting(rig.advect);
    rig.radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
    rig.advectOnce();
    Target larger(300, 533);
    fillPainting(larger);
    const std::vector<uint8_t> before = larger.pixels();
    rig.brush.resizeSurface(kSurfaceW, kSurfaceH);
    EXPECT_FLOAT_EQ(rig.brush.width(), kSurfaceW);
    larger.bind();
    rig.brush.setFBOID(larger.texture);
    rig.brush.draw();
    EXPECT_EQ(larger.pixels(), before);
    EXPECT_EQ(RendererProbe::gl(rig.brush).previous.width, 300);
    EXPECT_EQ(RendererProbe::gl(rig.brush).previous.height, 533);

    Lumora::LMDrawMixWaterBrush mix;
    mix.initialize(10, 10, 0);
    mix.resizeSurface(kWidth, kHeight);
    Lumora::LMDrawBackground background;
    background.initialize(10, 10);
    background.resizeSurface(kWidth, kHeight);
    EXPECT_FLOAT_EQ(mix.width(), kWidth);
    EXPECT_FLOAT_EQ(background.height(), kHeight);
}

TEST(ShaderProgram, BuildFailuresAreLoggedWithStageAndInfoLogAndLeaveNothing) {
    testsupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* const vertex =
        "attribute vec2 aPosition; varying vec2 vUv;"
        "void main() { vUv = aPosition; gl_Position = vec4(aPosition, 0.0, 1.0); }";
    const char* const fragment =
        "precision mediump float; varying vec2 vUv;"
        "void main() { gl_FragColor = vec4(vUv, 0.0, 1.0); }";
    const char* const attributes[] = {"aPosition"};
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* expected;
    };
    const Case cases[] = {
        {"void main() { gl_Position = oops; }", fragment,
         "E/kiv.zo: Probe: vertex shader failed to compile: "},
        {vertex, "precision mediump float; void main() { gl_FragColor = 1; }",
         "E/kiv.zo: Probe: fragment shader failed to compile: "},
        // Compiles, but reads a varying the vertex stage never writes.
        {vertex,
         "precision mediump float; varying vec3 vMissing;"
         "void main() { gl_FragColor = vec4(vMissing, 1.0); }",
         "E/kiv.zo: Probe: program failed to link: "},
    };
    const GLObjectCount start = countGLObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        platform::LogCapture log;
        EXPECT_EQ(Lumora::render::buildProgram("Probe", c.vertex, c.fragment, attributes, 1), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        ASSERT_EQ(line.compare(0, std::string(c.expected).size(), c.expected), 0) << line;
        EXPECT_GT(line.size(), std::string(c.expected).size()) << "the info log follows";
        EXPECT_EQ(countGLObjects(), start);
    }
    platform::LogCapture log;
    const unsigned program = Lumora::render::buildProgram("Probe", vertex, fragment, attributes, 1);
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(log.lines().empty());
    // The shader objects go once linked; only the program stays.
    EXPECT_EQ(countGLObjects().shaders, start.shaders);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every renderer, set up as the pipeline sets it up, with something to draw.
struct AllRenderers {
    Target radial{9, 16};
    Target advect{72, 120};
    Lumora::LMDrawBackground background;
    Lumora::LMDrawRadialWaterBrush radialBrush;
    Lumora::LMDrawBGAdvectWaterBrush advectBrush;
    Lumora::LMDrawMixWaterBrush mix;

    AllRenderers() {
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        radialBrush.initialize(kWidth, kHeight);
        radialBrush.setRectAlign(1);
        radialBrush.setGraphTexture("Tube");
        radialBrush.setMaskTexture("Mask1");
        advectBrush.initialize(kWidth * 0.6f, kHeight * 0.6f, 0);
        advectBrush.setBGTexture("bg", false);
        advectBrush.setRadialVectorScalar(3.6f);
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        radial.clear(0, 0, 0, 0);
        advect.clear(0, 0, 0, 0);
    }
    // One frame with a drop; the screen is left bound.
    void frame(float dropSize = 60.0f) {
        radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        drawDrop(radialBrush, {60.0f, 100.0f, dropSize, 0.0f, 0.1f});
        advect.bind();
        advectBrush.setVelocityRadialTextureID(0, radial.texture);
        advectBrush.setFBOID(advect.texture);
        advectBrush.draw();
        bindScreen();
        background.draw();
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        mix.draw();
    }
    void contextChanged() {
        background.contextChanged();
        radialBrush.contextChanged();
        advectBrush.contextChanged();
        mix.contextChanged();
    }
};

// One rule for what any draw() leaves: no texture of its own on any unit,
// unit 0 active, blending and the scissor test off; the caller's framebuffer
// and viewport as they were.
TEST_F(Renderers, EveryDrawLeavesTheSameStateBehind) {
    AllRenderers all;
    all.frame();
    struct Case {
        const char* label;
        std::function<void(AllRenderers&)> draw;
    };
    const Case cases[] = {
        {"LMDrawBackground", [](AllRenderers& a) { bindScreen(); a.background.draw(); }},
        {"LMDrawMixWaterBrush",
         [](AllRenderers& a) {
             bindScreen();
             a.mix.setAlphaDensityTextureID(a.radial.texture, a.advect.texture);
             a.mix.draw();
         }},
        {"LMDrawRadialWaterBrush",
         [](AllRenderers& a) {
             a.radial.bind();
             // The drop goes out with the batch, which follows the rule.
             drawDrop(a.radialBrush, {60.0f, 100.0f, 60.0f, 0.0f, 0.1f});
             Lumora::render::flushDeferredDraws();
         }},
        {"LMDrawBGAdvectWaterBrush",
         [](AllRenderers& a) {
             a.advect.bind();
             a.advectBrush.setVelocityRadialTextureID(0, a.radial.texture);
             a.advectBrush.setFBOID(a.advect.texture);
             a.advectBrush.draw();
         }},
    };
    // A texture of the caller's on the highest unit the renderers use and
    // on one above: a renderer that binds a unit leaves 0 there, any other
    // unit keeps what the caller bound.
    GLuint callers = 0;
    glGenTextures(1, &callers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int unit : {3, 4}) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, callers);
        }
        glActiveTexture(GL_TEXTURE2);
        glEnable(GL_BLEND);
        c.draw(all);
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        c.draw(all);
        GLint after = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
        EXPECT_EQ(after, framebuffer);
        GLint viewportAfter[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewportAfter);
        EXPECT_TRUE(std::equal(viewport, viewport + 4, viewportAfter));

        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        for (int unit = 0; unit < 8; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            if (unit == 4) {
                EXPECT_EQ(bound, GLint(callers)) << "a unit it does not use is the caller's";
            } else {
                EXPECT_TRUE(bound == 0 || bound == GLint(callers)) << "unit " << unit;
            }
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        GLint buffer = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_EQ(buffer, 0);
    }
    glDeleteTextures(1, &callers);
}

// The painting's look is drawn into the mix brush's layer only in frames
// where the painting or the look's parameters changed; the composite alone
// otherwise, with the same pixels.
// Where only the painting changed, the look layer is drawn again only as
// far as its reads reach what changed, and must then hold what the layer
// drawn whole holds: a texel of the painting changed, a drop come into the
// drops' picture, one gone from it.
TEST_F(Renderers, LookLayerDrawnInPartHoldsWhatTheWholeLayerHolds) {
    // A texel of the advect target, or of the radial one.
    auto setTexel = [](const Target& t, int x, int y, const uint8_t rgba[4]) {
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    auto noteTexel = [](const Target& t, int x, int y) {
        Lumora::render::noteDrawnRegion(t.texture, t.width, t.height, (x + 0.5f) / t.width,
                                        (y + 0.5f) / t.height, (x + 0.5f) / t.width,
                                        (y + 0.5f) / t.height);
    };
    const uint8_t dark[4] = {20, 30, 60, 255};
    const uint8_t drop[4] = {128, 128, 200, 255};
    const uint8_t dry[4] = {128, 128, 0, 0};
    struct Case {
        const char* what;
        std::function<void(AllRenderers&)> change;
    };
    const Case cases[] = {
        {"a texel of the painting",
         [&](AllRenderers& all) {
             setTexel(all.advect, 5, 110, dark);
             noteTexel(all.advect, 5, 110);
         }},
        {"a drop come",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
         }},
        {"a drop gone",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             // Cleared, as the frame's clear does: no note.
             setTexel(all.radial, 0, 14, dry);
             noteTexel(all.advect, 60, 100);
         }},
        {"a drop gone after a frame without drops",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             setTexel(all.radial, 0, 14, dry);
             noteTexel(all.advect, 60, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> layers[2];
        unsigned partLooks[2] = {0, 0};
        for (int whole = 0; whole < 2; ++whole) {
            AllRenderers all;
            auto& gl = RendererProbe::gl(all.mix);
            gl.wholeLooks = whole == 1;
            // The layer's first draw knows nothing of what came before. A
            // small drop, so that the drops' picture changes in part.
            all.frame(12.0f);
            all.frame(12.0f);
            // Paint all over, so that a change shows in its neighbours too.
            fillPainting(all.advect);
            Lumora::render::noteDrawnInto(all.advect.texture, all.advect.width,
                                          all.advect.height);
            bindScreen();
            all.mix.draw();
            c.change(all);
            bindScreen();
            all.mix.draw();
            glBindFramebuffer(GL_FRAMEBUFFER, gl.look.framebuffer.name);
            layers[whole] = readPixels(0, 0, gl.look.texture.width, gl.look.texture.height);
            partLooks[whole] = gl.partLooks;
        }
        EXPECT_GT(partLooks[0], 0u);
        EXPECT_EQ(partLooks[1], 0u);
        EXPECT_TRUE(layers[0] == layers[1]);
    }
}

TEST_F(Renderers, LookLayerIsRedrawnOnlyWhenThePaintingOrItsParametersChange) {
    AllRenderers all;
    all.frame();
    const int& looks = RendererProbe::gl(all.mix).lookDraws;
    auto composite = [&] {
        bindScreen();
        all.mix.setAlphaDensityTextureID(all.radial.texture, all.advect.texture);
        all.mix.draw();
        return readPixels(0, 0, kWidth, kHeight);
    };
    const std::vector<uint8_t> painted = composite();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool redrawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"the painting advected",
         [&] {
             all.advect.bind();
             all.advectBrush.draw();
         },
         true},
        {"brightness", [&] { all.mix.setBrightness(1.1f); }, true},
        {"the same brightness again", [&] { all.mix.setBrightness(1.1f); }, false},
        {"saturation", [&] { all.mix.setSaturation(0.8f); }, true},
        {"a channel's saturation", [&] { all.mix.setBlueSaturation(1.3f); }, true},
        {"the surface", [&] { all.mix.resizeSurface(kWidth, kHeight); }, true},
        {"the background", [&] { all.mix.setBGTexture("bg", true); }, false},
        {"the context", [&] { all.mix.contextChanged(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = RendererProbe::gl(all.mix).lookDraws;
        c.change();
        composite();
        EXPECT_EQ(looks, before + (c.redrawn ? 1 : 0));
    }
    // The layer kept gives the picture the layer drawn afresh gave.
    all.mix.setBrightness(1.0f);
    all.mix.setBGTexture("bg", false);
    const std::vector<uint8_t> fresh = composite();
    const int kept = looks;
    EXPECT_EQ(composite(), fresh);
    EXPECT_EQ(looks, kept);
    EXPECT_NE(fresh, painted) << "the painting was advected and regraded meanwhile";
}

TEST_F(Renderers, ObjectsAreMadeOncePerContextAndDeletedWithTheRenderers) {
    {
        AllRenderers all;
        all.frame();
        const GLObjectCount made = countGLObjects();
        // One a renderer, the mix brush's look layer pass and the advect
        // brush's measure of the flow.
        EXPECT_EQ(made.programs, start.programs + 6);
        // Three quads and the drops' stream.
        EXPECT_EQ(made.buffers, start.buffers + 4);
        // The test's two targets and the look layer's; without a flow
        // there is nothing to measure.
        EXPECT_EQ(made.framebuffers, start.framebuffers + 3);
        EXPECT_EQ(made.shaders, start.shaders);
        for (int i = 0; i < 5; ++i) all.frame();
        EXPECT_EQ(countGLObjects(), made);
    }
    // The renderers' own objects are gone; what remains are the two
    // targets' (deleted just now too) and the registry's uploads.
    Lumora::LMTextureManager::ReleaseInstance();
    EXPECT_EQ(countGLObjects(), start);
}

TEST_F(Renderers, ContextChangedForgetsWithoutDeletingAndRebuildsOnNextUse) {
    AllRenderers all;
    all.frame();
    const std::vector<uint8_t> first = readPixels(0, 0, kWidth, kHeight);
    const GLObjectCount made = countGLObjects();

    all.contextChanged();
    EXPECT_EQ(countGLObjects(), made) << "nothing deleted";
    EXPECT_EQ(RendererProbe::gl(all.mix).program.name, 0u);
    EXPECT_EQ(RendererProbe::gl(all.advectBrush).previous.name, 0u);
    EXPECT_EQ(RendererProbe::gl(all.radialBrush).stream.name, 0u);
    EXPECT_EQ(RendererProbe::gl(all.background).program.name, 0u);

    // Here the context lives on, so the forgotten objects stay and the
    // rebuilt ones come on top: six programs, four buffers, the scratch
    // copy, the paper and the look layer with its framebuffer.
    all.advect.clear(0, 0, 0, 0);
    all.frame();
    const GLObjectCount rebuilt = countGLObjects();
    EXPECT_EQ(rebuilt.programs, made.programs + 6);
    EXPECT_EQ(rebuilt.buffers, made.buffers + 4);
    EXPECT_EQ(rebuilt.textures, made.textures + 3);
    EXPECT_EQ(rebuilt.framebuffers, made.framebuffers + 1);
    EXPECT_LE(largestDifference(readPixels(0, 0, kWidth, kHeight), first), 1);
}

TEST_F(Renderers, BrokenShaderIsReportedOnceAndItsRendererDrawsNothing) {
    const char* const broken = "precision mediump float; void main() { gl_FragColor = nope; }";
    struct Case {
        const char* label;
        std::function<void(AllRenderers&)> breakIt;
        std::function<void(AllRenderers&)> draw;
        std::function<std::vector<uint8_t>(AllRenderers&)> look;
    };
    auto screen = [](AllRenderers&) {
        bindScreen();
        return readPixels(0, 0, kWidth, kHeight);
    };
    const Case cases[] = {
        {"LMDrawBackground",
         [&](AllRenderers& a) { RendererProbe::gl(a.background).fragmentSource = broken; },
         [](AllRenderers& a) { bindScreen(); a.background.draw(); }, screen},
        {"LMDrawMixWaterBrush",
         [&](AllRenderers& a) { RendererProbe::gl(a.mix).fragmentSource = broken; },
         [](AllRenderers& a) {
             bindScreen();
             a.mix.setAlphaDensityTextureID(a.radial.texture, a.advect.texture);
             a.mix.draw();
         },
         screen},
        {"LMDrawRadialWaterBrush",
         [&](AllRenderers& a) { RendererProbe::gl(a.radialBrush).fragmentSource = broken; },
         [](AllRenderers& a) {
             a.radial.bind();
             drawDrop(a.radialBrush, {60.0f, 100.0f, 60.0f, 0.0f, 0.1f});
         },
         [](AllRenderers& a) { return a.radial.pixels(); }},
        {"LMDrawBGAdvectWaterBrush",
         [&](AllRenderers& a) { RendererProbe::gl(a.advectBrush).fragmentSource = broken; },
         [](AllRenderers& a) {
             a.advect.bind();
             a.advectBrush.setVelocityRadialTextureID(0, a.radial.texture);
             a.advectBrush.setFBOID(a.advect.texture);
             a.advectBrush.draw();
         },
         [](AllRenderers& a) { return a.advect.pixels(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AllRenderers all;
        // A shader already built stays until the context changes.
        all.contextChanged();
        c.breakIt(all);
        bindScreen();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        all.radial.clear(0.5f, 0.5f, 0.0f, 1.0f);
        fillPainting(all.advect);
        const std::vector<uint8_t> before = c.look(all);

        platform::LogCapture log;
        c.draw(all);
        c.draw(all);
        EXPECT_EQ(c.look(all), before);
        ASSERT_EQ(log.lines().size(), 1u) << "logged once, not every frame";
        const std::string expected = std::string("E/kiv.zo: ") + c.label +
                                     ": fragment shader failed to compile: ";
        EXPECT_EQ(log.lines()[0].compare(0, expected.size(), expected), 0) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("nope"), std::string::npos) << "the info log names it";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
