// The component's frame pipeline on a real GLES 2 context: set-up on the
// second frame, target sizes, the radial / advect / composite passes, the
// rebuild after a surface change, context loss and commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "support/DrawRecorder.h"
#include "support/HeadlessGL.h"
#include "testkit/ComponentProbe.h"

// The component's private state through the shared probe, bound to one
// component.
struct Parts {
    // Held by reference, not owned: a Parts is valid only while its component lives, so a test
    // that deletes the component must take a new one from make or makeReady.
    WaterColorComponent& c;
    // The accessors from here to background() return references into the component, so a test can
    // write through them: p.fadingOut() = true changes the component's own flag, and a value to be
    // compared later has to be copied first.
    RenderTarget& radialTarget() { return ComponentProbe::radialTarget(c); }
    RenderTarget& advectTarget() { return ComponentProbe::advectTarget(c); }
    uint32_t& flowTexture() { return ComponentProbe::flowTexture(c); }
    std::vector<Drop>& drops() { return ComponentProbe::drops(c); }
    std::vector<Drop>& washDrops() { return ComponentProbe::washDrops(c); }
    int32_t& surfaceWidth() { return ComponentProbe::surfaceWidth(c); }
    int32_t& surfaceHeight() { return ComponentProbe::surfaceHeight(c); }
    float& washTimeStep() { return ComponentProbe::washTimeStep(c); }
    float& baseDropSize() { return ComponentProbe::baseDropSize(c); }
    bool& fadingOut() { return ComponentProbe::fadingOut(c); }
    bool& resetRequested() { return ComponentProbe::resetRequested(c); }
    bool& advectPrimed() { return ComponentProbe::advectPrimed(c); }
    bool& backgroundOnly() { return ComponentProbe::backgroundOnly(c); }
    bool& glReady() { return ComponentProbe::glReady(c); }
    bool& resizePending() { return ComponentProbe::resizePending(c); }
    Lumora::LMDrawRadialWaterBrush& radialBrush() { return ComponentProbe::radialBrush(c); }
    Lumora::LMDrawMixWaterBrush& mixBrush() { return ComponentProbe::mixBrush(c); }
    Lumora::LMDrawBGAdvectWaterBrush& advectBrush() { return ComponentProbe::advectBrush(c); }
    Lumora::LMDrawBackground& background() { return ComponentProbe::background(c); }
    // The target sizes come back by value and can be read but not written.
    int radialWidth() const { return ComponentProbe::radialWidth(c); }
    int radialHeight() const { return ComponentProbe::radialHeight(c); }
    int advectWidth() const { return ComponentProbe::advectWidth(c); }
    int advectHeight() const { return ComponentProbe::advectHeight(c); }
};

