#pragma once

#include <EGL/egl.h>

#include <string>

namespace platform {

// A real GLES 2 context on Mesa's surfaceless EGL platform with a pbuffer
// surface, current on the calling thread while the object lives.
class HeadlessEGL {
public:
    HeadlessEGL(int width = 64, int height = 64);
    ~HeadlessEGL();
    HeadlessEGL(const HeadlessEGL&) = delete;
    HeadlessEGL& operator=(const HeadlessEGL&) = delete;

    bool ok() const { return mContext != EGL_NO_CONTEXT; }
    const std::string& error() const { return mError; }
    EGLContext context() const { return mContext; }
    EGLDisplay display() const { return mDisplay; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    void makeCurrent();

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
    int mWidth;
    int mHeight;
    std::string mError;
};

}  // namespace platform
