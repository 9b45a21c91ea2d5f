// The radial brush's driver workarounds. A software rasteriser (llvmpipe)
// compiles a program's code for the state it is first drawn with, on the
// draw; each draw below moves one such compile from the first touch to the
// scene's set-up:
//   1. The batch from the stream buffer: the drops' sampler and blend state.
//   2. Each attribute from a buffer of its own: the fetch code a driver
//      makes once the arrays have been set often enough, as by the frames
//      before the first touch.
// Both draw into a texel of the brush's own and leave the caller's target
// and texture bindings as they were.

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/gl/TargetGuard.h"
#include "kivcommon/render/radial/RadialGL.h"
#include "kivcommon/render/radial/RadialShaders.h"

namespace Lumora {

void LMDrawRadialWaterBrush::GL::warmUp(unsigned graph, unsigned mask) {
    if (warmed || graph == 0 || mask == 0 || !prepare()) return;
    const render::TextureBindingGuard textureGuard;
    const render::TargetGuard targetGuard;
    const GLuint texel = render::createLinearTexture(1, 1, GL_RGBA, nullptr);
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texel, 0);
    if (texel != 0 && target != 0 &&
        glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, 1, 1);
        Batch b;
        b.target.viewport[2] = b.target.viewport[3] = 1;
        b.graph = graph;
        b.masks[0] = mask;
        b.maskCount = 1;
        std::vector<float> quad;
        for (const auto& corner : radial::kCorners) {
            const float vertex[kFloatsPerVertex] = {corner[0], corner[1], 0, 0, 1, 1,
                                                    1,         1,         1, 1, 1, 1};
            quad.insert(quad.end(), vertex, vertex + kFloatsPerVertex);
        }
        // Workaround 1.
        drawBatch(b, quad);
        // Workaround 2.
        GLuint apart[radial::kAttributeCount] = {0, 0, 0};
        glGenBuffers(radial::kAttributeCount, apart);
        if (std::find(apart, apart + radial::kAttributeCount, 0u) ==
            apart + radial::kAttributeCount) {
            drawBatch(b, quad, apart);
        }
        glDeleteBuffers(radial::kAttributeCount, apart);
        warmed = true;
    }
    if (target != 0) glDeleteFramebuffers(1, &target);
    if (texel != 0) glDeleteTextures(1, &texel);
}

}  // namespace Lumora
