// A frame's passes on a real GLES 2 context: the drops into the radial
// target, the advection into the advect target, the composite, priming
// and a repaint with and without targets.

#include "FramePipelineFixture.h"

namespace {

// The expected steps are the spread, radius minus start size, divided by 100 and held to 0.1 to 1:
// spread 5 gives 0.05, raised to 0.1, 50 gives 0.5, and 300 gives 3, cut to 1.
TEST_F(FramePipeline, DropTimeStepFollowsTheSpread) {
    Parts p = makeReady(720, 1280);
    struct Case {
        float spread;
        float timeStep;
    };
    const Case cases[] = {{5, 0.1f}, {10, 0.1f}, {50, 0.5f}, {100, 1.0f}, {300, 1.0f}};
    for (const Case& c : cases) p.drops().push_back(makeDrop(100, 200, 80, 80 + c.spread, 0.3f, 0));
    std::vector<Record> drawn;
    // The recorder puts the brush's settings at each radial draw into this local vector. It is
    // detached with nullptr at the end because TearDown destroys the component after the vector is
    // gone.
    testsupport::recordDraws(p.radialBrush(), &drawn);

    component->drawScene();
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_FLOAT_EQ(drawn[i].timeStep, cases[i].timeStep) << "spread " << cases[i].spread;

    // Fading out: every live drop at 0.9, wash drops at the wash step.
    p.fadingOut() = true;
    // 0.37 is a value the spread rule would not give for this wash drop: its spread of 120 would
    // make 1.0. The first record can therefore only come from washTimeStep.
    p.washTimeStep() = 0.37f;
    p.washDrops().push_back(makeDrop(50, 60, 80, 200, 0.5f, 0));
    drawn.clear();
    component->drawScene();
    ASSERT_EQ(drawn.size(), std::size(cases) + 1);
    EXPECT_FLOAT_EQ(drawn[0].timeStep, 0.37f);
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].timeStep, 0.9f);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

// The wash drops' index 2 would pick Mask3 too, the mask the set-up leaves behind, so the first
// frame alone cannot show that the index is ignored. The second can: they are drawn with Mask2,
// left by the last live drop.
TEST_F(FramePipeline, WashDropsComeFirstWithTheMaskLeftBefore) {
    Parts p = makeReady(720, 1280);
    p.washDrops() = {makeDrop(10, 20, 50, 55, 0.5f, 2), makeDrop(30, 40, 50, 66, 0.5f, 2)};
    p.drops() = {makeDrop(100, 200, 80, 90, 0.25f, 0), makeDrop(110, 210, 80, 95, 0.75f, 1)};
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);

    component->drawScene();
    ASSERT_EQ(drawn.size(), 4u);
    // The passes into the targets change binding and viewport; drawScene has to give both back to
    // the screen.
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 720, 1280}));
    // Wash drops, whatever their own mask index, use the set-up's last mask.
    EXPECT_EQ(drawn[0].maskTexture, "Mask3");
    EXPECT_EQ(drawn[1].maskTexture, "Mask3");
    EXPECT_EQ(drawn[2].maskTexture, "Mask1");
    EXPECT_EQ(drawn[3].maskTexture, "Mask2");
    const std::vector<Drop> order = {p.washDrops()[0], p.washDrops()[1], p.drops()[0],
                                     p.drops()[1]};
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(drawn[i].x, order[i].x);
        EXPECT_FLOAT_EQ(drawn[i].y, order[i].y);
        EXPECT_FLOAT_EQ(drawn[i].z, 0.0f);
        EXPECT_FLOAT_EQ(drawn[i].sizeX, order[i].radius);
        EXPECT_FLOAT_EQ(drawn[i].sizeY, order[i].radius);
        EXPECT_FLOAT_EQ(drawn[i].alpha, order[i].alpha);
    }

    // Next frame the wash drops inherit the last live drop's mask; an index
    // outside 0..2 keeps whatever mask came before it.
    p.drops() = {makeDrop(100, 200, 80, 90, 0.25f, 2), makeDrop(110, 210, 80, 95, 0.75f, 7)};
    drawn.clear();
    component->drawScene();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].maskTexture, "Mask2");
    EXPECT_EQ(drawn[1].maskTexture, "Mask2");
    // Index 2 selects Mask3 for the first live drop, and 7 selects none, so the second is drawn
    // with Mask3 as well.
    EXPECT_EQ(drawn[2].maskTexture, "Mask3");
    EXPECT_EQ(drawn[3].maskTexture, "Mask3");
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, PaintDropsFillsRadialThenAdvectsIntoTheAdvectTarget) {
    Parts p = makeReady(1080, 1920);
    // Far outside the surface, so the radial target shows its clear colour.
    p.drops().push_back(makeDrop(-50000, -50000, 1, 2, 0.1f, 0));
    const int advectDraws = p.advectBrush().drawCount();

    // Called directly rather than through drawScene, so the state after the advect pass can be
    // seen: the advect target is still bound, with its own viewport of 1080 x 0.6 by 1920 x 0.6.
    component->paintDrops();

    EXPECT_EQ(boundFramebuffer(), GLint(p.advectTarget().framebuffer));
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 648, 1152}));
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 1);
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, p.flowTexture());
    EXPECT_EQ(p.advectBrush().settings().radialTexture, p.radialTarget().texture);
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);

    glBindFramebuffer(GL_FRAMEBUFFER, p.radialTarget().framebuffer);
    // The middle of the 27 x 48 radial target.
    const std::vector<uint8_t> px = testsupport::readPixels(13, 24, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Half of 255 is 127.5, which may be stored as 127 or 128, hence the tolerance.
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 0);
}

