#pragma once

// Runs a WaterColorComponent the way the scene does, on the context that is
// current, for the tools that look at or time the component itself (the
// look tests, the frame tool, the frame benchmarks): the registry released,
// the component made (preset colours, resolution mode 3) and sized, the six
// generated pictures registered under the renderers' names with the
// background as a texture of ours, as the host's would be; then frames and
// touches. Needs the same current context for its whole life.

#include <cstdint>

#include "component/WaterColorComponent.h"
#include "hostkit/GeneratedPictures.h"

namespace hostkit {

class ComponentSession {
public:
    // noiseSeed picks the noise picture, and so the flow.
    ComponentSession(int width, int height, uint32_t noiseSeed = 1234u);
    // The same on a background of one's own, at its size.
    explicit ComponentSession(const Picture& background, uint32_t noiseSeed = 1234u);
    ~ComponentSession();
    ComponentSession(const ComponentSession&) = delete;
    ComponentSession& operator=(const ComponentSession&) = delete;

    WaterColorComponent& component() { return *mComponent; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // One host frame: update, then draw onto framebuffer 0. True while the
    // component wants more frames.
    bool frame();
    // Frames until the component rests, at most limit; the number run.
    int runUntilRest(int limit);
    int framesRun() const { return mFrames; }

    // Touch positions as fractions of the surface, origin top left.
    void touch(int action, float fx, float fy);
    void tap(float fx, float fy);

private:
    void start(const Picture& background);

    int mWidth;
    int mHeight;
    GeneratedPictures mPictures;
    unsigned mBackgroundTexture = 0;
    WaterColorComponent* mComponent = nullptr;
    int mFrames = 0;
};

}  // namespace hostkit
