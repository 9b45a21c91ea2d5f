// The component's commands: making targets, the reset and fade flags,
// reselecting the renderers' textures, and the ones that do nothing.

#include "FramePipelineFixture.h"

namespace {

// Command 93 releases both targets first, so each create command starts from none and has to bring
// the census back to the ready count. The sizes follow from the surface: 720 x 1280 times 0.025 is
// 18 x 32, and times 0.6 is 432 x 768.
TEST_F(FramePipeline, CreateCommandsMakeTargetsWithoutLeaking) {
    Parts p = makeReady(720, 1280);
    const GLObjectCount ready = countGLObjects();

    for (int code : {95, 98}) {
        SCOPED_TRACE(code);
        component->handleCommand(93);
        component->handleCommand(code);
        EXPECT_EQ(countGLObjects(), ready);
        EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 18, 32));
        EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
        // Over live targets: the old ones go rather than leak.
        component->handleCommand(code);
        EXPECT_EQ(countGLObjects(), ready);
    }
}

TEST_F(FramePipeline, ResetAndFadeCommandsSetTheirFlags) {
    Parts p = makeReady(720, 1280);
    component->handleCommand(90);
    EXPECT_TRUE(p.resetRequested());
    EXPECT_FALSE(p.fadingOut());
    for (int code : {91, 122}) {
        // The accessor returns a reference to the component's own flag; without clearing it, code
        // 122 would pass on what 91 had set.
        p.fadingOut() = false;
        component->handleCommand(code);
        EXPECT_TRUE(p.fadingOut()) << code;
    }
}

TEST_F(FramePipeline, TextureCommandsReselectTheRendererTextures) {
    Parts p = makeReady(720, 1280);
    for (int code : {94, 120}) {
        SCOPED_TRACE(code);
        // These settings are moved off their expected values before each code, so a command that
        // did nothing would fail the checks below.
        p.advectBrush().setBGTexture("other", true);
        p.mixBrush().setBGTexture("other", true);
        p.radialBrush().setGraphTexture("other");
        p.radialBrush().setMaskTexture("Mask1");
        component->handleCommand(code);
        EXPECT_EQ(p.advectBrush().settings().bgTexture, "bg");
        EXPECT_FALSE(p.advectBrush().settings().bgFlag);
        EXPECT_EQ(p.mixBrush().settings().bgTexture, "bg");
        EXPECT_FALSE(p.mixBrush().settings().bgFlag);
        EXPECT_EQ(p.radialBrush().settings().graphTexture, "Tube");
        EXPECT_EQ(p.radialBrush().settings().maskTexture, "Mask3");
    }
}

TEST_F(FramePipeline, OtherCommandsDoNothing) {
    Parts p = makeReady(720, 1280);
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    p.radialBrush().setMaskTexture("Mask1");
    const GLObjectCount ready = countGLObjects();
    // Copies, not references, so the old names remain for comparison even if a command replaced
    // the targets.
    const RenderTarget radial = p.radialTarget();
    const RenderTarget advect = p.advectTarget();

    // Numbers in the gaps between the handled codes, then zero, a negative one and one far above
    // them.
    for (int code : {92, 96, 97, 99, 121, 0, -1, 1000}) {
        SCOPED_TRACE(code);
        component->handleCommand(code);
        EXPECT_EQ(countGLObjects(), ready);
        EXPECT_EQ(p.radialTarget().framebuffer, radial.framebuffer);
        EXPECT_EQ(p.advectTarget().texture, advect.texture);
        EXPECT_FALSE(p.resetRequested());
        EXPECT_FALSE(p.fadingOut());
        EXPECT_EQ(p.drops().size(), 1u);
        EXPECT_EQ(p.radialBrush().settings().maskTexture, "Mask1");
        // The one composite is that of the set-up frame in makeReady; a command that drew a frame
        // would make it 2.
        EXPECT_EQ(p.mixBrush().drawCount(), 1);
    }
}

}  // namespace
