#pragma once

// What the renderer tests share: targets of the pipeline's kind, a fixture
// with the pictures the renderers draw, and rigs that drive the renderers
// the way the frame pipeline does. Each test program includes it once.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "engine/LMDrawBackground.h"
#include "engine/LMDrawMixWaterBrush.h"
#include "engine/LMDrawRadialWaterBrush.h"
#include "engine/LMTextureManager.h"
#include "hostkit/GeneratedPictures.h"
#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/RendererAccess.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/gl/ShaderProgram.h"
#include "platform/LogCapture.h"
#include "support/DrawRecorder.h"
#include "support/HeadlessGL.h"

namespace {

using RendererProbe = Lumora::RendererGLAccess;
using testsupport::countGLObjects;
using testsupport::GLObjectCount;
using testsupport::readPixels;

constexpr int kWidth = 120;
constexpr int kHeight = 200;

// A colour target of the pipeline's kind.
struct Target {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;

    Target(int w, int h) : width(w), height(h) {
        texture = Lumora::render::createLinearTexture(w, h, GL_RGBA, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~Target() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
    void clear(float r, float g, float b, float a) const {
        bind();
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Drops drawn into the target are sent first, as any renderer's draw
    // would send them.
    std::vector<uint8_t> pixels() const {
        Lumora::render::FrameNotes::current().flush();
        bind();
        return readPixels(0, 0, width, height);
    }
};

inline void bindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
}

inline int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Mean absolute difference of the colour channels.
inline double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        sum += std::abs(a[i] - b[i]);
        ++count;
    }
    return count ? sum / double(count) : 0.0;
}

class Renderers : public testsupport::GLTest {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }

    void SetUp() override {
        testsupport::GLTest::SetUp();
        Lumora::LMTextureManager::ReleaseInstance();
        start = countGLObjects();
        Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
        registry->setTexture("bg", picture.rgba.data(), picture.width, picture.height);
        registry->setTexture("Tube", tube.rgba.data(), tube.width, tube.height);
        registry->setTexture("Mask1", mask.rgba.data(), mask.width, mask.height);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Lumora::LMTextureManager::ReleaseInstance();
        testsupport::GLTest::TearDown();
    }

    std::vector<uint8_t> drawBackground() {
        Lumora::LMDrawBackground background;
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        bindScreen();
        background.draw();
        return readPixels(0, 0, kWidth, kHeight);
    }

    hostkit::Picture picture = hostkit::makeBackground(kWidth, kHeight);
    hostkit::Picture tube = hostkit::makeTube();
    // A blot that fills most of its square, so that a drop is about its
    // size across.
    hostkit::Picture mask = hostkit::makeMask(0, 256, 0.78f);
    GLObjectCount start;
};

// A surface of the pipeline's proportions, the radial target a quarter of
// it per side so that a drop covers enough texels to measure.
constexpr float kSurfaceW = 360.0f;
constexpr float kSurfaceH = 640.0f;

// Water (alpha), push and pigment of one radial target texel.
struct RadialTexel {
    float water, pushX, pushY, pigment;
};
inline RadialTexel decode(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f, a = p[3] / 255.0f;
    return {a, 2.0f * r - 1.0f, 2.0f * g - 1.0f, 2.0f * b - a};
}

struct Drop {
    float x, y, size, alpha, timeStep;
};

inline void drawDrop(Lumora::LMDrawRadialWaterBrush& brush, const Drop& d) {
    brush.setPosition(d.x, d.y, 0.0f);
    brush.setSize(d.size, d.size);
    brush.setAlpha(d.alpha);
    brush.setTimeStep(d.timeStep);
    brush.draw();
}

inline Lumora::LMDrawRadialWaterBrush* newRadialBrush() {
    auto* brush = new Lumora::LMDrawRadialWaterBrush;
    brush->initialize(kSurfaceW, kSurfaceH);
    brush->setRectAlign(1);
    brush->setGraphTexture("Tube");
    brush->setMaskTexture("Mask1");
    brush->setRatio(1.0f, kSurfaceW / kSurfaceH);
    return brush;
}

