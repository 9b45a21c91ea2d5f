#pragma once

#include <EGL/egl.h>

#include <string>

namespace hostkit {

// A GLES 2 context on Mesa's surfaceless EGL platform drawing into an RGBA8
// pbuffer, current on the creating thread; what the tests and benchmarks
// draw in. Failures leave ok() false and one line in error().
class HeadlessEGL {
public:
    HeadlessEGL() = default;
    // Creates at once; check ok().
    HeadlessEGL(int width, int height) { create(width, height); }
    ~HeadlessEGL() { release(); }
    HeadlessEGL(const HeadlessEGL&) = delete;
    HeadlessEGL& operator=(const HeadlessEGL&) = delete;

    bool create(int width, int height);
    // Nothing is current afterwards. The display stays initialised: Mesa
    // shares it across the process, terminating it under another live
    // context breaks that context, and its driver's process-long
    // allocations would lose their names in leak reports made at exit.
    void release();

    bool ok() const { return mContext != EGL_NO_CONTEXT; }
    const std::string& error() const { return mError; }
    EGLContext context() const { return mContext; }
    EGLDisplay display() const { return mDisplay; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool makeCurrent();

protected:
    // A pbuffer of this size in place of the old one, made current with
    // the context if there is one.
    bool makeSurface(int width, int height);
    // A fresh context, made current.
    bool makeContext();
    bool fail(const std::string& message);

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLConfig mConfig = nullptr;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
    int mWidth = 0;
    int mHeight = 0;
    std::string mError;
};

// The host's context: the same, and it can change the surface's size or
// lose the context and make a new one, as a device does.
class HeadlessContext : public HeadlessEGL {
public:
    using HeadlessEGL::HeadlessEGL;

    // A new pbuffer of this size, the same context.
    bool resize(int width, int height);
    // The context is destroyed and a fresh one made current, as when a
    // device loses its GL context.
    bool replaceContext();
};

}  // namespace hostkit