namespace {

using testsupport::countGLObjects;
using testsupport::GLObjectCount;
using Record = Lumora::LMDrawRadialWaterBrush::Settings;

std::vector<GLenum> drainGLErrors() {
    std::vector<GLenum> errors;
    // glGetError hands out one recorded error per call and clears it, so the loop runs until none
    // is left. A later call then reports just the errors made since.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) errors.push_back(e);
    return errors;
}

GLint boundFramebuffer() {
    // Starts at -1, which is no framebuffer name, so a failed query cannot pass for the screen's
    // 0.
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

std::vector<GLint> viewport() {
    std::vector<GLint> v(4, -1);
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Names of the live textures of the current context.
std::set<GLuint> liveTextures() {
    // GL has no call that lists names, so each one from 1 to 4096 is tried. A higher name would be
    // missed, and so is a name that was generated but not yet bound, since glIsTexture says no to
    // it.
    std::set<GLuint> names;
    for (GLuint n = 1; n <= 4096; ++n)
        if (glIsTexture(n)) names.insert(n);
    return names;
}

std::set<GLuint> liveFramebuffers() {
    std::set<GLuint> names;
    for (GLuint n = 1; n <= 4096; ++n)
        if (glIsFramebuffer(n)) names.insert(n);
    return names;
}

std::set<GLuint> setDifference(const std::set<GLuint>& a, const std::set<GLuint>& b) {
    std::set<GLuint> d;
    // Both ranges must be sorted, which std::set guarantees; the result holds what is in a and not
    // in b, here the objects made between two snapshots.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(d, d.end()));
    return d;
}

// Checks that the colour buffer of fbo is exactly width x height: clears it
// and reads one pixel row and column beyond; Mesa leaves pixels outside the
// framebuffer untouched, so those keep the sentinel.
testing::AssertionResult hasSize(GLuint fbo, int width, int height) {
    // Name 0 is the screen in GL, so checking it would measure the wrong buffer.
    if (fbo == 0) return testing::AssertionFailure() << "framebuffer name is 0";
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return testing::AssertionFailure() << "framebuffer incomplete: 0x" << std::hex << status;
    }
    // The check has side effects: it overwrites the target's contents and leaves the screen bound
    // and the clear colour changed, so pixels a test cares about have to be read before it.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // One pixel more each way than expected: for 18 x 32 the read covers 19 x 33, the corners (0,
    // 0) and (17, 31) must be magenta, and column 18 and row 32 must be left as they were.
    const int w = width + 1, h = height + 1;
    // 0x5A is neither 255 nor 0, the two values in magenta, so a cleared pixel cannot be mistaken
    // for an untouched one.
    std::vector<uint8_t> px(size_t(w) * h * 4, 0x5A);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto at = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
    auto isMagenta = [](const uint8_t* p) {
        return p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255;
    };
    auto isSentinel = [](const uint8_t* p) {
        return p[0] == 0x5A && p[1] == 0x5A && p[2] == 0x5A && p[3] == 0x5A;
    };
    // Two opposite corners in magenta prove the buffer is at least the expected size; the two
    // loops then rule out a larger one.
    if (!isMagenta(at(0, 0)) || !isMagenta(at(width - 1, height - 1)))
        return testing::AssertionFailure() << "smaller than " << width << " x " << height;
    for (int y = 0; y < h; ++y)
        if (!isSentinel(at(width, y)))
            return testing::AssertionFailure() << "wider than " << width;
    for (int x = 0; x < w; ++x)
        if (!isSentinel(at(x, height)))
            return testing::AssertionFailure() << "higher than " << height;
    return testing::AssertionSuccess();
}

// Red and green bytes of texel (i, j) of a flow texture.
std::vector<int> flowTexel(GLuint texture, int i, int j) {
    // GLES 2 cannot read a texture back directly, so it is attached to a temporary framebuffer.
    // That one is deleted again before returning, or the object counts around a call would differ.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const std::vector<uint8_t> px = testsupport::readPixels(i, j, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return {px[0], px[1]};
}

// At texel (3, 3) the noise ramp gives a flow of (0.157, -0.078) before the
// orientation shortens one component by 0.5625.
const std::vector<int> kPortraitFlow = {167, 116};
// The bytes fit (flow + 0.5) x 255, cut to whole numbers. With the flow as 40/255 and -20/255,
// portrait keeps x at 167 and shortens y to -11.25/255, giving 116; landscape shortens x to
// 22.5/255, giving 150, and keeps y at 107.
const std::vector<int> kLandscapeFlow = {150, 107};

testing::AssertionResult flowIs(GLuint texture, const std::vector<int>& expected) {
    const std::vector<int> got = flowTexel(texture, 3, 3);
    // One step of a byte either way is allowed for rounding. The two orientations differ by 17 and
    // 9, so the tolerance cannot confuse them.
    if (std::abs(got[0] - expected[0]) <= 1 && std::abs(got[1] - expected[1]) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "flow texel (" << got[0] << ", " << got[1] << "), expected about (" << expected[0]
           << ", " << expected[1] << ")";
}

// The time step depends on the gap between startSize and radius: a drop with start size 80 and
// radius 90 has a spread of 10. baseSize gets the same value as startSize.
Drop makeDrop(float x, float y, float startSize, float radius, float alpha, uint32_t mask) {
    Drop d;
    d.baseSize = startSize;
    d.startSize = startSize;
    d.radius = radius;
    d.alpha = alpha;
    d.x = x;
    d.y = y;
    d.maskIndex = mask;
    return d;
}

// Holds the component of a test on a real context. SetUp counts the GL objects, tests build the
// component through make or makeReady, and TearDown destroys it and demands the same count again,
// so a leaked object fails the test that made it.
class FramePipeline : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The calls below need a current context, which a failed base set-up may not have left.
        if (HasFatalFailure()) return;
        // Counted before the pictures are registered, so whatever textures the manager makes for
        // them must be gone again after ReleaseInstance.
        start = countGLObjects();
        registerPictures();
    }

    void TearDown() override {
        // Errors are read first, before the deletions below add calls of their own.
        EXPECT_EQ(drainGLErrors(), std::vector<GLenum>{});
        // The order matters: the component goes first, then the texture manager, and the count is
        // taken while the context still exists. A test may already have deleted the component and
        // set the pointer to null; deleting null does nothing.
        delete component;
        component = nullptr;
        Lumora::LMTextureManager::ReleaseInstance();
        // Checked for null because TearDown also runs after a SetUp that failed.
        if (gl) {
            EXPECT_EQ(countGLObjects(), start) << "GL objects left after the component";
        }
        GLTest::TearDown();
    }

    void registerPictures() {
        auto fill = [](std::vector<uint8_t>& px, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
            px.resize(size_t(w) * h * 4);
            for (size_t i = 0; i < px.size(); i += 4) {
                px[i] = r;
                px[i + 1] = g;
                px[i + 2] = b;
                px[i + 3] = 255;
            }
        };
        fill(bg, 4, 4, 200, 180, 150);
        fill(tube, 16, 1, 255, 255, 255);
        fill(mask, 8, 8, 255, 255, 255);
        // Brightness rises twice as fast upwards as to the right, so the flow
        // has two different non-zero components everywhere inside. Rows go
        // bottom first, as the host hands pictures over: memory row r is
        // field row r.
        noise.resize(size_t(kNoise) * kNoise * 4);
        for (int row = 0; row < kNoise; ++row) {
            const int fieldRow = row;
            for (int col = 0; col < kNoise; ++col) {
                uint8_t* p = &noise[(size_t(row) * kNoise + col) * 4];
                // Rows two apart differ by 40 and columns two apart by 20. The flow at an inner
                // texel matches 40/255 = 0.157 for x and -20/255 = -0.078 for y, so x follows the
                // upward change and y the sideways one, negated. The largest value, 10 x (7 + 14)
                // = 210, still fits a byte.
                p[0] = p[1] = p[2] = uint8_t(10 * (col + 2 * fieldRow));
                p[3] = 255;
            }
        }
        // The names are fixed by the component: the set-up selects "bg", "Tube" and "Mask3", live
        // drops choose among the three masks, and the flow is built from "Noise".
        auto* tm = Lumora::LMTextureManager::getInstancePtr();
        tm->setTexture("bg", bg.data(), 4, 4);
        tm->setTextureColor("Noise", noise.data(), kNoise, kNoise);
        tm->setTexture("Tube", tube.data(), 16, 1);
        tm->setTexture("Mask1", mask.data(), 8, 8);
        tm->setTexture("Mask2", mask.data(), 8, 8);
        tm->setTexture("Mask3", mask.data(), 8, 8);
    }

    Parts make(int width, int height) {
        // The fixture owns the component through this pointer. A second call without deleting the
        // first would lose it, which is why the loops over several components delete at the end of
        // each round.
        component = new WaterColorComponent(true, 3);
        // Reports the size; the targets and the flow texture are not made until frames are drawn.
        component->onInitScene(width, height);
        return Parts{*component};
    }

    // Created, sized and through the background frame and the set-up frame.
    Parts makeReady(int width, int height) {
        // The first drawScene shows the background alone, the second sets everything up, primes
        // and composites once. The set-up runs the reset, which empties the drop list, so tests
        // add their drops after this call.
        Parts p = make(width, height);
        component->drawScene();
        component->drawScene();
        return p;
    }

    // A real loss: the old context goes away and a new one takes its place.
    // The host's own objects in the new context may carry the old names.
    // The host makes at least enough names to cover the component's old ones.
    void replaceContext() {
        // Lowest name to reach for textures, framebuffers and renderbuffers, in that order; the
        // component's own names raise these where they are higher.
        GLuint highest[3] = {16, 4, 4};
        if (component) {
            Parts p{*component};
            for (const RenderTarget* t : {&p.radialTarget(), &p.advectTarget()}) {
                highest[0] = std::max<GLuint>(highest[0], t->texture);
                highest[1] = std::max<GLuint>(highest[1], t->framebuffer);
                highest[2] = std::max<GLuint>(highest[2], t->renderbuffer);
            }
            highest[0] = std::max<GLuint>(highest[0], p.flowTexture());
        }
        // The new context is made and checked before the old one goes, so a failure here leaves gl
        // pointing at a live context for TearDown.
        auto* fresh = new testsupport::HeadlessGL(surfaceWidth(), surfaceHeight());
        ASSERT_TRUE(fresh->ok()) << fresh->error();
        // The component's objects vanish with the old context while it still holds their names;
        // that is the state the loss tests start from.
        delete gl;
        gl = fresh;
        gl->makeCurrent();
        hostTextures.clear();
        hostFramebuffers.clear();
        hostRenderbuffers.clear();
        GLuint name = 0;
        // A generated name becomes an object only when it is first bound, so each is bound at
        // once; otherwise glIsTexture would deny it and hostObjectsLive would fail. The loop ends
        // at the first name that reaches the component's highest.
        do {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            hostTextures.push_back(name);
        } while (name < highest[0]);
        // name still holds the last texture name here, but the body generates a new one before the
        // test, so the old value does not end the loop early.
        do {
            glGenFramebuffers(1, &name);
            glBindFramebuffer(GL_FRAMEBUFFER, name);
            hostFramebuffers.push_back(name);
        } while (name < highest[1]);
        do {
            glGenRenderbuffers(1, &name);
            glBindRenderbuffer(GL_RENDERBUFFER, name);
            hostRenderbuffers.push_back(name);
        } while (name < highest[2]);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // From here on the baseline is the host's objects, so TearDown expects the count with
        // these still there.
        start = countGLObjects();
    }

    // Every object the host made in the new context is still there.
    testing::AssertionResult hostObjectsLive() const {
        // Stops at the first missing name and says which kind of object it was, which points to
        // the delete call that hit it.
        for (GLuint t : hostTextures)
            if (!glIsTexture(t)) return testing::AssertionFailure() << "host texture " << t << " deleted";
        for (GLuint f : hostFramebuffers)
            if (!glIsFramebuffer(f))
                return testing::AssertionFailure() << "host framebuffer " << f << " deleted";
        for (GLuint r : hostRenderbuffers)
            if (!glIsRenderbuffer(r))
                return testing::AssertionFailure() << "host renderbuffer " << r << " deleted";
        return testing::AssertionSuccess();
    }

    static constexpr int kNoise = 8;
    // Names in the latest context from replaceContext, which clears the lists first. TearDown does
    // not delete them one by one; they are part of start.
    std::vector<GLuint> hostTextures, hostFramebuffers, hostRenderbuffers;

    WaterColorComponent* component = nullptr;
    GLObjectCount start;
    // Kept as members so the pixels outlive the component and the texture manager, whichever
    // moment they are read.
    std::vector<uint8_t> bg, tube, mask, noise;
};

// The first frame after onInitScene draws the background and clears backgroundOnly, which lets the
// next frame do the set-up; glReady and the target names show that nothing of it has happened yet.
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
    // The snapshots are taken after the background frame, so the difference is what the set-up
    // frame made.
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
    // A set drops duplicates, so the size of 4 below proves that the four owners have distinct
    // names, and equality with the new framebuffers proves there is no fifth. A name of 0 would
    // fail the equality, as the search starts at 1.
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
    // Asks for a subset rather than equality, because of the renderers' own textures;
    // std::includes relies on sorted ranges, as sets give.
    EXPECT_TRUE(std::includes(made.begin(), made.end(), own.begin(), own.end()));

