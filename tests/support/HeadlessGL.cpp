/*
 * Reads back pixels, counts live GL objects and gives the test fixture its context. SetUp makes
 * the context before the error watch starts, and TearDown does the last error check while that
 * context still exists. The reading and counting functions work on whichever context is current.
 */
#include "HeadlessGL.h"

#include <ostream>

namespace testsupport {

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The buffer has room for exactly width * 4 bytes a row; an alignment of 8 would pad odd
    // widths and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool GLObjectCount::operator==(const GLObjectCount& o) const {
    return framebuffers == o.framebuffers && textures == o.textures &&
           renderbuffers == o.renderbuffers && buffers == o.buffers && programs == o.programs &&
           shaders == o.shaders;
}

GLObjectCount countGLObjects(unsigned highestName) {
    GLObjectCount c;
    // Name 0 is no object, and a name above highestName goes uncounted.
    for (GLuint name = 1; name <= highestName; ++name) {
        c.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        c.textures += glIsTexture(name) ? 1 : 0;
        c.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
        c.buffers += glIsBuffer(name) ? 1 : 0;
        c.programs += glIsProgram(name) ? 1 : 0;
        c.shaders += glIsShader(name) ? 1 : 0;
    }
    return c;
}

std::ostream& operator<<(std::ostream& out, const GLObjectCount& c) {
    return out << "{fbo " << c.framebuffers << ", tex " << c.textures << ", rb " << c.renderbuffers
               << ", buf " << c.buffers << ", prog " << c.programs << ", shader " << c.shaders
               << "}";
}

void GLTest::SetUp() {
    gl = new HeadlessGL(surfaceWidth(), surfaceHeight());
    ASSERT_TRUE(gl->ok()) << gl->error();
    errorCheck = watchGLErrors();
}

void GLTest::TearDown() {
    if (gl) checkGLErrors("by the end of the test");
    delete gl;
    gl = nullptr;
}

}  // namespace testsupport