// The advect target with a painting in it: colour, and the amount of pigment.
inline void fillPainting(const Target& target) {
    std::vector<uint8_t> texels(static_cast<size_t>(target.width) * target.height * 4);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            uint8_t* p = &texels[(static_cast<size_t>(y) * target.width + x) * 4];
            const uint8_t a = static_cast<uint8_t>((x * 7 + y * 13) % 200 + 40);
            p[0] = static_cast<uint8_t>(a * ((x * 3) % 5) / 4);
            p[1] = static_cast<uint8_t>(a * ((y * 5) % 7) / 6);
            p[2] = static_cast<uint8_t>(a / 2);
            p[3] = a;
        }
    }
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A flow texture of one vector everywhere, encoded as the component does.
inline GLuint uniformFlow(float vx, float vy) {
    const uint8_t texel[3] = {static_cast<uint8_t>((vx + 0.5f) * 255.0f),
                              static_cast<uint8_t>((vy + 0.5f) * 255.0f), 0};
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), texel, texel + 3);
    const GLuint texture = Lumora::render::createLinearTexture(4, 4, GL_RGB, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

struct AdvectRig {
    Target radial{9, 16};
    Target advect{216, 384};
    // About the strongest flow a smooth noise picture gives.
    GLuint flow = uniformFlow(0.03f, -0.02f);
    Lumora::LMDrawBGAdvectWaterBrush brush;

    AdvectRig() {
        brush.initialize(kSurfaceW * 0.6f, kSurfaceH * 0.6f, 0);
        brush.setBGTexture("bg", false);
        brush.setNoiseVectorScalar(3.4f);
        brush.setRadialVectorScalar(3.6f);
    }
    ~AdvectRig() { glDeleteTextures(1, &flow); }
    void advectOnce() {
        advect.bind();
        brush.setVelocityRadialTextureID(flow, radial.texture);
        brush.setFBOID(advect.texture);
        brush.draw();
    }
};

// Every renderer, set up as the pipeline sets it up, with something to draw.
struct AllRenderers {
    Target radial{9, 16};
    Target advect;
    Lumora::LMDrawBackground background;
    Lumora::LMDrawRadialWaterBrush radialBrush;
    Lumora::LMDrawBGAdvectWaterBrush advectBrush;
    Lumora::LMDrawMixWaterBrush mix;

    // The painting 0.6 of the surface per side, as the pipeline has it,
    // unless told otherwise.
    explicit AllRenderers(int advectWidth = 72, int advectHeight = 120)
        : advect(advectWidth, advectHeight) {
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        radialBrush.initialize(kWidth, kHeight);
        radialBrush.setRectAlign(1);
        radialBrush.setGraphTexture("Tube");
        radialBrush.setMaskTexture("Mask1");
        advectBrush.initialize(kWidth * 0.6f, kHeight * 0.6f, 0);
        advectBrush.setBGTexture("bg", false);
        advectBrush.setRadialVectorScalar(3.6f);
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        radial.clear(0, 0, 0, 0);
        advect.clear(0, 0, 0, 0);
    }
    // One frame with a drop; the screen is left bound.
    void frame(float dropSize = 60.0f) {
        radial.clear(0.5f, 0.5f, 0.0f, 0.0f);
        drawDrop(radialBrush, {60.0f, 100.0f, dropSize, 0.0f, 0.1f});
        advect.bind();
        advectBrush.setVelocityRadialTextureID(0, radial.texture);
        advectBrush.setFBOID(advect.texture);
        advectBrush.draw();
        bindScreen();
        background.draw();
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        mix.draw();
    }
    void contextChanged() {
        background.contextChanged();
        radialBrush.contextChanged();
        advectBrush.contextChanged();
        mix.contextChanged();
    }
};

}  // namespace
