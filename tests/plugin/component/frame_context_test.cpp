// A lost GL context: the set-up kept and the objects made again on the next
// draw, released targets coming back, and an earlier context's objects
// forgotten, not deleted, when the loss was never announced.

#include "FramePipelineFixture.h"

namespace {

// The announced loss: contextChanged drops the names at once but keeps the drops, the settings and
// the ready flag, and the next drawScene makes the objects again without running the set-up.
TEST_F(FramePipeline, LostContextKeepsSetUpAndRestoresObjectsOnNextDraw) {
    Parts p = makeReady(720, 1280);
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 1));

    replaceContext();
    // An ASSERT inside replaceContext leaves that helper only, so the test has to stop itself.
    if (HasFatalFailure()) return;
    Lumora::LMTextureManager::getInstancePtr()->contextChanged();
    component->contextChanged();
    // replaceContext set start to the host's own objects, which may carry the old names. Deleting
    // one of those names here would lower the count.
    EXPECT_EQ(countGLObjects(), start) << "deleted names of the old context in the new one";

    EXPECT_TRUE(p.glReady());
    EXPECT_EQ(p.flowTexture(), 0u);
    for (const RenderTarget* t : {&p.radialTarget(), &p.advectTarget()}) {
        EXPECT_EQ(t->framebuffer, 0u);
        EXPECT_EQ(t->texture, 0u);
        EXPECT_EQ(t->renderbuffer, 0u);
    }

    // A set-up would run the reset: it would drop the drop and restore the
    // preset brightness.
    p.mixBrush().setBrightness(2.0f);
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    component->drawScene();

    // 2.0 rather than the preset's 1.35 shows that no reset ran in this frame.
    EXPECT_FLOAT_EQ(p.mixBrush().settings().brightness, 2.0f);
    ASSERT_EQ(p.drops().size(), 1u);
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 18, 32));
    EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
    EXPECT_TRUE(glIsTexture(p.flowTexture()));
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, p.flowTexture());
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);
    EXPECT_EQ(p.mixBrush().settings().alphaTexture, p.radialTarget().texture);
    EXPECT_EQ(p.mixBrush().settings().densityTexture, p.advectTarget().texture);
    EXPECT_TRUE(p.advectPrimed());
    const GLObjectCount now = countGLObjects();
    // The component's two targets, the mix brush's look layer and the
    // advect brush's measure of the flow.
    EXPECT_NE(Lumora::RendererGLAccess::gl(p.mixBrush()).look.framebuffer.name, 0u);
    EXPECT_NE(Lumora::RendererGLAccess::gl(p.advectBrush()).reachFramebuffer.name, 0u);
    // The four framebuffers are the two targets and one for each of the two brushes; of these only
    // the targets come with a renderbuffer, hence two below.
    EXPECT_EQ(now.framebuffers, start.framebuffers + 4);
    EXPECT_EQ(now.renderbuffers, start.renderbuffers + 2);
    // The flow still comes from the noise, portrait-scaled.
    EXPECT_TRUE(flowIs(p.flowTexture(), kPortraitFlow));

    component->drawScene();
    EXPECT_EQ(countGLObjects(), now) << "restored more than once";
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, ReleasedTargetsComeBackOnNextDraw) {
    Parts p = makeReady(720, 1280);
    const GLObjectCount ready = countGLObjects();
    const GLuint flow = p.flowTexture();

    for (int code : {93, 118}) {
        SCOPED_TRACE(code);
        component->handleCommand(code);
        EXPECT_EQ(p.radialTarget().framebuffer, 0u);
        EXPECT_EQ(p.advectTarget().texture, 0u);
        // Each target owns one framebuffer, one texture and one renderbuffer, so a release lowers
        // each count by two. The flow texture and the brushes' framebuffers stay.
        const GLObjectCount released = countGLObjects();
        EXPECT_EQ(released.framebuffers, ready.framebuffers - 2);
        EXPECT_EQ(released.textures, ready.textures - 2);
        EXPECT_EQ(released.renderbuffers, ready.renderbuffers - 2);

        p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
        component->drawScene();
        EXPECT_EQ(countGLObjects(), ready);
        EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 18, 32));
        EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
        EXPECT_EQ(p.flowTexture(), flow) << "the flow texture was still there";
        EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);
        EXPECT_EQ(p.mixBrush().settings().alphaTexture, p.radialTarget().texture);
        // Otherwise the second round would paint two drops.
        p.drops().clear();
    }
}

TEST_F(FramePipeline, ObjectsOfAnUnannouncedEarlierContextAreForgottenNotDeleted) {
    // Each path that deletes the component's objects, run after the context
    // was re-created without a word to the component.
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*run)(WaterColorComponent&);
        bool createsTargets;
    };
    const Case cases[] = {
        {"command 95", [](WaterColorComponent& c) { c.handleCommand(95); }, true},
        {"command 98", [](WaterColorComponent& c) { c.handleCommand(98); }, true},
        {"command 93", [](WaterColorComponent& c) { c.handleCommand(93); }, false},
        {"flow build", [](WaterColorComponent& c) { c.buildFlowField("Noise"); }, false},
        {"destruction", [](WaterColorComponent&) {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Parts p = makeReady(720, 1280);
        // A copy, since the calls below may overwrite the component's names.
        const RenderTarget stale = p.radialTarget();
        replaceContext();
        if (HasFatalFailure()) return;
        // The test means something only when the host's new objects reuse the component's old
        // names: a wrong delete would then remove a host object, and hostObjectsLive would see it.
        ASSERT_TRUE(glIsTexture(stale.texture)) << "the host holds the old names";
        ASSERT_TRUE(glIsFramebuffer(stale.framebuffer)) << "the host holds the old names";

        k.run(*component);
        EXPECT_TRUE(hostObjectsLive());
        if (k.createsTargets) {
            // New targets in the new context, of the right size.
            EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 18, 32));
            EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
            const GLObjectCount now = countGLObjects();
            // Two, not four: no frame is drawn in the new context, so the brushes have not made
            // framebuffers of their own again.
            EXPECT_EQ(now.framebuffers, start.framebuffers + 2);
            EXPECT_EQ(now.renderbuffers, start.renderbuffers + 2);
        }
        // For the "destruction" case this delete is the path under test, and in each round it
        // frees the pointer for the next makeReady.
        delete component;
        component = nullptr;
        EXPECT_TRUE(hostObjectsLive());
        Lumora::LMTextureManager::ReleaseInstance();
        EXPECT_EQ(countGLObjects(), start) << "what the new context holds now is the host's";
        // The host's objects go too, and start is taken anew, as TearDown compares against it
        // after the last round.
        for (GLuint t : hostTextures) glDeleteTextures(1, &t);
        for (GLuint f : hostFramebuffers) glDeleteFramebuffers(1, &f);
        for (GLuint r : hostRenderbuffers) glDeleteRenderbuffers(1, &r);
        start = countGLObjects();
    }
}

}  // namespace
