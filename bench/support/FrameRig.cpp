/*
 * Prepares what a frame benchmark compares, a component scene and the reference pass, in one
 * context.
 */
#include "support/FrameRig.h"

#include "component/WaterColorComponent.h"

namespace bench {

// On false the state already carries the error, and the caller should return; scene may still be
// null.
bool FrameRig::start(benchmark::State& state) {
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return false;
    }
    if (!reference.create(width, height, 0.6f, 0.025f)) {
        state.SkipWithError("reference pass does not build");
        return false;
    }
    scene = std::make_unique<hostkit::ComponentSession>(width, height);
    scene->frame();
    scene->frame();
    if (!scene->component().isGLReady()) {
        state.SkipWithError("the component did not set up GL");
        return false;
    }
    return true;
}

// Reads no clock itself: the pixel read makes the caller's timing include the rendering.
void timedReference(ReferencePass& reference) {
    reference.draw();
    finishWithPixelRead();
}

}  // namespace bench
