#include "HeadlessGL.h"

#include <EGL/eglext.h>

#include <ostream>

namespace testsupport {

HeadlessGL::HeadlessGL(int width, int height) : mWidth(width), mHeight(height) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        mError = "eglGetPlatformDisplayEXT is missing";
        return;
    }
    mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr)) {
        mError = "no surfaceless EGL display";
        return;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(mDisplay, configAttribs, &config, 1, &count) || count < 1) {
        mError = "no RGBA8 pbuffer config";
        return;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    mSurface = eglCreatePbufferSurface(mDisplay, config, surfaceAttribs);
    if (mSurface == EGL_NO_SURFACE) {
        mError = "pbuffer creation failed";
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
    if (mContext == EGL_NO_CONTEXT) {
        mError = "GLES 2 context creation failed";
        return;
    }
    makeCurrent();
}

HeadlessGL::~HeadlessGL() {
    if (mDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    // The display stays initialised: Mesa shares it across the process and
    // terminating it under another live context breaks that context.
}

void HeadlessGL::makeCurrent() { eglMakeCurrent(mDisplay, mSurface, mSurface, mContext); }

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool GLObjectCount::operator==(const GLObjectCount& o) const {
    return framebuffers == o.framebuffers && textures == o.textures &&
           renderbuffers == o.renderbuffers && buffers == o.buffers &&
           programs == o.programs && shaders == o.shaders;
}

GLObjectCount countGLObjects(unsigned highestName) {
    GLObjectCount c;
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
    return out << "{fbo " << c.framebuffers << ", tex " << c.textures << ", rb "
               << c.renderbuffers << ", buf " << c.buffers << ", prog " << c.programs
               << ", shader " << c.shaders << "}";
}

void GLTest::SetUp() {
    gl = new HeadlessGL(surfaceWidth(), surfaceHeight());
    ASSERT_TRUE(gl->ok()) << gl->error();
}

void GLTest::TearDown() {
    delete gl;
    gl = nullptr;
}

}  // namespace testsupport
