// The advect pass on a real context: what it carries, where, and how far a
// pass over part of the target reaches.

#include "RendererRig.h"

namespace {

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

// A flow texture of the advect rig's target size, still but for a band of
// rows (from the bottom) that flows at vx, vy.
GLuint bandFlow(float vx, float vy, int from, int to) {
    const int width = 216, height = 384;
    const uint8_t still[3] = {127, 127, 0};
    const uint8_t flowing[3] = {static_cast<uint8_t>((vx + 0.5f) * 255.0f),
                                static_cast<uint8_t>((vy + 0.5f) * 255.0f), 0};
    std::vector<uint8_t> texels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* texel = y >= from && y < to ? flowing : still;
        for (int x = 0; x < width; ++x) texels.insert(texels.end(), texel, texel + 3);
    }
    const GLuint texture =
        Lumora::render::createLinearTexture(width, height, GL_RGB, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A pass that follows drops draws only the texels their water can reach,
// and must reach as far as the flow carries the taps: one texel of strong
// water and a strong flow one way, the pass over part of the target against
// the pass over the whole of it. The flow carries the taps as far as it is
// strong where they start: a band of strong flow a quarter of the target
// away from the water, still everywhere else, carries the band's taps onto
// the water.
TEST_F(Renderers, AdvectOverPartOfTheTargetReachesAsFarAsTheFlowCarries) {
    struct Flow {
        float x, y;
        // Rows of a band of flow (bandFlow); none, the flow everywhere.
        int bandFrom = 0, bandTo = 0;
    };
    for (const Flow flow : {Flow{0.0f, 0.3f}, Flow{0.0f, -0.3f}, Flow{0.15f, 0.0f},
                            Flow{-0.15f, 0.0f}, Flow{0.1f, -0.25f}, Flow{0.0f, 0.0f},
                            Flow{0.0f, 0.3f, 77, 124}, Flow{0.0f, -0.3f, 283, 330}}) {
        SCOPED_TRACE(testing::Message() << flow.x << ", " << flow.y << ", rows " << flow.bandFrom
                                        << " to " << flow.bandTo);
        std::vector<uint8_t> painted[2];
        unsigned partPasses[2] = {0, 0};
        for (int whole = 0; whole < 2; ++whole) {
            AdvectRig rig;
            glDeleteTextures(1, &rig.flow);
            rig.flow = flow.bandTo > flow.bandFrom
                           ? bandFlow(flow.x, flow.y, flow.bandFrom, flow.bandTo)
                           : uniformFlow(flow.x, flow.y);
            Lumora::render::RenderOptions options;
            options.wholePasses = whole == 1;
            const Lumora::render::ScopedRenderOptions drawn(options);
            Lumora::render::currentStatistics() = Lumora::render::RenderStatistics{};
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
            Lumora::render::FrameNotes::current().noteRegion(
                rig.radial.texture, 9, 16, 4.5f / 9.0f, 8.5f / 16.0f, 4.5f / 9.0f, 8.5f / 16.0f);
            rig.advectOnce();
            painted[whole] = rig.advect.pixels();
            partPasses[whole] = Lumora::render::currentStatistics().advectPartPasses;
        }
        EXPECT_EQ(partPasses[0], 1u) << flow.x << ", " << flow.y;
        EXPECT_EQ(partPasses[1], 0u);
        EXPECT_TRUE(painted[0] == painted[1]) << flow.x << ", " << flow.y;
    }
}

// Whatever made the pass forget what it knew, the pass after the next whole
// one follows the drops again and draws only where their water reaches.
TEST_F(Renderers, AdvectFollowsTheDropsAgainAfterItForgot) {
    struct Case {
        const char* what;
        std::function<void(AdvectRig&)> forget;
    };
    const Case cases[] = {
        {"nothing", [](AdvectRig&) {}},
        {"the context changed", [](AdvectRig& rig) { rig.brush.contextChanged(); }},
        {"the surface resized",
         [](AdvectRig& rig) { rig.brush.resizeSurface(kSurfaceW * 0.6f, kSurfaceH * 0.6f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvectRig rig;
        const unsigned& partPasses = Lumora::render::currentStatistics().advectPartPasses;
        Lumora::render::currentStatistics() = Lumora::render::RenderStatistics{};
        fillPainting(rig.advect);
        auto wetTexel = [&] {
            rig.radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
            glEnable(GL_SCISSOR_TEST);
            glScissor(4, 8, 1, 1);
            rig.radial.clear(0.5f, 0.5f, 1.0f, 1.0f);
            glDisable(GL_SCISSOR_TEST);
            Lumora::render::FrameNotes::current().noteRegion(
                rig.radial.texture, 9, 16, 4.5f / 9.0f, 8.5f / 16.0f, 4.5f / 9.0f, 8.5f / 16.0f);
        };
        rig.advectOnce();
        wetTexel();
        rig.advectOnce();
        ASSERT_EQ(partPasses, 1u);
        c.forget(rig);
        // The first pass after may know nothing of what came before; the
        // ones after it follow the drops.
        for (int pass = 0; pass < 4; ++pass) {
            wetTexel();
            rig.advectOnce();
        }
        EXPECT_GE(partPasses, 4u);
    }
}

// A pass draws into the viewport bound at the call, reading the target's
// texels where it draws: a dry pass keeps every texel of the target, whatever
// part of it the viewport covers and whatever the pass drew into before.
TEST_F(Renderers, AdvectKeepsDryPaperTexelForTexelInAnyViewport) {
    struct Case {
        const char* what;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"the left half", 0, 0, 108, 384},
        {"the lower half", 0, 0, 216, 192},
        {"a quarter away from the corner", 54, 96, 108, 192},
        {"the whole target", 0, 0, 216, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvectRig rig;
        fillPainting(rig.advect);
        rig.radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        rig.advectOnce();
        const std::vector<uint8_t> before = rig.advect.pixels();
        for (int pass = 0; pass < 2; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, rig.advect.framebuffer);
            glViewport(c.x, c.y, c.width, c.height);
            rig.brush.setVelocityRadialTextureID(rig.flow, rig.radial.texture);
            rig.brush.setFBOID(rig.advect.texture);
            rig.brush.draw();
        }
        const std::vector<uint8_t> after = rig.advect.pixels();
        int changed = 0;
        for (size_t k = 0; k < after.size(); k += 4) {
            changed += std::equal(&after[k], &after[k] + 4, &before[k]) ? 0 : 1;
        }
        EXPECT_EQ(changed, 0) << "texels changed";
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
    auto at = [&](int x, int y) {
        return &pixels[(static_cast<size_t>(y) * rig.advect.width + x) * 4];
    };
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
        rig.brush.setVelocityRadialTextureID(flowTexture ? flowTexture : rig.flow,
                                             rig.radial.texture);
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

}  // namespace
