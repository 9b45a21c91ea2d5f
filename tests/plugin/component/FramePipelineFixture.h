#pragma once

// What the tests of the component's frame pipeline share: a component on a
// real GLES 2 context with small pictures registered, its private state
// through the probe, the census of GL objects checked as each test ends,
// a real context loss, and reads of targets and flow textures.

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
    WaterColorComponent& c;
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
    float& fadeLevel() { return ComponentProbe::fadeLevel(c); }
    Lumora::LMDrawRadialWaterBrush& radialBrush() { return ComponentProbe::radialBrush(c); }
    Lumora::LMDrawMixWaterBrush& mixBrush() { return ComponentProbe::mixBrush(c); }
    Lumora::LMDrawBGAdvectWaterBrush& advectBrush() { return ComponentProbe::advectBrush(c); }
    Lumora::LMDrawBackground& background() { return ComponentProbe::background(c); }
    int radialWidth() const { return ComponentProbe::radialWidth(c); }
    int radialHeight() const { return ComponentProbe::radialHeight(c); }
    int advectWidth() const { return ComponentProbe::advectWidth(c); }
    int advectHeight() const { return ComponentProbe::advectHeight(c); }
};

using testsupport::countGLObjects;
using testsupport::GLObjectCount;
using Record = Lumora::LMDrawRadialWaterBrush::Settings;

inline std::vector<GLenum> drainGLErrors() {
    std::vector<GLenum> errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) errors.push_back(e);
    return errors;
}

inline GLint boundFramebuffer() {
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

inline std::vector<GLint> viewport() {
    std::vector<GLint> v(4, -1);
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Names of the live textures of the current context.
inline std::set<GLuint> liveTextures() {
    std::set<GLuint> names;
    for (GLuint n = 1; n <= 4096; ++n)
        if (glIsTexture(n)) names.insert(n);
    return names;
}

inline std::set<GLuint> liveFramebuffers() {
    std::set<GLuint> names;
    for (GLuint n = 1; n <= 4096; ++n)
        if (glIsFramebuffer(n)) names.insert(n);
    return names;
}

inline std::set<GLuint> setDifference(const std::set<GLuint>& a, const std::set<GLuint>& b) {
    std::set<GLuint> d;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(d, d.end()));
    return d;
}

// Checks that the colour buffer of fbo is exactly width x height: clears it
// and reads one pixel row and column beyond; Mesa leaves pixels outside the
// framebuffer untouched, so those keep the sentinel.
inline testing::AssertionResult hasSize(GLuint fbo, int width, int height) {
    if (fbo == 0) return testing::AssertionFailure() << "framebuffer name is 0";
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return testing::AssertionFailure() << "framebuffer incomplete: 0x" << std::hex << status;
    }
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int w = width + 1, h = height + 1;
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
    if (!isMagenta(at(0, 0)) || !isMagenta(at(width - 1, height - 1)))
        return testing::AssertionFailure() << "smaller than " << width << " x " << height;
    for (int y = 0; y < h; ++y)
        if (!isSentinel(at(width, y))) return testing::AssertionFailure() << "wider than " << width;
    for (int x = 0; x < w; ++x)
        if (!isSentinel(at(x, height)))
            return testing::AssertionFailure() << "higher than " << height;
    return testing::AssertionSuccess();
}

// Red and green bytes of texel (i, j) of a flow texture.
inline std::vector<int> flowTexel(GLuint texture, int i, int j) {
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
inline const std::vector<int> kPortraitFlow = {167, 116};
inline const std::vector<int> kLandscapeFlow = {150, 107};

inline testing::AssertionResult flowIs(GLuint texture, const std::vector<int>& expected) {
    const std::vector<int> got = flowTexel(texture, 3, 3);
    if (std::abs(got[0] - expected[0]) <= 1 && std::abs(got[1] - expected[1]) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "flow texel (" << got[0] << ", " << got[1] << "), expected about (" << expected[0]
           << ", " << expected[1] << ")";
}

inline Drop makeDrop(float x, float y, float startSize, float radius, float alpha, uint32_t mask) {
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

class FramePipeline : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        start = countGLObjects();
        registerPictures();
    }

    void TearDown() override {
        EXPECT_EQ(drainGLErrors(), std::vector<GLenum>{});
        delete component;
        component = nullptr;
        Lumora::LMTextureManager::ReleaseInstance();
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
                p[0] = p[1] = p[2] = uint8_t(10 * (col + 2 * fieldRow));
                p[3] = 255;
            }
        }
        auto* tm = Lumora::LMTextureManager::getInstancePtr();
        tm->setTexture("bg", bg.data(), 4, 4);
        tm->setTextureColor("Noise", noise.data(), kNoise, kNoise);
        tm->setTexture("Tube", tube.data(), 16, 1);
        tm->setTexture("Mask1", mask.data(), 8, 8);
        tm->setTexture("Mask2", mask.data(), 8, 8);
        tm->setTexture("Mask3", mask.data(), 8, 8);
    }

    Parts make(int width, int height) {
        component = new WaterColorComponent(true, 3);
        component->onInitScene(width, height);
        return Parts{*component};
    }

    // Created, sized and through the background frame and the set-up frame.
    Parts makeReady(int width, int height) {
        Parts p = make(width, height);
        component->drawScene();
        component->drawScene();
        return p;
    }

    // A real loss: the old context goes away and a new one takes its place.
    // The host's own objects in the new context may carry the old names.
    // The host makes at least enough names to cover the component's old ones.
    void replaceContext() {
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
        auto* fresh = new testsupport::HeadlessGL(surfaceWidth(), surfaceHeight());
        ASSERT_TRUE(fresh->ok()) << fresh->error();
        delete gl;
        gl = fresh;
        gl->makeCurrent();
        hostTextures.clear();
        hostFramebuffers.clear();
        hostRenderbuffers.clear();
        GLuint name = 0;
        do {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            hostTextures.push_back(name);
        } while (name < highest[0]);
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
        start = countGLObjects();
    }

    // Every object the host made in the new context is still there.
    testing::AssertionResult hostObjectsLive() const {
        for (GLuint t : hostTextures)
            if (!glIsTexture(t))
                return testing::AssertionFailure() << "host texture " << t << " deleted";
        for (GLuint f : hostFramebuffers)
            if (!glIsFramebuffer(f))
                return testing::AssertionFailure() << "host framebuffer " << f << " deleted";
        for (GLuint r : hostRenderbuffers)
            if (!glIsRenderbuffer(r))
                return testing::AssertionFailure() << "host renderbuffer " << r << " deleted";
        return testing::AssertionSuccess();
    }

    static constexpr int kNoise = 8;
    std::vector<GLuint> hostTextures, hostFramebuffers, hostRenderbuffers;

    WaterColorComponent* component = nullptr;
    GLObjectCount start;
    std::vector<uint8_t> bg, tube, mask, noise;
};
