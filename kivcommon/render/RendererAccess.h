#pragma once

// The engine's own way into its renderers' GL side, for its tests and
// benchmarks; the plug-in never includes this.

#include "kivcommon/render/advect/AdvectGL.h"
#include "kivcommon/render/background/BackgroundGL.h"
#include "kivcommon/render/mix/MixGL.h"
#include "kivcommon/render/radial/RadialGL.h"

namespace Lumora {

struct RendererCallLog;

struct RendererGLAccess {
    template <class Renderer>
    static auto& gl(Renderer& r) {
        return *r.mGL;
    }
    static RendererCallLog*& callLog(LMIRenderer& r) { return r.mCallLog; }
};

}  // namespace Lumora
