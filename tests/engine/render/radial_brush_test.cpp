// The radial brush on a real context: where its drops land, what they lay
// down, and how a frame's drops go out as one batch.

#include <cmath>

#include "RendererRig.h"

namespace {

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
            if (flushEach) Lumora::render::FrameNotes::current().flush();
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
    Lumora::render::FrameNotes::current().flush();

    EXPECT_EQ(paint(false), oneByOne);
    int wet = 0;
    for (size_t i = 3; i < oneByOne.size(); i += 4) wet += oneByOne[i] > 0;
    EXPECT_GT(wet, radial.width * radial.height / 3) << "the drops cover much of the target";
}

// The drops' note tells the advect pass and the look layer where the drops'
// picture may differ from its clear colour; it stops short of the quads,
// whose rims are 0. Every texel a batch changed must have its centre in
// the note, whatever the drops' sizes (from less than a texel to beyond the
// surface), masks, water and place, on a coarse target and a fine one.
TEST_F(Renderers, RadialNoteHoldsEveryTexelTheDropsChange) {
    struct Case {
        int width, height;
    };
    const Case targets[] = {{9, 16}, {90, 160}};
    const char* const masks[] = {"Mask1", "none"};
    std::unique_ptr<Lumora::LMDrawRadialWaterBrush> brush(newRadialBrush());
    const int reader = 0;
    for (const Case& c : targets) {
        Target radial(c.width, c.height);
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", round " << round);
            radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
            const std::vector<uint8_t> clear = radial.pixels();
            // The reader's first take is the whole texture (rule 3).
            Lumora::render::FrameNotes::current().take(radial.texture, &reader);
            const float size = 10.0f * std::pow(1.25f, static_cast<float>(round));
            brush->setMaskTexture(masks[round % 2]);
            drawDrop(*brush, {37.0f + 11.0f * round, 71.0f + 23.0f * round, size, 0.0f, 0.1f});
            drawDrop(*brush,
                     {300.0f - 7.0f * round, 560.0f - 13.0f * round, size * 0.6f, 0.3f, 0.5f});
            // A wash drop: half the water, the wash's step.
            drawDrop(*brush, {180.0f, 320.0f - 9.0f * round, size * 0.8f, 0.5f, 0.8f});
            const std::vector<uint8_t> pixels = radial.pixels();
            const Lumora::render::DrawnRegion note =
                Lumora::render::FrameNotes::current().take(radial.texture, &reader);
            ASSERT_TRUE(note.any);
            int changed = 0, outside = 0;
            for (int y = 0; y < radial.height; ++y) {
                for (int x = 0; x < radial.width; ++x) {
                    const size_t k = (static_cast<size_t>(y) * radial.width + x) * 4;
                    if (std::equal(&pixels[k], &pixels[k] + 4, &clear[k])) continue;
                    ++changed;
                    const float u = (x + 0.5f) / radial.width;
                    const float v = (y + 0.5f) / radial.height;
                    outside += u < note.x0 || u > note.x1 || v < note.y0 || v > note.y1;
                }
            }
            EXPECT_GT(changed, 0);
            EXPECT_EQ(outside, 0) << "texels changed outside the note (" << note.x0 << ", "
                                  << note.y0 << ") to (" << note.x1 << ", " << note.y1 << ")";
        }
    }
    brush->setMaskTexture("Mask1");
    Lumora::render::FrameNotes::forgetReader(&reader);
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
            for (int tx = 0; tx < radial.width; ++tx)
                water += decode(pixels, radial.width, tx, y).water;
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
                        steepest = std::max(
                            steepest, std::abs(decode(pixels, radial.width, x + 1, y).water - w));
                    if (y + 1 < radial.height)
                        steepest = std::max(
                            steepest, std::abs(decode(pixels, radial.width, x, y + 1).water - w));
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

}  // namespace
