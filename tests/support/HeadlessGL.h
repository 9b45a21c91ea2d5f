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

// GL errors fail the test that makes them. Where the context has
// GL_KHR_debug, its callback reports each error at the call that made it;
// otherwise glGetError is polled at the end of each test and wherever a
// test calls checkGLErrors (after each frame, say). Only the tests check:
// the project's own code never asks GL for errors.
enum class GLErrorCheck { DebugCallback, Polling };
// Watches the current context; Polling on request even where the callback
// could be had.
GLErrorCheck watchGLErrors(bool forcePolling = false);
// Reports the errors that the watch has not reported yet, naming where.
void checkGLErrors(const char* where);

// Fixture for tests that need a current context; fails a test on any GL
// error in that context.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HeadlessGL* gl = nullptr;
    GLErrorCheck errorCheck = GLErrorCheck::Polling;
    virtual int surfaceWidth() const { return 64; }
    virtual int surfaceHeight() const { return 64; }
};

}  // namespace testsupport
