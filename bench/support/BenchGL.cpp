#include "support/BenchGL.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>

namespace bench {

BenchGL::BenchGL(int width, int height) : mWidth(width), mHeight(height) {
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

BenchGL::~BenchGL() {
    if (mDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    // Mesa shares the display across the process; it stays initialised.
}

void BenchGL::makeCurrent() { eglMakeCurrent(mDisplay, mSurface, mSurface, mContext); }

void finishWithPixelRead() {
    unsigned char pixel[4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

std::string rendererString() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        BenchGL gl(16, 16);
        if (!gl.ok()) return "no GL context (" + gl.error() + ")";
        return rendererString();
    }
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    std::string out = renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer";
    if (version) out += std::string(", ") + reinterpret_cast<const char*>(version);
    return out;
}

}  // namespace bench
