/*
 * Brings up EGL without a window system and keeps a GLES 2 context current on a pbuffer. create()
 * picks the display and one configuration, and the surface and the context are both made from
 * these. makeSurface() serves create() and resize(), makeContext() serves create() and
 * replaceContext(), so size and context can change independently. Steps that fail return false
 * with the reason in error, and release() takes down whatever handles were set by then.
 */
#include "host/HeadlessContext.h"

#include <EGL/eglext.h>

#include <cstdio>

namespace host {
namespace {

std::string eglErrorText() {
    char buffer[32];
    // eglGetError also resets the thread's error code, so this has to run before any other EGL
    // call, and once per failure.
    std::snprintf(buffer, sizeof buffer, "EGL error 0x%04x", unsigned(eglGetError()));
    return buffer;
}

}  // namespace

bool HeadlessContext::create(int width, int height, std::string& error) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "no usable EGL: eglGetPlatformDisplayEXT is missing";
        return false;
    }
    mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY) {
        error = "no usable EGL: no surfaceless display (" + eglErrorText() + ")";
        return false;
    }
    if (!eglInitialize(mDisplay, nullptr, nullptr)) {
        error = "no usable EGL: the surfaceless display does not initialise (" + eglErrorText() + ")";
        // Cleared so that release() returns at once instead of making calls on a display that
        // never initialised.
        mDisplay = EGL_NO_DISPLAY;
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, hence the check of count as well.
    if (!eglChooseConfig(mDisplay, configAttribs, &mConfig, 1, &count) || count < 1) {
        error = "no usable EGL: no RGBA8 pbuffer configuration for GLES 2";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "no usable EGL: OpenGL ES is not available (" + eglErrorText() + ")";
        return false;
    }
    // The surface comes first because makeContext() binds the context to mSurface.
    return makeSurface(width, height, error) && makeContext(error);
}

// The new pbuffer is made before the old one is touched, so if that fails the previous surface,
// size and binding stay as they were.
bool HeadlessContext::makeSurface(int width, int height, std::string& error) {
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(mDisplay, mConfig, attribs);
    if (surface == EGL_NO_SURFACE) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " pbuffer (" + eglErrorText() + ")";
        return false;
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
    if (mContext != EGL_NO_CONTEXT && !eglMakeCurrent(mDisplay, mSurface, mSurface, mContext)) {
        error = "cannot make the GL context current (" + eglErrorText() + ")";
        return false;
    }
    return true;
}

bool HeadlessContext::makeContext(std::string& error) {
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    mContext = eglCreateContext(mDisplay, mConfig, EGL_NO_CONTEXT, attribs);
    if (mContext == EGL_NO_CONTEXT) {
        error = "no usable EGL: no GLES 2 context (" + eglErrorText() + ")";
        return false;
    }
    if (!eglMakeCurrent(mDisplay, mSurface, mSurface, mContext)) {
        error = "cannot make the GL context current (" + eglErrorText() + ")";
        return false;
    }
    return true;
}

bool HeadlessContext::resize(int width, int height, std::string& error) {
    return makeSurface(width, height, error);
}

// The pbuffer and its size survive, but the new context shares nothing with the old one, so
// textures, shaders and buffers must be made again.
bool HeadlessContext::replaceContext(std::string& error) {
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    mContext = EGL_NO_CONTEXT;
    return makeContext(error);
}

// A second call finds no display and does nothing, so an explicit release() before the
// destructor's is fine.
void HeadlessContext::release() {
    if (mDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
    if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
    mContext = EGL_NO_CONTEXT;
    mSurface = EGL_NO_SURFACE;
    // The display stays initialised: terminating it unloads Mesa's driver,
    // whose process-long allocations leak reports at exit could then no
    // longer name.
    mDisplay = EGL_NO_DISPLAY;
}

}  // namespace host
