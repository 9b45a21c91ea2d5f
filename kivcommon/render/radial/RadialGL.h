#pragma once

// The radial brush's GL side. Only radial/ and RendererAccess.h include this.

#include <vector>

#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/QuadBuffer.h"
#include "kivcommon/render/gl/ShaderProgram.h"
#include "kivcommon/render/gl/TargetGuard.h"
#include "kivcommon/render/radial/RadialShaders.h"

namespace Lumora {

struct LMDrawRadialWaterBrush::GL final : render::DeferredDraw {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();
    // Draws the batch into the target its drops were drawn with, and leaves
    // the caller's bound.
    void flushDeferred() override;
    // Forgets the batch without drawing it.
    void discardBatch();
    struct Batch;
    // Sends data, drops of b, into the bound framebuffer and viewport:
    // from the stream, or, given one buffer name per attribute, each
    // attribute from a buffer of its own.
    void drawBatch(const Batch& b, const std::vector<float>& data, const unsigned* apart = nullptr);
    // Tells the passes that read the bound framebuffer's texture where the
    // batch's drops lie (FrameNotes, rule 2).
    void noteRegion() const;
    // Takes one texel of the target in surface pixels from bound's viewport
    // unless known; false when it cannot be known.
    bool knowTexel(const render::BoundTarget& bound, float width, float height);
    // Makes the batch ready for a drop that goes to bound with graph and
    // mask (either may be 0), drawing the batch first when the drop cannot
    // join it; the drop's mask unit (1 to 3), 0 without a mask.
    float joinBatch(const render::BoundTarget& bound, unsigned graph, unsigned mask);
    // The driver workarounds of RadialWarmUp.cpp; once per context.
    void warmUp(unsigned graph, unsigned mask);
    bool warmed = false;

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::StreamBuffer stream;
    int uHasGraph = -1;
    int uTexel = -1;
    int uScreen = -1;
    // One texel of the target in surface pixels, taken from the viewport on
    // the first draw after a size or context change.
    bool texelKnown = false;
    float texelX = 0.0f;
    float texelY = 0.0f;

    // The drops drawn since the last flush, six vertices each (two
    // triangles), and what they all share. Mask units 1 to 3 hold up to
    // three masks; the names are the registry's, never deleted here.
    static constexpr int kFloatsPerVertex = radial::kFloatsPerVertex;
    static constexpr int kMaskUnits = 3;
    struct Batch {
        render::BoundTarget target;
        unsigned graph = 0;
        unsigned masks[kMaskUnits] = {0, 0, 0};
        int maskCount = 0;
    } batch;
    std::vector<float> vertices;
    // Where the batch's drops lay anything down: x0, y0, x1, y1 in the
    // screen's clip units, empty (kNothingWet) before the first.
    static constexpr float kNothingWet[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    float wet[4] = {1.0f, 1.0f, -1.0f, -1.0f};
};

}  // namespace Lumora