    EXPECT_TRUE(p.glReady());
    EXPECT_TRUE(p.advectPrimed());
    EXPECT_FLOAT_EQ(p.radialBrush().width(), 1080.0f);
    EXPECT_FLOAT_EQ(p.radialBrush().height(), 1920.0f);
    EXPECT_EQ(p.radialBrush().settings().rectAlign, 1);
    // The set-up gives the advect brush the size of its target, 1080 x 0.6 by 1920 x 0.6, while
    // the radial and mix brushes get the whole surface.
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
    // A third frame must not set up or prime again: with no drops the advect count stays at the
    // two priming passes and only the composite is added.
    EXPECT_EQ(countGLObjects().framebuffers, after.framebuffers) << "set-up ran twice";
    EXPECT_EQ(p.advectBrush().drawCount(), 2);
    EXPECT_EQ(p.mixBrush().drawCount(), 2);
}

struct SizeCase {
    int width, height;
    // Expected sides: the surface times 0.025 for radial and times 0.6 for advect, with the
    // fraction cut off and never below 1.
    int radialW, radialH, advectW, advectH;
};

// GoogleTest finds this by argument type and uses it in failure messages; without it a case would
// be printed as raw bytes.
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

// In the 20 x 1 case, 20 x 0.025 is 0.5 and 1 x 0.6 is 0.6; both are cut to 0 and raised to 1,
// while 20 x 0.6 gives 12.
INSTANTIATE_TEST_SUITE_P(Surfaces, TargetSizes,
                         testing::Values(SizeCase{1080, 1920, 27, 48, 648, 1152},
                                         SizeCase{720, 1280, 18, 32, 432, 768},
                                         // Too small for a radial texel of its own.
                                         SizeCase{20, 1, 1, 1, 12, 1}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // PrintTo's form with spaces cannot be used here.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

GLint largestTargetSide(int axis) {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A target has a texture and a renderbuffer and is drawn with a viewport of its size, so the
    // smallest of the three limits is the one that counts.
    return std::min({texture, renderbuffer, viewport[axis]});
}

// The smallest surface side whose target side, float(surface) * scale
// truncated, is at least side.
int surfaceForTargetSide(int side, float scale) {
    // The division may be off by float rounding, so the search starts 64 below the estimate and
    // climbs. For side 60 and scale 0.6 it starts at 36 and stops at 100, since 99 x 0.6 is cut to
    // 59.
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
    // The same factors the component uses; if its scales changed, the expected sides below would
    // be wrong.
    constexpr float kRadial = 0.025f, kAdvect = 0.6f;
    constexpr int kOther = 100;  // radial 2, advect 60
    for (int axis = 0; axis < 2; ++axis) {
        const int L = largestTargetSide(axis);
        // Stops on a context with tiny limits; above 64 the lowest search start, 64 / 0.6 - 64 =
        // 42, is still a positive side.
        ASSERT_GT(L, 64);
        struct LimitCase {
            const char* name;
            int side;    // surface side along the axis under test
            int radial;  // expected target sides along it
            int advect;
        };
        // The radial side in the advect cases is far under the limit, so it is just the cut
        // product. With a limit of 8192, the surface at the limit is 13654 and its radial side
        // 341.
        auto radialOf = [&](int side) { return int(float(side) * kRadial); };
        const int under = surfaceForTargetSide(L - 1, kAdvect);
        const int at = surfaceForTargetSide(L, kAdvect);
        const int over = surfaceForTargetSide(L + 1, kAdvect);
        // From the limit on, the expected advect side stays L. In the radial case the surface is
        // about 40 times the limit, so the advect side, at 0.6 of it, is held as well.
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
            // The case's side goes to the axis under test and the other stays at 100, so a swapped
            // width and height would show.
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

            // With a drop the passes into both targets run, and the viewport shows whether they
            // use the held sizes rather than the surface times the scale.
            p.drops().push_back(makeDrop(50, 50, 20, 30, 0.3f, 0));
            component->paintDrops();
            EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, advectW, advectH}));
            component->drawScene();
            // Read per case, so an error is reported with this case's trace instead of at TearDown
            // without one.
            EXPECT_EQ(drainGLErrors(), std::vector<GLenum>{});

            // The next makeReady overwrites the pointer, and targets this large would otherwise
            // pile up.
            delete component;
            component = nullptr;
        }
    }
}

