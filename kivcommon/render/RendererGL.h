#pragma once

// The GL side of the four renderers: programs, buffers, textures of their
// own, uniform locations and the sources the programs are built from. Only
// the renderers' code and the tests include this.

#include <vector>

#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "engine/LMDrawBackground.h"
#include "engine/LMDrawMixWaterBrush.h"
#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/render/OwnedTexture.h"
#include "kivcommon/render/QuadBuffer.h"
#include "kivcommon/render/ShaderProgram.h"

namespace Lumora {

// The engine's own code (and its tests) reach a renderer's GL side here.
struct RendererGLAccess {
    template <class Renderer>
    static auto& gl(Renderer& r) {
        return *r.mGL;
    }
    static RendererCallLog*& callLog(LMIRenderer& r) { return r.mCallLog; }
};

struct LMDrawBackground::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::QuadBuffer quad;
};

struct LMDrawRadialWaterBrush::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::QuadBuffer quad;
    int uCentre = -1;
    int uHalfExtent = -1;
    int uOffsetScale = -1;
    int uHasTextures = -1;
    int uWater = -1;
    int uPigment = -1;
    int uAmplitude = -1;
    // One texel of the target in surface pixels, taken from the viewport on
    // the first draw after a size or context change.
    bool texelKnown = false;
    float texelX = 0.0f;
    float texelY = 0.0f;
    // While set, every draw() appends the settings it drew with.
    std::vector<LMDrawRadialWaterBrush::Settings>* recorder = nullptr;
};

struct LMDrawBGAdvectWaterBrush::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::QuadBuffer quad;
    // The previous frame of the target, copied from it before each pass.
    render::OwnedTexture previous;
    int uShortSide = -1;
    int uNoiseScalar = -1;
    int uRadialScalar = -1;
    int uHasVelocity = -1;
    int uFlipBackground = -1;
    // The viewport the copy covers, taken on the first draw after a size,
    // target or context change.
    bool viewportKnown = false;
    unsigned viewportTarget = 0;
    int viewport[4] = {0, 0, 0, 0};
};

struct LMDrawMixWaterBrush::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::QuadBuffer quad;
    render::OwnedTexture paper;
    int uPixel = -1;
    int uPaperScale = -1;
    int uColourGain = -1;
    int uGreyGain = -1;
    int uCurve = -1;
    int uFlipBackground = -1;
    int uHasLayers = -1;
};

}  // namespace Lumora
