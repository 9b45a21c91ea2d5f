#pragma once

// The order in which renderers were set up, resized and drawn, for checking
// the order a caller fixes. Only the engine's code and the tests include
// this.

#include <vector>

#include "engine/LMIRenderer.h"

namespace Lumora {

struct RendererCallLog {
    struct Call {
        const LMIRenderer* renderer;
        const char* operation;  // "initialize", "resizeSurface" or "draw"
        float width;            // the renderer's size after the call
        float height;
    };
    std::vector<Call> calls;
};

}  // namespace Lumora
