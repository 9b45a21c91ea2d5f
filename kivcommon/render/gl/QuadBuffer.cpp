/*
 * Holds vertex data in GL buffers that are made on first use and tied to the context current at
 * that moment. ensure() has to succeed before draw() or upload(), which use the name unchecked.
 * QuadBuffer fills its store once, while StreamBuffer makes just the name and gets a store with
 * each upload().
 */
#include "kivcommon/render/gl/QuadBuffer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

namespace Lumora {
namespace render {

bool QuadBuffer::ensure() {
    if (name != 0) return true;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    // In strip order: bottom left, bottom right, top left, top right. The first three corners make
    // one triangle and the last three the other.
    static const GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) return false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    name = buffer;
    context = eglGetCurrentContext();
    return true;
}

void QuadBuffer::draw(unsigned location) const {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glEnableVertexAttribArray(location);
    // With a buffer bound the null pointer means offset 0 in it, and stride 0 means that the pairs
    // are tightly packed.
    glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void QuadBuffer::release() {
    if (name != 0 && context == eglGetCurrentContext()) {
        GLuint buffer = name;
        glDeleteBuffers(1, &buffer);
    }
    forget();
}

void QuadBuffer::forget() {
    name = 0;
    context = nullptr;
}

bool StreamBuffer::ensure() {
    if (name != 0) return true;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) return false;
    // A name becomes a buffer when first bound.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    name = buffer;
    context = eglGetCurrentContext();
    return true;
}

// The buffer stays bound on return, so attribute pointers set next read from it; unbinding is left
// to the caller.
void StreamBuffer::upload(const void* data, long bytes) const {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // A new store each time: the driver need not wait for the last draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

void StreamBuffer::release() {
    if (name != 0 && context == eglGetCurrentContext()) {
        GLuint buffer = name;
        glDeleteBuffers(1, &buffer);
    }
    forget();
}

void StreamBuffer::forget() {
    name = 0;
    context = nullptr;
}

// Positions from -1 to 1 become coordinates from 0 to 1. At aPosition.y = -0.5, vUv.y is 0.25; the
// background's is 0.25 with uFlipBackground 0 and 0.75 with 1.
const char* const kQuadWithBackgroundVertexShader = R"(
attribute vec2 aPosition;
uniform float uFlipBackground;
varying vec2 vUv;
varying vec2 vBackgroundUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vBackgroundUv = vec2(vUv.x, mix(vUv.y, 1.0 - vUv.y, uFlipBackground));
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

}  // namespace render
}  // namespace Lumora
