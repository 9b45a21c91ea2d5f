// A new surface on a real GLES 2 context: the renderers set up at the
// current surface, the background frame after a change and the rebuild that
// resizes every renderer.

#include "FramePipelineFixture.h"

namespace {

TEST_F(FramePipeline, InitRenderersUsesTheCurrentSurface) {
    Parts p = makeReady(1080, 1920);
    p.surfaceWidth() = 720;
    p.surfaceHeight() = 1280;

    component->initRenderers();

    EXPECT_FLOAT_EQ(p.background().width(), 720.0f);
    EXPECT_FLOAT_EQ(p.background().height(), 1280.0f);
    EXPECT_FLOAT_EQ(p.radialBrush().width(), 720.0f);
    EXPECT_FLOAT_EQ(p.radialBrush().height(), 1280.0f);
    EXPECT_FLOAT_EQ(p.advectBrush().width(), 432.0f);
    EXPECT_FLOAT_EQ(p.advectBrush().height(), 768.0f);
    EXPECT_EQ(p.advectBrush().settings().mode, 0);
    EXPECT_FLOAT_EQ(p.mixBrush().width(), 720.0f);
    EXPECT_FLOAT_EQ(p.mixBrush().height(), 1280.0f);
    EXPECT_EQ(p.mixBrush().settings().mode, 0);
}

TEST_F(FramePipeline, SurfaceChangeShowsBackgroundThenRebuilds) {
    Parts p = makeReady(1080, 1920);
    // Portrait: the flow's y component is the shortened one.
    EXPECT_TRUE(flowIs(p.flowTexture(), kPortraitFlow));
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    p.washDrops().push_back(makeDrop(100, 200, 80, 90, 0.5f, 0));
    p.fadingOut() = true;
    const GLObjectCount before = countGLObjects();
    const int backgroundDraws = p.background().drawCount();
    const int mixDraws = p.mixBrush().drawCount();
    const int advectDraws = p.advectBrush().drawCount();

    component->surfaceChanged(1920, 1080);
    component->drawScene();

    EXPECT_EQ(p.background().drawCount(), backgroundDraws + 1);
    EXPECT_EQ(p.mixBrush().drawCount(), mixDraws);
    EXPECT_TRUE(p.resizePending());
    EXPECT_EQ(p.drops().size(), 1u);
    EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 648, 1152)) << "old targets kept";

    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    component->drawScene();

    EXPECT_FALSE(p.resizePending());
    EXPECT_TRUE(p.drops().empty());
    EXPECT_TRUE(p.washDrops().empty());
    EXPECT_FALSE(p.fadingOut());
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 48, 27));
    EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 1152, 648));
    EXPECT_EQ(countGLObjects().framebuffers, before.framebuffers);
    EXPECT_EQ(countGLObjects().renderbuffers, before.renderbuffers);
    // Size rule on the new surface.
    EXPECT_NEAR(p.baseDropSize(), 302.4f, 1e-3);
    EXPECT_FLOAT_EQ(p.radialBrush().settings().ratioX, 0.5625f);
    EXPECT_FLOAT_EQ(p.radialBrush().settings().ratioY, 1.0f);
    // Flow rebuilt for landscape: now the x component is shortened.
    EXPECT_TRUE(glIsTexture(p.flowTexture()));
    EXPECT_TRUE(flowIs(p.flowTexture(), kLandscapeFlow));
    // Primed and composited in that same frame.
    EXPECT_TRUE(p.advectPrimed());
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 2);
    EXPECT_EQ(p.mixBrush().drawCount(), mixDraws + 1);
    EXPECT_EQ(p.mixBrush().settings().alphaTexture, p.radialTarget().texture);
    EXPECT_EQ(p.mixBrush().settings().densityTexture, p.advectTarget().texture);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 1920, 1080}));
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, RebuildResizesEveryRendererToTheWholeSurfaceAndLeavesTheMask) {
    Parts p = makeReady(1080, 1920);
    // What the rebuild sets again shows as "bg" and "Tube"; the mask it
    // leaves alone stays what the last drop chose.
    p.radialBrush().setMaskTexture("Mask1");
    p.radialBrush().setGraphTexture("other");
    p.advectBrush().setBGTexture("other", true);
    p.mixBrush().setBGTexture("other", true);
    p.background().setTexture("other");
    Lumora::LMIRenderer* const renderers[] = {&p.radialBrush(), &p.advectBrush(), &p.mixBrush(),
                                              &p.background()};
    const char* const names[] = {"radial", "advect", "mix", "background"};
    component->surfaceChanged(1920, 1080);
    component->drawScene();  // the background alone
    p.background().setTexture("other");
    Lumora::RendererCallLog log;
    for (Lumora::LMIRenderer* r : renderers) testsupport::logCalls(*r, &log);

    component->drawScene();

    for (Lumora::LMIRenderer* r : renderers) testsupport::logCalls(*r, nullptr);
    std::vector<std::pair<const Lumora::LMIRenderer*, const char*>> named;
    for (int k = 0; k < 4; ++k) named.push_back({renderers[k], names[k]});
    const std::vector<std::string> calls = testsupport::describeCalls(log, named);
    // Every renderer, the advect brush too, takes the whole new surface;
    // then the priming passes and the composite.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "radial resizeSurface 1920x1080", "advect resizeSurface 1920x1080",
                         "mix resizeSurface 1920x1080", "background resizeSurface 1920x1080",
                         "advect draw 1920x1080", "advect draw 1920x1080", "mix draw 1920x1080"}));
    EXPECT_EQ(p.radialBrush().settings().maskTexture, "Mask1");
    EXPECT_EQ(p.radialBrush().settings().graphTexture, "Tube");
    EXPECT_EQ(p.advectBrush().settings().bgTexture, "bg");
    EXPECT_FALSE(p.advectBrush().settings().bgFlag);
    EXPECT_EQ(p.mixBrush().settings().bgTexture, "bg");
    EXPECT_FALSE(p.mixBrush().settings().bgFlag);
    EXPECT_EQ(p.background().textureName(), "bg");
}

}  // namespace
