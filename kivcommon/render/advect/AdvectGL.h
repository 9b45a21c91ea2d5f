#pragma once

// The advect pass's GL side. Only advect/ and RendererAccess.h include this.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/LMDrawBGAdvectWaterBrush.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/OwnedTexture.h"
#include "kivcommon/render/gl/QuadBuffer.h"
#include "kivcommon/render/gl/ShaderProgram.h"

namespace Lumora {
namespace advect {

// A rectangle of a pass's texels: x, y, width, height.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The flow's reach within each tile of kSize x kSize texels of a pass, rows
// of columns from the bottom: a drop's water is wobbled by the flow where
// the texel lies, and the strongest flow of the whole target reaches much
// further than the flow near most drops. Empty when not known.
struct ReachTiles {
    static constexpr int kSize = 16;
    std::vector<float> reach;
    int columns = 0;
    int rows = 0;
};

}  // namespace advect

struct LMDrawBGAdvectWaterBrush::GL {
    using Box = advect::Box;

    // Builds what is missing in the current context; true when all is there.
    bool prepare();
    // Takes the viewport the pass draws into and copies from: the one bound
    // at the call, whatever the pass drew into before.
    void takeViewport();
    // Copies the bound target into previous: whole, or only read when part.
    // False when there is no copy to read.
    bool copyPrevious(bool part, const Box& read);
    // The settings into the program's uniforms; radial is where the screen
    // lies in the drops' picture.
    void setUniforms(const LMDrawBGAdvectWaterBrush::Settings& s, float shortX, float shortY,
                     const render::ScreenInTexture& radial);
    // Draws the pass with settings s over the whole viewport, or only over
    // draw when part, within a scissor box of the caller's.
    void drawPass(const LMDrawBGAdvectWaterBrush::Settings& s, unsigned background, bool part,
                  const Box& draw);

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    // The const lines the fragment source is compiled with.
    std::string constants;
    render::ShaderProgram program;
    render::QuadBuffer quad;
    // The previous frame of the target, copied from it before each pass.
    render::OwnedTexture previous;
    int uShortSide = -1;
    int uRadialShortSide = -1;
    int uRadialFrame = -1;
    int uNoiseScalar = -1;
    int uRadialScalar = -1;
    int uHasVelocity = -1;
    int uFlipBackground = -1;
    // The viewport of the pass being drawn.
    int viewport[4] = {0, 0, 0, 0};

    // A pass draws only where the drops' water can reach (see draw()); what
    // it needs to know of the pass before it and of the flow.
    struct Inputs {
        unsigned target = 0;
        unsigned radial = 0;
        unsigned velocity = 0;
        unsigned background = 0;
        // The four objects' generations (FrameNotes, rule 5): under a reused
        // name a new object is a change too.
        uint64_t generations[4] = {0, 0, 0, 0};
        int viewport[4] = {0, 0, 0, 0};
        // Noise and radial scalars, the shorter side over each side, the
        // background's flip.
        float scalars[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const Inputs& o) const {
            return target == o.target && radial == o.radial && velocity == o.velocity &&
                   background == o.background &&
                   std::equal(generations, generations + 4, o.generations) &&
                   std::equal(viewport, viewport + 4, o.viewport) &&
                   std::equal(scalars, scalars + 5, o.scalars);
        }
    };
    // The inputs of a pass with settings s, the objects' generations from
    // notes.
    static Inputs inputsFor(const LMDrawBGAdvectWaterBrush::Settings& s, unsigned background,
                            const int viewport[4], float shortX, float shortY,
                            render::FrameNotes& notes);
    // Remembers next as the inputs of the pass; true when the pass follows
    // drops with the inputs of the pass before, and may then draw in part.
    bool follows(const Inputs& next, const render::DrawnRegion& drops);
    bool inputsKnown = false;
    Inputs inputs;
    // The largest flow component the pass reads, measured after a whole
    // pass; below 0 while not known.
    float flowReach = -1.0f;
    // The same within each tile of the pass.
    advect::ReachTiles reachTiles;
    // Measures flowReach and reachTiles from the velocity texture over the
    // pass's width x height texels; leaves the caller's framebuffer and
    // viewport bound.
    void measureFlowReach(unsigned velocity, int width, int height);
    render::ShaderProgram reachProgram;
    render::OwnedFramebuffer reachFramebuffer;
};

}  // namespace Lumora
