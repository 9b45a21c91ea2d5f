#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostkit/HeadlessEGL.h"

namespace testsupport {

// A small context unless told otherwise.
struct HeadlessGL : hostkit::HeadlessEGL {
    explicit HeadlessGL(int width = 64, int height = 64) : hostkit::HeadlessEGL(width, height) {}
};

// RGBA bytes of the bound framebuffer, bottom row first.
std::vector<uint8_t> readPixels(int x, int y, int width, int height);

// Counts of live GL objects by kind, found by probing names, so that a test
// can check that what a scene made it also deleted.
struct GLObjectCount {
    int framebuffers = 0;
    int textures = 0;
    int renderbuffers = 0;
    int buffers = 0;
    int programs = 0;
    int shaders = 0;
    bool operator==(const GLObjectCount& o) const;
};
GLObjectCount countGLObjects(unsigned highestName = 4096);
std::ostream& operator<<(std::ostream& out, const GLObjectCount& c);

// Fixture for tests that need a current context.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HeadlessGL* gl = nullptr;
    virtual int surfaceWidth() const { return 64; }
    virtual int surfaceHeight() const { return 64; }
};

}  // namespace testsupport
