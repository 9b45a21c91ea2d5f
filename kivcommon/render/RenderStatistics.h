#pragma once

// What the renderers of the current EGL context did, and the options they
// work by: the engine's tests and benchmarks read the one and set the
// other; the renderers only count and read. The plug-in never includes this
// and reads no configuration.

#include <vector>

#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/render/frame/FrameNotes.h"

namespace Lumora {
namespace render {

struct RenderStatistics {
    // Advect passes drawn over part of the target, and the texels they drew.
    unsigned advectPartPasses = 0;
    double advectPartTexels = 0.0;
    // The drops' region the last advect pass took (FrameNotes, rule 3).
    DrawnRegion advectLastDrops;
    // Passes drawn into the mix brush's look layer, and those drawn in part.
    int lookDraws = 0;
    unsigned lookPartDraws = 0;
    // While set, every draw() of radialDrawsOf appends the settings it drew
    // with to radialDraws.
    const LMDrawRadialWaterBrush* radialDrawsOf = nullptr;
    std::vector<LMDrawRadialWaterBrush::Settings>* radialDraws = nullptr;
};

struct RenderOptions {
    // Every advect pass and look layer drawn whole, as before the regions:
    // the reference that passes in part are held to.
    bool wholePasses = false;
};

RenderStatistics& currentStatistics();
RenderOptions& currentOptions();

// The current context's options while it lives; the ones it found after.
class ScopedRenderOptions {
public:
    explicit ScopedRenderOptions(const RenderOptions& options) : mFound(currentOptions()) {
        currentOptions() = options;
    }
    ~ScopedRenderOptions() { currentOptions() = mFound; }
    ScopedRenderOptions(const ScopedRenderOptions&) = delete;
    ScopedRenderOptions& operator=(const ScopedRenderOptions&) = delete;

private:
    RenderOptions mFound;
};

}  // namespace render
}  // namespace Lumora
