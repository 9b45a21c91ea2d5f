#pragma once

#include <EGL/egl.h>

#include <string>

namespace host {

// A GLES 2 context on Mesa's surfaceless EGL platform, drawing into a
// pbuffer of the surface size; current on the creating thread.
class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext() { release(); }
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool create(int width, int height, std::string& error);
    // A new pbuffer of this size, the same context.
    bool resize(int width, int height, std::string& error);
    // The context is destroyed and a fresh one made current, as when a
    // device loses its GL context.
    bool replaceContext(std::string& error);
    void release();

    EGLContext context() const { return mContext; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    bool makeSurface(int width, int height, std::string& error);
    bool makeContext(std::string& error);

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLConfig mConfig = nullptr;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace host
