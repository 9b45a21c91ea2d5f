// What every renderer shares: the state its draw() leaves, its size, and its
// GL objects over a context's life and a broken shader.

#include "RendererRig.h"

namespace {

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
        {"LMDrawBackground",
         [](AllRenderers& a) {
             bindScreen();
             a.background.draw();
         }},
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
             Lumora::render::FrameNotes::current().flush();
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

// What the passes noted of a texture belongs to the texture object, not to
// its name: a texture deleted and made again (which many drivers give the
// old name, Mesa with force_gl_names_reuse) starts with nothing noted, and
// a reader's next take is the whole of it.
// A texture that carries a debug label of someone else's cannot be marked,
// so it is not followed at all: every take is the whole of it, and its label
// stays as it was.
TEST_F(Renderers, DrawnNotesGoWithTheTextureObject) {
    auto label = reinterpret_cast<PFNGLOBJECTLABELKHRPROC>(eglGetProcAddress("glObjectLabelKHR"));
    auto getLabel =
        reinterpret_cast<PFNGLGETOBJECTLABELKHRPROC>(eglGetProcAddress("glGetObjectLabelKHR"));
    ASSERT_TRUE(label && getLabel) << "the context has no KHR_debug";
    struct Case {
        const char* what;
        // Returns the texture the reader reads next.
        std::function<GLuint(GLuint)> change;
        bool kept;
        const char* hostLabel = nullptr;
    };
    const Case cases[] = {
        {"nothing", [](GLuint t) { return t; }, true},
        {"labelled by its maker", [](GLuint t) { return t; }, false, "host's target"},
        {"deleted and made again",
         [](GLuint t) {
             glDeleteTextures(1, &t);
             const GLuint made = Lumora::render::createLinearTexture(8, 8, GL_RGBA, nullptr);
             glBindTexture(GL_TEXTURE_2D, 0);
             return made;
         },
         false},
    };
    const int reader = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint texture = Lumora::render::createLinearTexture(8, 8, GL_RGBA, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (c.hostLabel) label(GL_TEXTURE, texture, -1, c.hostLabel);
        Lumora::render::FrameNotes::current().noteDrawn(texture, 8, 8);
        Lumora::render::FrameNotes::current().take(texture, &reader);
        Lumora::render::FrameNotes::current().noteRegion(texture, 8, 8, 0.25f, 0.25f, 0.5f, 0.5f);
        texture = c.change(texture);
        const Lumora::render::DrawnRegion taken =
            Lumora::render::FrameNotes::current().take(texture, &reader);
        EXPECT_TRUE(taken.any);
        EXPECT_EQ(taken.x0, c.kept ? 0.25f : 0.0f);
        EXPECT_EQ(taken.x1, c.kept ? 0.5f : 1.0f);
        const uint64_t draws = Lumora::render::FrameNotes::current().drawn(texture).draws;
        if (c.kept) {
            EXPECT_GT(draws, 0u);
        } else {
            EXPECT_EQ(draws, 0u);
        }
        if (c.hostLabel) {
            char kept[32] = {};
            GLsizei length = 0;
            getLabel(GL_TEXTURE, texture, sizeof(kept), &length, kept);
            EXPECT_STREQ(kept, c.hostLabel);
        }
        Lumora::render::FrameNotes::forgetReader(&reader);
        glDeleteTextures(1, &texture);
    }
}

// Notes belong to the context they were made in. A context the engine is
// told was made again may carry the old one's handle: nothing noted before
// is its. A context that is gone leaves nothing behind, however many come
// and go.
TEST_F(Renderers, DrawnNotesGoWithTheirContext) {
    const int reader = 0;
    GLuint texture = Lumora::render::createLinearTexture(8, 8, GL_RGBA, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto noteQuarter = [&] {
        Lumora::render::FrameNotes::current().noteDrawn(texture, 8, 8);
        Lumora::render::FrameNotes::current().take(texture, &reader);
        Lumora::render::FrameNotes::current().noteRegion(texture, 8, 8, 0.25f, 0.25f, 0.5f, 0.5f);
    };
    noteQuarter();
    Lumora::LMTextureManager::getInstancePtr()->contextChanged();
    const Lumora::render::DrawnRegion taken =
        Lumora::render::FrameNotes::current().take(texture, &reader);
    EXPECT_EQ(taken.x0, 0.0f) << "the reader's first take in the context made again";
    EXPECT_EQ(taken.x1, 1.0f);

    noteQuarter();
    const size_t held = Lumora::render::FrameNotes::contextsHeld();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        {
            testsupport::HeadlessGL other(8, 8);
            ASSERT_TRUE(other.ok()) << other.error();
            const GLuint theirs = Lumora::render::createLinearTexture(8, 8, GL_RGBA, nullptr);
            Lumora::render::FrameNotes::current().noteDrawn(theirs, 8, 8);
            EXPECT_EQ(Lumora::render::FrameNotes::contextsHeld(), held + 1);
        }
        ASSERT_TRUE(gl->makeCurrent());
        // Seen again after the other went: the notes of this one stay.
        const GLuint mine = Lumora::render::createLinearTexture(8, 8, GL_RGBA, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        Lumora::render::FrameNotes::current().noteDrawn(mine, 8, 8);
        glDeleteTextures(1, &mine);
        EXPECT_EQ(Lumora::render::FrameNotes::contextsHeld(), held);
    }
    const Lumora::render::DrawnRegion quarter =
        Lumora::render::FrameNotes::current().take(texture, &reader);
    EXPECT_EQ(quarter.x0, 0.25f);
    EXPECT_EQ(quarter.x1, 0.5f);
    Lumora::render::FrameNotes::forgetReader(&reader);
    glDeleteTextures(1, &texture);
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
         [](AllRenderers& a) {
             bindScreen();
             a.background.draw();
         },
         screen},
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
        const std::string expected =
            std::string("E/kiv.zo: ") + c.label + ": fragment shader failed to compile: ";
        EXPECT_EQ(log.lines()[0].compare(0, expected.size(), expected), 0) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("nope"), std::string::npos) << "the info log names it";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
