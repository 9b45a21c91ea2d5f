#pragma once

// The mix brush's GL side. Only mix/ and RendererAccess.h include this.

#include <algorithm>
#include <cstdint>

#include "engine/LMDrawMixWaterBrush.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/OwnedTexture.h"
#include "kivcommon/render/gl/QuadBuffer.h"
#include "kivcommon/render/gl/ShaderProgram.h"

namespace Lumora {

struct LMDrawMixWaterBrush::GL {
    // What the layer was last drawn from; it is drawn again when any of it
    // changes.
    struct LookKey {
        int width = 0;
        int height = 0;
        unsigned densityTexture = 0;
        unsigned alphaTexture = 0;
        uint64_t densityDraws = 0;
        float surface[2] = {0.0f, 0.0f};
        float look[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const LookKey& o) const {
            return width == o.width && height == o.height && densityTexture == o.densityTexture &&
                   alphaTexture == o.alphaTexture && densityDraws == o.densityDraws &&
                   std::equal(surface, surface + 2, o.surface) &&
                   std::equal(look, look + 5, o.look);
        }
    };

    // The layer's key for settings s, the painting's notes density and the
    // key last drawn from, on a surface of width x height.
    static LookKey keyFor(const LMDrawMixWaterBrush::Settings& s,
                          const render::DrawnTexture& density, const LookKey& last, float width,
                          float height);

    // Builds what is missing in the current context; true when all is there.
    bool prepare();
    // The look's settings into the layer program's uniforms, for a layer of
    // layerWidth x layerHeight on a surface of width x height.
    void setLookUniforms(const LMDrawMixWaterBrush::Settings& s, float width, float height,
                         int layerWidth, int layerHeight);
    // Draws the look of the painting into the bound framebuffer and viewport,
    // a layer of layerWidth x layerHeight on a surface of width x height.
    void drawLook(const LMDrawMixWaterBrush::Settings& s, float width, float height, int layerWidth,
                  int layerHeight);
    // Draws the layer again for key, whole or in part, when it is out of
    // date; tracked when the engine drew the painting. Leaves the caller's
    // target bound.
    void refreshLook(const LMDrawMixWaterBrush::Settings& s, const LookKey& key, bool tracked,
                     float width, float height);
    // Lays the layer over background into the bound framebuffer, whose
    // viewport is viewport; the background is backgroundWidth x
    // backgroundHeight texels.
    void composite(const LMDrawMixWaterBrush::Settings& s, unsigned background, int backgroundWidth,
                   int backgroundHeight, const int viewport[4]);

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    const char* lookVertexSource = nullptr;
    const char* lookFragmentSource = nullptr;
    // The composite and the look layer's pass.
    render::ShaderProgram program;
    render::ShaderProgram lookProgram;
    render::QuadBuffer quad;
    render::OwnedTexture paper;
    render::OwnedTarget look;
    int uFlipBackground = -1;
    int uHasLook = -1;
    int uEdgeReach = -1;
    int uPaperScale = -1;
    int uWetFrame = -1;
    int uChromaGain = -1;
    int uExponent = -1;
    int uHasLayers = -1;

    LookKey lookKey;
    // The drops' picture's region at the layer's last draw; false when not
    // known.
    bool lastWetKnown = false;
    render::DrawnRegion lastWet;
    bool lookReady = false;
};

}  // namespace Lumora