// Walks through paths that replace objects: a drop painted, targets released and brought back, and
// a surface change with its background frame and its rebuild. An old object left behind on one of
// them stays in the final count.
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

TEST_F(FramePipeline, DropTimeStepFollowsTheSpread) {
    Parts p = makeReady(720, 1280);
    struct Case {
        float spread;
        float timeStep;
    };
    // Spread over 100, held between 0.1 and 1: 10 lands exactly on the lower bound and 100 on the
    // upper, and 5 and 300 lie beyond them.
    const Case cases[] = {{5, 0.1f}, {10, 0.1f}, {50, 0.5f}, {100, 1.0f}, {300, 1.0f}};
    for (const Case& c : cases) p.drops().push_back(makeDrop(100, 200, 80, 80 + c.spread, 0.3f, 0));
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);

    component->drawScene();
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_FLOAT_EQ(drawn[i].timeStep, cases[i].timeStep) << "spread " << cases[i].spread;

    // Fading out: every live drop at 0.9, wash drops at the wash step.
    p.fadingOut() = true;
    // Fading replaces the spread rule for live drops by the fixed 0.9 but leaves the wash drops at
    // washTimeStep; they are drawn first, so theirs is the record at index 0.
    p.washTimeStep() = 0.37f;
    p.washDrops().push_back(makeDrop(50, 60, 80, 200, 0.5f, 0));
    drawn.clear();
    component->drawScene();
    ASSERT_EQ(drawn.size(), std::size(cases) + 1);
    EXPECT_FLOAT_EQ(drawn[0].timeStep, 0.37f);
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].timeStep, 0.9f);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, WashDropsComeFirstWithTheMaskLeftBefore) {
    Parts p = makeReady(720, 1280);
    p.washDrops() = {makeDrop(10, 20, 50, 55, 0.5f, 2), makeDrop(30, 40, 50, 66, 0.5f, 2)};
    p.drops() = {makeDrop(100, 200, 80, 90, 0.25f, 0), makeDrop(110, 210, 80, 95, 0.75f, 1)};
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);

    component->drawScene();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 720, 1280}));
    // Wash drops, whatever their own mask index, use the set-up's last mask.
    EXPECT_EQ(drawn[0].maskTexture, "Mask3");
    EXPECT_EQ(drawn[1].maskTexture, "Mask3");
    EXPECT_EQ(drawn[2].maskTexture, "Mask1");
    EXPECT_EQ(drawn[3].maskTexture, "Mask2");
    const std::vector<Drop> order = {p.washDrops()[0], p.washDrops()[1], p.drops()[0], p.drops()[1]};
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(drawn[i].x, order[i].x);
        EXPECT_FLOAT_EQ(drawn[i].y, order[i].y);
        EXPECT_FLOAT_EQ(drawn[i].z, 0.0f);
        // The drawn size is the drop's current radius, in both directions, not its start size of
        // 50 or 80.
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
    // The mask persists from frame to frame in the radial brush, and wash drops are drawn before a
    // live drop sets it: the last one set was Mask2, by index 1.
    EXPECT_EQ(drawn[0].maskTexture, "Mask2");
    EXPECT_EQ(drawn[1].maskTexture, "Mask2");
    EXPECT_EQ(drawn[2].maskTexture, "Mask3");
    EXPECT_EQ(drawn[3].maskTexture, "Mask3");
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, PaintDropsFillsRadialThenAdvectsIntoTheAdvectTarget) {
    Parts p = makeReady(1080, 1920);
    // Far outside the surface, so the radial target shows its clear colour.
    p.drops().push_back(makeDrop(-50000, -50000, 1, 2, 0.1f, 0));
    const int advectDraws = p.advectBrush().drawCount();

    component->paintDrops();

    // paintDrops leaves the advect target bound and does not go back to the screen itself; after a
    // whole drawScene the screen is bound again.
    EXPECT_EQ(boundFramebuffer(), GLint(p.advectTarget().framebuffer));
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 648, 1152}));
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 1);
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, p.flowTexture());
    EXPECT_EQ(p.advectBrush().settings().radialTexture, p.radialTarget().texture);
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);

    glBindFramebuffer(GL_FRAMEBUFFER, p.radialTarget().framebuffer);
    const std::vector<uint8_t> px = testsupport::readPixels(13, 24, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 0);
}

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
    // White in both targets makes the later zero pixel a proof of clearing, since a target left
    // alone would read 255.
    for (GLuint fbo : {p.radialTarget().framebuffer, p.advectTarget().framebuffer}) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    p.advectPrimed() = false;
    const int advectDraws = p.advectBrush().drawCount();

    component->primeAdvection();

    EXPECT_TRUE(p.advectPrimed());
    EXPECT_EQ(p.advectBrush().drawCount(), advectDraws + 2);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 720, 1280}));
    glBindFramebuffer(GL_FRAMEBUFFER, p.radialTarget().framebuffer);
    // Read at the middle of the 18 x 32 radial target; the advect target is not read, as the
    // priming passes draw over it.
    const std::vector<uint8_t> px = testsupport::readPixels(9, 16, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 0}));
}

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
    // Two passes from the first repaint, two priming passes again in the second, and one for the
    // drop.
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
    // The create command makes targets but no flow texture, which is the half-restored state this
    // test needs.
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
    EXPECT_EQ(p.advectBrush().settings().velocityTexture, 0u);
    EXPECT_EQ(p.advectBrush().settings().targetTexture, p.advectTarget().texture);
    testsupport::recordDraws(p.radialBrush(), nullptr);
}