// Whether there are drops decides if the radial and advect passes run; the composite runs
// regardless, from what the targets already hold.
TEST_F(FramePipeline, FrameWithoutDropsOnlyComposites) {
    Parts p = makeReady(720, 1280);
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    const int advectDraws = p.advectBrush().drawCount();
    const int mixDraws = p.mixBrush().drawCount();

    component->drawScene();

    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws);
    EXPECT_EQ(p.mixBrush().drawCount(), mixDraws + 1);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, PrimingClearsBothTargetsAndAdvectsTwice) {
    Parts p = makeReady(720, 1280);
    // Both targets are painted white first, so the zero pixel read at the end can only come from
    // the clear in primeAdvection.
    for (GLuint fbo : {p.radialTarget().framebuffer, p.advectTarget().framebuffer}) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // makeReady has already primed, so the flag is lowered to show that the call raises it.
    p.advectPrimed() = false;
    const int advectDraws = p.advectBrush().drawCount();

    component->primeAdvection();

    EXPECT_TRUE(p.advectPrimed());
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 2);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 720, 1280}));
    glBindFramebuffer(GL_FRAMEBUFFER, p.radialTarget().framebuffer);
    const std::vector<uint8_t> px = testsupport::readPixels(9, 16, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// repaint primes again even when the flag is already set: the first call adds two advect passes,
// the second adds two more and one for the drop, five in all.
TEST_F(FramePipeline, RepaintPrimesThenPaintsDrops) {
    Parts p = makeReady(720, 1280);
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    const int advectDraws = p.advectBrush().drawCount();

    component->repaint();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 2);

    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    component->repaint();
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 5);
    EXPECT_EQ(boundFramebuffer(), GLint(p.advectTarget().framebuffer));
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, RepaintPrimesAndPaintsWhenOnlyTheFlowTextureIsMissing) {
    // After a lost context a create command brings the targets back, but
    // the flow texture only comes with the next frame.
    Parts p = makeReady(720, 1280);
    replaceContext();
    if (HasFatalFailure()) return;
    Lumora::LMTextureManager::getInstancePtr()->contextChanged();
    component->contextChanged();
    component->handleCommand(95);
    // These two checks pin down the case under test: targets present, flow texture absent.
    ASSERT_EQ(p.flowTexture(), 0u);
    ASSERT_NE(p.advectTarget().framebuffer, 0u);
    p.advectPrimed() = false;
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    const int advectDraws = p.advectBrush().drawCount();

    component->repaint();

    EXPECT_TRUE(p.advectPrimed());
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 3) << "two priming passes and the drops'";
    // The passes ran with texture name 0 as the flow, since nothing had rebuilt it yet.
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, 0u);
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, RepaintWithoutTargetsLeavesTheScreenAlone) {
    Parts p = make(720, 1280);
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    // A drop waits in both runs, so it is the missing targets that keep repaint from drawing, not
    // an empty list. Green on the screen shows that nothing was cleared or composited over it.
    auto screenKeepsItsColour = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, surfaceWidth(), surfaceHeight());
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const GLObjectCount before = countGLObjects();
        const int advectDraws = p.advectBrush().drawCount();
        component->repaint();
        EXPECT_EQ(countGLObjects(), before);
        EXPECT_EQ(p.advectBrush().drawCount(), advectDraws);
        EXPECT_TRUE(drawn.empty());
        // The pixel is to come from the screen, whatever repaint left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(testsupport::readPixels(5, 5, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    };

    {
        SCOPED_TRACE("before the set-up");
        screenKeepsItsColour();
    }
    component->drawScene();
    component->drawScene();
    // Pushed again because the reset in the set-up frame emptied the list.
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    drawn.clear();
    component->handleCommand(93);
    {
        SCOPED_TRACE("after a release");
        screenKeepsItsColour();
    }
    // The next frame brings the targets back and paints the drop.
    component->drawScene();
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(p.advectPrimed());
    EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

}  // namespace
