#pragma once

// The GL side of the four renderers: programs, buffers, textures of their
// own, uniform locations and the sources the programs are built from. Only
// the renderers' code and the tests include this.

#include <algorithm>
#include <vector>

#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "engine/LMDrawBackground.h"
#include "engine/LMDrawMixWaterBrush.h"
#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/render/OwnedTexture.h"
#include "kivcommon/render/PassState.h"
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

struct LMDrawRadialWaterBrush::GL final : render::DeferredDraw {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();
    // Draws the batch into the framebuffer and viewport its drops were
    // drawn with, and leaves the caller's bound.
    void flushDeferred() override;
    // Forgets the batch without drawing it.
    void discardBatch();
    struct Batch;
    // Sends data, drops of b, into the bound framebuffer and viewport:
    // from the stream, or, given one buffer name per attribute, each
    // attribute from a buffer of its own.
    void drawBatch(const Batch& b, const std::vector<float>& data,
                   const unsigned* apart = nullptr);
    // Tells the passes that read the bound framebuffer's texture where the
    // batch's drops lie (render::noteDrawnRegion).
    void noteRegion() const;
    // Draws once with the drops' state, so that the first touch finds the
    // program's code made; once per context.
    void warmUp(unsigned graph, unsigned mask);
    bool warmed = false;

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::StreamBuffer stream;
    int uHasGraph = -1;
    int uTexel = -1;
    // One texel of the target in surface pixels, taken from the viewport on
    // the first draw after a size or context change.
    bool texelKnown = false;
    float texelX = 0.0f;
    float texelY = 0.0f;

    // The drops drawn since the last flush, six vertices each (two
    // triangles), and what they all share. Mask units 1 to 3 hold up to
    // three masks; the names are the registry's, never deleted here.
    static constexpr int kFloatsPerVertex = 12;
    static constexpr int kMaskUnits = 3;
    struct Batch {
        unsigned framebuffer = 0;
        int viewport[4] = {0, 0, 0, 0};
        unsigned graph = 0;
        unsigned masks[kMaskUnits] = {0, 0, 0};
        int maskCount = 0;
    } batch;
    std::vector<float> vertices;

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

    // A pass draws only where the drops' water can reach (see draw()); what
    // it needs to know of the pass before it and of the flow.
    struct Inputs {
        unsigned target = 0;
        unsigned radial = 0;
        unsigned velocity = 0;
        unsigned background = 0;
        int viewport[4] = {0, 0, 0, 0};
        // Noise and radial scalars, the shorter side over each side, the
        // background's flip.
        float scalars[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const Inputs& o) const {
            return target == o.target && radial == o.radial && velocity == o.velocity &&
                   background == o.background && std::equal(viewport, viewport + 4, o.viewport) &&
                   std::equal(scalars, scalars + 5, o.scalars);
        }
    };
    bool inputsKnown = false;
    Inputs inputs;
    // The largest flow component the pass reads, measured after a whole
    // pass; below 0 while not known.
    float flowReach = -1.0f;
    // Measures flowReach from the velocity texture over the pass's width x
    // height texels; leaves the caller's framebuffer and viewport bound.
    void measureFlowReach(unsigned velocity, int width, int height);
    render::ShaderProgram reachProgram;
    render::OwnedFramebuffer reachFramebuffer;
    // For tests: every pass over the whole target, as before the region.
    bool wholePasses = false;
    // Passes drawn over part of the target, and the texels they drew; the
    // drops' region the last pass took.
    unsigned partPasses = 0;
    double partTexels = 0.0;
    render::DrawnRegion lastDrops;
};

struct LMDrawMixWaterBrush::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();
    // Draws the look of the painting into the bound framebuffer and viewport,
    // a layer of layerWidth x layerHeight for a surface of width x height.
    void drawLook(const LMDrawMixWaterBrush::Settings& s, float width, float height,
                  int layerWidth, int layerHeight);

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
    int uPaperScale = -1;
    int uEdgeReach = -1;
    int uChromaGain = -1;
    int uExponent = -1;
    int uHasLayers = -1;

    // What the layer was last drawn from; it is drawn again when any of it
    // changes.
    struct LookKey {
        int width = 0;
        int height = 0;
        unsigned densityTexture = 0;
        unsigned alphaTexture = 0;
        unsigned densityDraws = 0;
        float surface[2] = {0.0f, 0.0f};
        float look[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const LookKey& o) const {
            return width == o.width && height == o.height &&
                   densityTexture == o.densityTexture && alphaTexture == o.alphaTexture &&
                   densityDraws == o.densityDraws &&
                   std::equal(surface, surface + 2, o.surface) &&
                   std::equal(look, look + 5, o.look);
        }
    } lookKey;
    // The drops' picture's region at the layer's last draw; false when not
    // known.
    bool lastWetKnown = false;
    render::DrawnRegion lastWet;
    // For tests: the layer drawn whole every time, as before the regions;
    // and how often it was drawn in part.
    bool wholeLooks = false;
    unsigned partLooks = 0;
    bool lookReady = false;
    // Passes drawn into the layer, for the engine's tests.
    int lookDraws = 0;
};

}  // namespace Lumora
