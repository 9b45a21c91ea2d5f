// The component's first frames on a real GLES 2 context: the background
// frame, the set-up frame, the targets' sizes against the surface and the
// context's limits, and what destroying the component deletes.

#include "FramePipelineFixture.h"

namespace {

TEST_F(FramePipeline, FirstFrameShowsOnlyTheBackground) {
    Parts p = make(1080, 1920);
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    const GLObjectCount before = countGLObjects();

    component->drawScene();

    const GLObjectCount after = countGLObjects();
    EXPECT_EQ(after.framebuffers, before.framebuffers);
    EXPECT_EQ(after.renderbuffers, before.renderbuffers);
    EXPECT_EQ(p.background().textureName(), "bg");
    EXPECT_EQ(p.background().drawCount(), 1);
    EXPECT_EQ(p.mixBrush().drawCount(), 0);
    EXPECT_EQ(p.advectBrush().drawCount(), 0);
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(p.backgroundOnly());
    EXPECT_FALSE(p.glReady());
    EXPECT_EQ(p.radialTarget().framebuffer, 0u);
    EXPECT_EQ(p.advectTarget().framebuffer, 0u);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, SecondFrameSetsUpPrimesAndComposites) {
    Parts p = make(1080, 1920);
    component->drawScene();
    const GLObjectCount before = countGLObjects();
    const std::set<GLuint> texturesBefore = liveTextures();
    const std::set<GLuint> framebuffersBefore = liveFramebuffers();

    component->drawScene();

    // Two targets and the flow texture. The renderers may make scratch
    // textures of their own on their first draws, so textures are checked by
    // name; the census after destruction catches any stray one. Framebuffers
    // by owner: the component's two targets, the mix brush's look layer and
    // the advect brush's measure of the flow.
    const GLObjectCount after = countGLObjects();
    EXPECT_EQ(after.renderbuffers, before.renderbuffers + 2);
    const std::set<GLuint> framebuffers = setDifference(liveFramebuffers(), framebuffersBefore);
    const std::set<GLuint> owners = {
        p.radialTarget().framebuffer, p.advectTarget().framebuffer,
        Lumora::RendererGLAccess::gl(p.mixBrush()).look.framebuffer.name,
        Lumora::RendererGLAccess::gl(p.advectBrush()).reachFramebuffer.name};
    EXPECT_EQ(owners.size(), 4u);
    EXPECT_EQ(framebuffers, owners);
    const std::set<GLuint> made = setDifference(liveTextures(), texturesBefore);
    const std::set<GLuint> own = {p.radialTarget().texture, p.advectTarget().texture,
                                  p.flowTexture()};
    EXPECT_EQ(own.size(), 3u);
    EXPECT_TRUE(std::includes(made.begin(), made.end(), own.begin(), own.end()));

    EXPECT_TRUE(p.glReady());
    EXPECT_TRUE(p.advectPrimed());
    EXPECT_FLOAT_EQ(p.radialBrush().width(), 1080.0f);
    EXPECT_FLOAT_EQ(p.radialBrush().height(), 1920.0f);
    EXPECT_EQ(p.radialBrush().settings().rectAlign, 1);
    EXPECT_FLOAT_EQ(p.advectBrush().width(), 648.0f);
    EXPECT_FLOAT_EQ(p.advectBrush().height(), 1152.0f);
    EXPECT_EQ(p.advectBrush().settings().mode, 0);
    EXPECT_FLOAT_EQ(p.mixBrush().width(), 1080.0f);
    EXPECT_FLOAT_EQ(p.mixBrush().height(), 1920.0f);
    EXPECT_EQ(p.mixBrush().settings().mode, 0);
    // The reset ran: the preset's colours reached the mix brush.
    EXPECT_FLOAT_EQ(p.mixBrush().settings().brightness, 1.35f);
    EXPECT_FLOAT_EQ(p.washTimeStep(), 0.8f);

    EXPECT_EQ(p.advectBrush().settings().bgTexture, "bg");
    EXPECT_FALSE(p.advectBrush().settings().bgFlag);
    EXPECT_EQ(p.mixBrush().settings().bgTexture, "bg");
    EXPECT_FALSE(p.mixBrush().settings().bgFlag);
    EXPECT_EQ(p.radialBrush().settings().graphTexture, "Tube");
    EXPECT_EQ(p.radialBrush().settings().maskTexture, "Mask3");

    // Primed with two advect passes into the advect target; no drops, so no
    // further pass; then one composite of both targets onto the screen.
    EXPECT_EQ(p.advectBrush().drawCount(), 2);
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, p.flowTexture());
    EXPECT_EQ(p.advectBrush().settings().radialTexture, p.radialTarget().texture);
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);
    EXPECT_EQ(p.mixBrush().drawCount(), 1);
    EXPECT_EQ(p.mixBrush().settings().alphaTexture, p.radialTarget().texture);
    EXPECT_EQ(p.mixBrush().settings().densityTexture, p.advectTarget().texture);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 1080, 1920}));

    component->drawScene();
    EXPECT_EQ(countGLObjects().framebuffers, after.framebuffers) << "set-up ran twice";
    EXPECT_EQ(p.advectBrush().drawCount(), 2);
    EXPECT_EQ(p.mixBrush().drawCount(), 2);
}

