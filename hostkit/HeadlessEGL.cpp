/*
 * Brings up an off-screen GLES 2 context in a fixed order: display, configuration, API, pbuffer,
 * context. The first step to fail stores its message through fail() and ends create().
 * makeSurface() and makeContext() both finish in makeCurrent(), and HeadlessContext reuses them to
 * swap one of the two while keeping the other.
 */
#include "hostkit/HeadlessEGL.h"

#include <EGL/eglext.h>

#include <cstdio>

namespace hostkit {
namespace {

// eglGetError() reports on the latest EGL call of this thread and then resets, so this has to be
// called once, before any other EGL call.
std::string eglErrorText() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04x", unsigned(eglGetError()));
    return buffer;
}

}  // namespace

bool HeadlessEGL::fail(const std::string& message) {
    mError = message;
    return false;
}

bool HeadlessEGL::create(int width, int height) {
    release();
    mError.clear();
    // An extension function, so it is looked up at run time and may be absent.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("no usable EGL: eglGetPlatformDisplayEXT is missing");
    mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY) {
        return fail("no usable EGL: no surfaceless display (" + eglErrorText() + ")");
    }
    if (!eglInitialize(mDisplay, nullptr, nullptr)) {
        // Forgetting the display makes release() return at once instead of making calls on one
        // that was never initialised.
        mDisplay = EGL_NO_DISPLAY;
        return fail("no usable EGL: the surfaceless display does not initialise (" +
                    eglErrorText() + ")");
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig() also succeeds when nothing matches, so the count has to be checked too.
    if (!eglChooseConfig(mDisplay, configAttribs, &mConfig, 1, &count) || count < 1) {
        return fail("no usable EGL: no RGBA8 pbuffer configuration for GLES 2");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail("no usable EGL: OpenGL ES is not available (" + eglErrorText() + ")");
    }
    // The surface comes first because makeContext() binds the new context to it.
    return makeSurface(width, height) && makeContext();
}

bool HeadlessEGL::makeSurface(int width, int height) {
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // Made before the old one goes, so a failure here leaves the previous surface and size in use.
    EGLSurface surface = eglCreatePbufferSurface(mDisplay, mConfig, attribs);
    if (surface == EGL_NO_SURFACE) {
        return fail("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                    " pbuffer (" + eglErrorText() + ")");
    }
    if (mSurface != EGL_NO_SURFACE) {
        // EGL puts off destroying a surface that is still current, so it is unbound first.
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(mDisplay, mSurface);
    }
    mSurface = surface;
    mWidth = width;
    mHeight = height;
    // During create() there is no context yet, and makeContext() does the binding.
    return mContext == EGL_NO_CONTEXT || makeCurrent();
}

bool HeadlessEGL::makeContext() {
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    mContext = eglCreateContext(mDisplay, mConfig, EGL_NO_CONTEXT, attribs);
    if (mContext == EGL_NO_CONTEXT) {
        return fail("no usable EGL: no GLES 2 context (" + eglErrorText() + ")");
    }
    return makeCurrent();
}

bool HeadlessEGL::makeCurrent() {
    if (eglMakeCurrent(mDisplay, mSurface, mSurface, mContext)) return true;
    return fail("cannot make the GL context current (" + eglErrorText() + ")");
}

void HeadlessEGL::release() {
    // The display doubles as the mark that there is something to release, so a second call does
    // nothing.
    if (mDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    mContext = EGL_NO_CONTEXT;
    mSurface = EGL_NO_SURFACE;
    mDisplay = EGL_NO_DISPLAY;
}

// GL objects survive this, since they belong to the context and not to the pbuffer.
bool HeadlessContext::resize(int width, int height) { return makeSurface(width, height); }

// The pbuffer and its size stay, but the new context shares nothing with the old one: textures,
// programs and buffers must be made again.
bool HeadlessContext::replaceContext() {
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    // Cleared first so that ok() is false if no new context can be made.
    mContext = EGL_NO_CONTEXT;
    return makeContext();
}

}  // namespace hostkit
