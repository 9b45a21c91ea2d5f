/*
 * Opens an off-screen GLES 2 context in fixed steps: display, config, pbuffer surface, context,
 * then making it current. The first step that fails records its reason and returns, which leaves
 * the context handle empty, and that is what ok() tests. The destructor undoes the steps that
 * succeeded, apart from the display.
 */
#include "platform/HeadlessEGL.h"

#include <EGL/eglext.h>

namespace platform {

HeadlessEGL::HeadlessEGL(int width, int height) : mWidth(width), mHeight(height) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The entry point belongs to an EGL extension, so it is looked up at run time and may be
    // absent.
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
    // The call can succeed and still match nothing, so the count is tested as well.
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
    // eglCreateContext makes a context for the API bound to this thread, so the bind has to come
    // before it.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
    if (mContext == EGL_NO_CONTEXT) {
        mError = "GLES 2 context creation failed";
        return;
    }
    makeCurrent();
}

HeadlessEGL::~HeadlessEGL() {
    if (mDisplay == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context or surface that is still current, so both are released
    // from this thread first.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    // The display stays initialised: Mesa shares it across the process and
    // terminating it under another live context breaks that context.
}

void HeadlessEGL::makeCurrent() { eglMakeCurrent(mDisplay, mSurface, mSurface, mContext); }

}  // namespace platform