struct SizeCase {
    int width, height;
    int radialW, radialH, advectW, advectH;
};

void PrintTo(const SizeCase& s, std::ostream* out) { *out << s.width << " x " << s.height; }

class TargetSizes : public FramePipeline, public testing::WithParamInterface<SizeCase> {};

TEST_P(TargetSizes, FollowTheSurface) {
    const SizeCase s = GetParam();
    Parts p = makeReady(s.width, s.height);
    EXPECT_EQ(p.radialWidth(), s.radialW);
    EXPECT_EQ(p.radialHeight(), s.radialH);
    EXPECT_EQ(p.advectWidth(), s.advectW);
    EXPECT_EQ(p.advectHeight(), s.advectH);
    EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, s.radialW, s.radialH));
    EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, s.advectW, s.advectH));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TargetSizes,
                         testing::Values(SizeCase{1080, 1920, 27, 48, 648, 1152},
                                         SizeCase{720, 1280, 18, 32, 432, 768},
                                         // Too small for a radial texel of its own.
                                         SizeCase{20, 1, 1, 1, 12, 1}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

GLint largestTargetSide(int axis) {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({texture, renderbuffer, viewport[axis]});
}

// The smallest surface side whose target side, float(surface) * scale
// truncated, is at least side.
int surfaceForTargetSide(int side, float scale) {
    int s = int(float(side) / scale) - 64;
    while (int(float(s) * scale) < side) ++s;
    return s;
}

// A surface side beyond the context's limits would give targets that can
// never be complete, and Mesa overflows inside glTexImage2D well before it
// reports an error: each side is held to the limit of its axis, and the
// passes into the targets use the sizes they were made with. The other side
// stays small so that no case needs much memory. TearDown checks for GL
// errors and that every object went away with the component.
TEST_F(FramePipeline, TargetSidesStayWithinTheContextLimits) {
    constexpr float kRadial = 0.025f, kAdvect = 0.6f;
    constexpr int kOther = 100;  // radial 2, advect 60
    for (int axis = 0; axis < 2; ++axis) {
        const int L = largestTargetSide(axis);
        ASSERT_GT(L, 64);
        struct LimitCase {
            const char* name;
            int side;    // surface side along the axis under test
            int radial;  // expected target sides along it
            int advect;
        };
        auto radialOf = [&](int side) { return int(float(side) * kRadial); };
        const int under = surfaceForTargetSide(L - 1, kAdvect);
        const int at = surfaceForTargetSide(L, kAdvect);
        const int over = surfaceForTargetSide(L + 1, kAdvect);
        const LimitCase cases[] = {
            {"advect one under the limit", under, radialOf(under), L - 1},
            {"advect at the limit", at, radialOf(at), L},
            {"advect one over the limit", over, radialOf(over), L},
            {"radial one over the limit", surfaceForTargetSide(L + 1, kRadial), L, L},
            // The size the crash was first seen with, and the largest a host can write.
            {"56 000 000", 56000000, L, L},
            {"INT_MAX", INT_MAX, L, L},
        };
        for (const LimitCase& k : cases) {
            SCOPED_TRACE(testing::Message() << (axis == 0 ? "width " : "height ") << k.side << ": "
                                            << k.name << ", limit " << L);
            const int w = axis == 0 ? k.side : kOther;
            const int h = axis == 0 ? kOther : k.side;
            const int radialW = axis == 0 ? k.radial : 2, radialH = axis == 0 ? 2 : k.radial;
            const int advectW = axis == 0 ? k.advect : 60, advectH = axis == 0 ? 60 : k.advect;

            Parts p = makeReady(w, h);
            EXPECT_EQ(p.radialWidth(), radialW);
            EXPECT_EQ(p.radialHeight(), radialH);
            EXPECT_EQ(p.advectWidth(), advectW);
            EXPECT_EQ(p.advectHeight(), advectH);
            EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, radialW, radialH));
            EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, advectW, advectH));

            p.drops().push_back(makeDrop(50, 50, 20, 30, 0.3f, 0));
            component->paintDrops();
            EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, advectW, advectH}));
            component->drawScene();
            EXPECT_EQ(drainGLErrors(), std::vector<GLenum>{});

            delete component;
            component = nullptr;
        }
    }
}

TEST_F(FramePipeline, DestroyingTheComponentDeletesEveryObjectItMade) {
    Parts p = makeReady(720, 1280);
    p.drops().push_back(makeDrop(300, 600, 100, 120, 0.2f, 0));
    component->drawScene();
    component->handleCommand(93);
    component->drawScene();
    component->surfaceChanged(1280, 720);
    component->drawScene();
    component->drawScene();
    // TearDown checks the census against the fresh context.
}

}  // namespace