TEST_F(FramePipeline, RepaintWithoutTargetsLeavesTheScreenAlone) {
    Parts p = make(720, 1280);
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 0));
    std::vector<Record> drawn;
    testsupport::recordDraws(p.radialBrush(), &drawn);
    // The screen is painted green, then repaint is called with a drop waiting; unchanged counts
    // and a still green pixel show that it neither made targets nor drew.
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
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(testsupport::readPixels(5, 5, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    };

    {
        SCOPED_TRACE("before the set-up");
        screenKeepsItsColour();
    }
    component->drawScene();
    component->drawScene();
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

TEST_F(FramePipeline, InitRenderersUsesTheCurrentSurface) {
    Parts p = makeReady(1080, 1920);
    // Written straight into the component, past surfaceChanged, so no rebuild is pending and the
    // sizes seen below come from initRenderers alone.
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

    // surfaceChanged defers the work: the next frame shows the background with the old targets and
    // drops still in place, and the one after it rebuilds, resets and composites.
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
    // Equal to the count before the change: the old targets were deleted when the new ones were
    // made.
    EXPECT_EQ(countGLObjects().framebuffers, before.framebuffers);
    EXPECT_EQ(countGLObjects().renderbuffers, before.renderbuffers);
    // Size rule on the new surface.
    EXPECT_NEAR(p.baseDropSize(), 302.4f, 1e-3);
    // 1080 / 1920 is 0.5625, set on x because the surface is now wider than high.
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
    // Spoiled again, so that the "bg" checked at the end is the work of the rebuild frame and not
    // of the background frame before it.
    p.background().setTexture("other");
    Lumora::RendererCallLog log;
    for (Lumora::LMIRenderer* r : renderers) testsupport::logCalls(*r, &log);

    component->drawScene();

    // Detached before log goes out of scope, since the renderers live on until TearDown.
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

TEST_F(FramePipeline, LostContextKeepsSetUpAndRestoresObjectsOnNextDraw) {
    Parts p = makeReady(720, 1280);
    p.drops().push_back(makeDrop(100, 200, 80, 90, 0.25f, 1));

    replaceContext();
    if (HasFatalFailure()) return;
    // Both holders of GL names are told, the texture manager and the component. Untold, each could
    // go on using names that now belong to the host.
    Lumora::LMTextureManager::getInstancePtr()->contextChanged();
    component->contextChanged();
    EXPECT_EQ(countGLObjects(), start) << "deleted names of the old context in the new one";

    // The flag stays up through the loss, so the next frame restores the objects without running
    // the set-up.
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
    // Counted on top of the host's objects: two framebuffers for the targets and one from each
    // brush, and one renderbuffer per target.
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
        // One framebuffer, texture and renderbuffer per target are gone, and nothing else: the
        // flow texture survives, so the next frame keeps its name.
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
        p.drops().clear();
    }
}

TEST_F(FramePipeline, CreateCommandsMakeTargetsWithoutLeaking) {
    Parts p = makeReady(720, 1280);
    const GLObjectCount ready = countGLObjects();

    for (int code : {95, 98}) {
        SCOPED_TRACE(code);
        // After the release the create command has nothing to replace; its second call below meets
        // live targets and has to delete them.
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

TEST_F(FramePipeline, ObjectsOfAnUnannouncedEarlierContextAreForgottenNotDeleted) {
    // Each path that deletes the component's objects, run after the context
    // was re-created without a word to the component.
    struct Case {
        const char* what;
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
        // Copied while the old context lives, for the two preconditions after the switch.
        const RenderTarget stale = p.radialTarget();
        replaceContext();
        if (HasFatalFailure()) return;
        // Without shared names a wrong delete would hit nothing and go unnoticed.
        ASSERT_TRUE(glIsTexture(stale.texture)) << "the host holds the old names";
        ASSERT_TRUE(glIsFramebuffer(stale.framebuffer)) << "the host holds the old names";

        k.run(*component);
        EXPECT_TRUE(hostObjectsLive());
        if (k.createsTargets) {
            // New targets in the new context, of the right size.
            EXPECT_TRUE(hasSize(p.radialTarget().framebuffer, 18, 32));
            EXPECT_TRUE(hasSize(p.advectTarget().framebuffer, 432, 768));
            const GLObjectCount now = countGLObjects();
            EXPECT_EQ(now.framebuffers, start.framebuffers + 2);
            EXPECT_EQ(now.renderbuffers, start.renderbuffers + 2);
        }
        // For the "destruction" case this delete is the action under test; for the others it is
        // one more point where a host object could be deleted.
        delete component;
        component = nullptr;
        EXPECT_TRUE(hostObjectsLive());
        Lumora::LMTextureManager::ReleaseInstance();
        EXPECT_EQ(countGLObjects(), start) << "what the new context holds now is the host's";
        for (GLuint t : hostTextures) glDeleteTextures(1, &t);
        for (GLuint f : hostFramebuffers) glDeleteFramebuffers(1, &f);
        for (GLuint r : hostRenderbuffers) glDeleteRenderbuffers(1, &r);
        // After the last round TearDown compares with this count, taken once the host's objects
        // are gone.
        start = countGLObjects();
    }
}

TEST_F(FramePipeline, ResetAndFadeCommandsSetTheirFlags) {
    Parts p = makeReady(720, 1280);
    component->handleCommand(90);
    EXPECT_TRUE(p.resetRequested());
    EXPECT_FALSE(p.fadingOut());
    for (int code : {91, 122}) {
        // Lowered before each code so that the result of 91 cannot carry over to 122.
        p.fadingOut() = false;
        component->handleCommand(code);
        EXPECT_TRUE(p.fadingOut()) << code;
    }
}

TEST_F(FramePipeline, TextureCommandsReselectTheRendererTextures) {
    Parts p = makeReady(720, 1280);
    for (int code : {94, 120}) {
        SCOPED_TRACE(code);
        // Wrong values go in before each code, and bgFlag is raised, so the checks pass only if
        // the command itself selects the set-up's textures again.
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
    const RenderTarget radial = p.radialTarget();
    const RenderTarget advect = p.advectTarget();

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
        // Still the single composite from makeReady, so no code drew a frame.
        EXPECT_EQ(p.mixBrush().drawCount(), 1);
    }
}

}  // namespace
