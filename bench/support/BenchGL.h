#pragma once

#include <EGL/egl.h>

#include <string>

namespace bench {

// A GLES 2 context on Mesa's surfaceless EGL platform with a pbuffer as its
// default framebuffer, current on the calling thread while the object lives.
class BenchGL {
public:
    BenchGL(int width, int height);
    ~BenchGL();
    BenchGL(const BenchGL&) = delete;
    BenchGL& operator=(const BenchGL&) = delete;

    bool ok() const { return mContext != EGL_NO_CONTEXT; }
    const std::string& error() const { return mError; }
    EGLContext context() const { return mContext; }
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

// Reads one pixel of the bound framebuffer: the driver has to finish every
// command before it, so a frame's time covers its rendering.
void finishWithPixelRead();

// GL_RENDERER of the current context, or of a throwaway one when none is
// current.
std::string rendererString();

}  // namespace bench
