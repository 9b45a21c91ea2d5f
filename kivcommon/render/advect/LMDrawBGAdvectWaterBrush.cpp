// The advect pass: the accumulated painting carried one frame on, in its
// own target.
//   1. draw() flushes the drops put off in the frame's notes, so that the
//      drops' picture it reads holds them (FrameNotes, rule 1).
//   2. It takes where the drops were drawn since its last pass (rule 3) and
//      keys the pass by its inputs: a pass that follows drops with the same
//      inputs draws only the texels the drops' water can reach, any other
//      covers the whole target and then measures how far the flow reaches.
//   3. It copies what the pass reads of the target (a texture may not be
//      read while drawn into), sets the settings into uniforms and draws,
//      within a scissor box when in part.
//   4. It notes where it drew into the painting, for the mix brush (rule 2).

#include "engine/LMDrawBGAdvectWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/advect/AdvectGL.h"
#include "kivcommon/render/advect/AdvectShaders.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/gl/TargetGuard.h"

namespace Lumora {
namespace {

using advect::Box;

// The shader's reach: its taps lie kWobble times the flow and kReach (as
// kAcross kReach across, kReach up) from the texel, in units of the shorter
// side; the painting is read back from up to the pushes and the flow's carry
// away.
using advect::kFlowSpeed;
using advect::kSpreadRate;
using advect::kWobble;
constexpr double kReachAcross = advect::kAcross * advect::kReach;
constexpr double kReachUp = advect::kReach;

// The texel edge at value (0..1 across size texels), widened by extra
// texels, within 0..size.
int texelEdge(double value, int size, double extra, bool upper) {
    return render::texelWithin(
        upper ? std::ceil(value * size + extra) : std::floor(value * size - extra), size);
}

// The flow's reach from the largest byte the reach pass gave: twice the
// component, one byte more for the rounding, and a byte of the flow's in case
// the pass's own samples land a hair's breadth away.
float reachOfByte(unsigned char largest) {
    return (static_cast<float>(largest) + 1.0f) / 510.0f + 1.0f / 255.0f;
}

// The texels of a pass of width x height whose taps can meet the drops'
// water (draw), and the texels those read of the painting (read). Outside
// draw every tap finds the target's clear colour, and there the shader
// gives back exactly the texel it holds. drops is on the screen (onScreen).
// The taps lie as far from a texel as the flow there wobbles them: each
// tile of tiles is given the texels its own flow lets meet the water, and
// draw holds them all; flowReach, the strongest flow, bounds them all.
// False when the rectangles are not known to be smaller than the whole
// pass.
bool wetBoxes(const render::DrawnRegion& drops, double shortX, double shortY, double flowReach,
              const advect::ReachTiles& tiles, double noise, double radial, int width, int height,
              Box& draw, Box& read) {
    if (!drops.any || drops.width <= 0 || drops.height <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    const double edges[] = {drops.x0, drops.y0,  drops.x1, drops.y1, shortX,
                            shortY,   flowReach, noise,    radial};
    for (double e : edges) {
        if (!std::isfinite(e)) return false;
    }
    // The texels the water can reach where the flow reaches reach: a tap
    // reads the drops' texels within one texel of it, and one texel more
    // either way for the texels' centres and rounding.
    auto reachable = [&](double reach, int& x0, int& y0, int& x1, int& y1) {
        const double tapsX = (kWobble * reach + kReachAcross) * shortX + 1.0 / drops.width;
        const double tapsY = (kWobble * reach + kReachUp) * shortY + 1.0 / drops.height;
        x0 = texelEdge(drops.x0 - tapsX, width, 1.0, false);
        y0 = texelEdge(drops.y0 - tapsY, height, 1.0, false);
        x1 = texelEdge(drops.x1 + tapsX, width, 1.0, true);
        y1 = texelEdge(drops.y1 + tapsY, height, 1.0, true);
    };
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    reachable(flowReach, x0, y0, x1, y1);
    constexpr int kTile = advect::ReachTiles::kSize;
    const bool tiled = tiles.columns == (width + kTile - 1) / kTile &&
                       tiles.rows == (height + kTile - 1) / kTile &&
                       tiles.reach.size() == static_cast<size_t>(tiles.columns) * tiles.rows;
    if (tiled && x1 > x0 && y1 > y0) {
        // Within the box of the strongest flow, which holds every tile's.
        int tx0 = x1, ty0 = y1, tx1 = x0, ty1 = y0;
        for (int row = y0 / kTile; row * kTile < y1; ++row) {
            for (int column = x0 / kTile; column * kTile < x1; ++column) {
                const float reach = tiles.reach[static_cast<size_t>(row) * tiles.columns + column];
                int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
                reachable(reach, rx0, ry0, rx1, ry1);
                rx0 = std::max(rx0, column * kTile);
                ry0 = std::max(ry0, row * kTile);
                rx1 = std::min(rx1, std::min((column + 1) * kTile, width));
                ry1 = std::min(ry1, std::min((row + 1) * kTile, height));
                if (rx1 <= rx0 || ry1 <= ry0) continue;
                tx0 = std::min(tx0, rx0);
                ty0 = std::min(ty0, ry0);
                tx1 = std::max(tx1, rx1);
                ty1 = std::max(ty1, ry1);
            }
        }
        x0 = tx0;
        y0 = ty0;
        x1 = tx1;
        y1 = ty1;
    }
    draw.x = x0;
    draw.y = y0;
    draw.width = x1 - draw.x;
    draw.height = y1 - draw.y;
    if (draw.width <= 0 || draw.height <= 0) {
        draw = Box{};
        read = Box{};
        return true;
    }
    // The painting is read up to the push and the flow's carry away,
    // filtered over one texel.
    const double push = 2.0 * std::fabs(radial) * kSpreadRate;
    const double carry = std::fabs(noise) * kFlowSpeed * flowReach;
    const double readX = ((push + carry) * shortX) * width + 2.0;
    const double readY = ((push + carry) * shortY) * height + 2.0;
    read.x = texelEdge(static_cast<double>(draw.x) / width, width, readX, false);
    read.y = texelEdge(static_cast<double>(draw.y) / height, height, readY, false);
    read.width = texelEdge(static_cast<double>(x1) / width, width, readX, true) - read.x;
    read.height = texelEdge(static_cast<double>(y1) / height, height, readY, true) - read.y;
    return draw.width < width || draw.height < height;
}

// Tells the mix brush where a pass of width x height drew into target (all
// of it, or draw when part), and counts a pass in part.
void notePass(unsigned target, int width, int height, bool part, const Box& draw,
              render::FrameNotes& notes, render::RenderStatistics& statistics) {
    if (!part) {
        notes.noteDrawn(target, width, height);
        return;
    }
    // The centres of the texels drawn; none drawn, nothing changed.
    if (draw.width <= 0 || draw.height <= 0) return;
    notes.noteRegion(target, width, height, (draw.x + 0.5f) / width, (draw.y + 0.5f) / height,
                     (draw.x + draw.width - 0.5f) / width, (draw.y + draw.height - 0.5f) / height);
    ++statistics.advectPartPasses;
    statistics.advectPartTexels += static_cast<double>(draw.width) * draw.height;
}

}  // namespace

void LMDrawBGAdvectWaterBrush::GL::measureFlowReach(unsigned velocity, int width, int height) {
    flowReach = -1.0f;
    reachTiles = advect::ReachTiles{};
    if (velocity == 0) {
        flowReach = 0.0f;
        return;
    }
    const render::TargetGuard guard;
    if (reachProgram.name != 0 && previous.width == width && previous.height == height &&
        reachFramebuffer.bindTo(previous.name)) {
        glViewport(0, 0, width, height);
        glUseProgram(reachProgram.name);
        render::PassTextures textures;
        textures.bind(0, velocity);
        render::blendReplacing();
        glDisable(GL_SCISSOR_TEST);
        quad.draw(0);
        textures.end();
        // Rows of RGBA bytes need no packing rule of their own.
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The rows are read from the bottom, as the pass's texels count.
        constexpr int kTile = advect::ReachTiles::kSize;
        const int columns = (width + kTile - 1) / kTile;
        const int rows = (height + kTile - 1) / kTile;
        std::vector<unsigned char> tileLargest(static_cast<size_t>(columns) * rows, 0);
        unsigned char largest = 0;
        for (int y = 0; y < height; ++y) {
            unsigned char* const tiles = &tileLargest[static_cast<size_t>(y / kTile) * columns];
            const unsigned char* const row = &texels[static_cast<size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                unsigned char& tile = tiles[x / kTile];
                tile = std::max(tile, row[4 * x]);
            }
        }
        for (unsigned char t : tileLargest) largest = std::max(largest, t);
        flowReach = reachOfByte(largest);
        reachTiles.reach.resize(tileLargest.size());
        std::transform(tileLargest.begin(), tileLargest.end(), reachTiles.reach.begin(),
                       reachOfByte);
        reachTiles.columns = columns;
        reachTiles.rows = rows;
    }
}

// The pass's cache key: what a pass in part must share with the pass before.
LMDrawBGAdvectWaterBrush::GL::Inputs LMDrawBGAdvectWaterBrush::GL::inputsFor(
    const Settings& s, unsigned background, const int viewport[4], float shortX, float shortY,
    render::FrameNotes& notes) {
    Inputs inputs;
    inputs.target = s.targetTexture;
    inputs.radial = s.radialTexture;
    inputs.velocity = s.velocityTexture;
    inputs.background = background;
    const unsigned objects[4] = {inputs.target, inputs.radial, inputs.velocity, background};
    for (int k = 0; k < 4; ++k) inputs.generations[k] = notes.generation(objects[k]);
    std::copy(viewport, viewport + 4, inputs.viewport);
    inputs.scalars[0] = s.noiseVectorScalar;
    inputs.scalars[1] = s.radialVectorScalar;
    inputs.scalars[2] = shortX;
    inputs.scalars[3] = shortY;
    inputs.scalars[4] = s.bgFlag ? 1.0f : 0.0f;
    return inputs;
}

bool LMDrawBGAdvectWaterBrush::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawBGAdvectWaterBrush", vertexSource, fragmentSource,
                            advect::kAttributes, 1, constants.c_str())) {
            return false;
        }
        const unsigned p = program.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uPrevious"), 0);
        glUniform1i(glGetUniformLocation(p, "uRadial"), 1);
        glUniform1i(glGetUniformLocation(p, "uVelocity"), 2);
        glUniform1i(glGetUniformLocation(p, "uBackground"), 3);
        uShortSide = glGetUniformLocation(p, "uShortSide");
        uRadialShortSide = glGetUniformLocation(p, "uRadialShortSide");
        uRadialFrame = glGetUniformLocation(p, "uRadialFrame");
        uNoiseScalar = glGetUniformLocation(p, "uNoiseScalar");
        uRadialScalar = glGetUniformLocation(p, "uRadialScalar");
        uHasVelocity = glGetUniformLocation(p, "uHasVelocity");
        uFlipBackground = glGetUniformLocation(p, "uFlipBackground");
    }
    if (!reachProgram.name) {
        if (reachProgram.ensure("LMDrawBGAdvectWaterBrush", vertexSource,
                                advect::kReachFragmentShader, advect::kAttributes, 1)) {
            const unsigned p = reachProgram.name;
            glUseProgram(p);
            glUniform1i(glGetUniformLocation(p, "uVelocity"), 0);
        }
        // Without it every pass covers the whole target, as it may.
    }
    return quad.ensure();
}

void LMDrawBGAdvectWaterBrush::GL::takeViewport() {
    const render::BoundTarget bound = render::BoundTarget::current();
    std::copy(bound.viewport, bound.viewport + 4, viewport);
}

bool LMDrawBGAdvectWaterBrush::GL::copyPrevious(bool part, const Box& read) {
    const int width = viewport[2];
    const int height = viewport[3];
    glActiveTexture(GL_TEXTURE0);
    if (!previous.bindOrCreate()) return false;
    if (previous.width != width || previous.height != height) {
        render::setLinearClamp();
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, viewport[0], viewport[1], width, height, 0);
        previous.width = width;
        previous.height = height;
    } else if (!part) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], width, height);
    } else if (read.width > 0 && read.height > 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, read.x, read.y, viewport[0] + read.x,
                            viewport[1] + read.y, read.width, read.height);
    }
    return true;
}

void LMDrawBGAdvectWaterBrush::GL::setUniforms(const Settings& s, float shortX, float shortY,
                                               const render::ScreenInTexture& radial) {
    glUseProgram(program.name);
    if (uShortSide >= 0) glUniform2f(uShortSide, shortX, shortY);
    if (uRadialShortSide >= 0) {
        glUniform2f(uRadialShortSide, shortX * radial.scaleX, shortY * radial.scaleY);
    }
    if (uRadialFrame >= 0) {
        glUniform4f(uRadialFrame, radial.scaleX, radial.scaleY, radial.offsetX, radial.offsetY);
    }
    if (uNoiseScalar >= 0) glUniform1f(uNoiseScalar, s.noiseVectorScalar);
    if (uRadialScalar >= 0) glUniform1f(uRadialScalar, s.radialVectorScalar);
    if (uHasVelocity >= 0) glUniform1f(uHasVelocity, s.velocityTexture ? 1.0f : 0.0f);
    if (uFlipBackground >= 0) glUniform1f(uFlipBackground, s.bgFlag ? 1.0f : 0.0f);
}

bool LMDrawBGAdvectWaterBrush::GL::follows(const Inputs& next, const render::DrawnRegion& drops) {
    const bool following = inputsKnown && next == inputs && drops.any;
    inputs = next;
    inputsKnown = true;
    if (!following) flowReach = -1.0f;
    return following;
}

void LMDrawBGAdvectWaterBrush::GL::drawPass(const Settings& s, unsigned background, bool part,
                                            const Box& draw) {
    render::PassTextures textures;
    textures.bind(0, previous.name);
    textures.bind(1, s.radialTexture);
    textures.bind(2, s.velocityTexture);
    textures.bind(3, background);
    glDisable(GL_BLEND);
    if (!part) {
        quad.draw(0);
        return;
    }
    if (draw.width <= 0 || draw.height <= 0) return;
    // Within a scissor box of the caller's, as the whole pass was.
    Box box = draw;
    box.x += viewport[0];
    box.y += viewport[1];
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint caller[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, caller);
        const int x1 = std::min(box.x + box.width, caller[0] + caller[2]);
        const int y1 = std::min(box.y + box.height, caller[1] + caller[3]);
        box.x = std::max(box.x, caller[0]);
        box.y = std::max(box.y, caller[1]);
        box.width = std::max(x1 - box.x, 0);
        box.height = std::max(y1 - box.y, 0);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
    quad.draw(0);
}

LMDrawBGAdvectWaterBrush::LMDrawBGAdvectWaterBrush() : mGL(new GL) {
    mGL->vertexSource = advect::kVertexShader;
    mGL->fragmentSource = advect::kFragmentShader;
    mGL->constants = render::constantLines(advect::kSharedConstants);
}

LMDrawBGAdvectWaterBrush::~LMDrawBGAdvectWaterBrush() {
    mGL->program.release();
    mGL->reachProgram.release();
    mGL->quad.release();
    mGL->previous.release();
    mGL->reachFramebuffer.release();
    render::FrameNotes::forgetReader(mGL);
    delete mGL;
}

void LMDrawBGAdvectWaterBrush::initialize(float width, float height, int mode) {
    LMIRenderer::initialize(width, height);
    mSettings.mode = mode;
}

void LMDrawBGAdvectWaterBrush::draw() {
    LMIRenderer::draw();
    render::FrameNotes& notes = render::FrameNotes::current();
    notes.flush();
    // Without a target there is nothing to carry on; without the drops'
    // picture nothing is wet.
    if (mSettings.targetTexture == 0 || mSettings.radialTexture == 0) return;
    const float shortSide = std::min(mWidth, mHeight);
    if (!(shortSide > 0.0f)) return;
    const float shortX = shortSide / mWidth;
    const float shortY = shortSide / mHeight;

    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned background = resolveTexture(mSettings.bgTexture.c_str(), nullptr, nullptr);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    gl.takeViewport();
    const int width = gl.viewport[2];
    const int height = gl.viewport[3];
    if (width <= 0 || height <= 0) return;

    // The cache key. The drops' picture is taken to hold the target's clear
    // colour outside the drops' note, as it does after the frame's clear. A
    // pass after which no drops were drawn (the priming after a clear, a new
    // picture or a new flow) or with other inputs covers the whole target.
    const render::DrawnRegion drops = notes.take(mSettings.radialTexture, mGL);
    render::RenderStatistics& statistics = render::currentStatistics();
    statistics.advectLastDrops = drops;
    const bool whole = render::currentOptions().wholePasses;
    const bool following =
        gl.follows(GL::inputsFor(mSettings, background, gl.viewport, shortX, shortY, notes), drops);

    // The region: the texels the drops' water can reach, and what they read.
    Box draw;
    Box read;
    const bool part = following && !whole && gl.flowReach >= 0.0f &&
                      wetBoxes(render::onScreen(drops), shortX, shortY, gl.flowReach, gl.reachTiles,
                               mSettings.noiseVectorScalar, mSettings.radialVectorScalar, width,
                               height, draw, read);

    // The drawing.
    if (!gl.copyPrevious(part, read)) return;
    const render::DrawnTexture radial = notes.drawn(mSettings.radialTexture);
    gl.setUniforms(mSettings, shortX, shortY,
                   render::screenIn(radial.width, radial.height, radial.border));
    gl.drawPass(mSettings, background, part, draw);
    notePass(mSettings.targetTexture, width, height, part, draw, notes, statistics);
    if (!following && !whole) {
        gl.measureFlowReach(mSettings.velocityTexture, width, height);
    }
}

void LMDrawBGAdvectWaterBrush::setBGTexture(const char* name, bool flag) {
    mSettings.bgTexture = name ? name : "";
    mSettings.bgFlag = flag;
    // Uploads now, if it must, rather than in the middle of a frame.
    resolveTexture(mSettings.bgTexture.c_str(), nullptr, nullptr);
}

void LMDrawBGAdvectWaterBrush::setVelocityRadialTextureID(unsigned velocity, unsigned radial) {
    mSettings.velocityTexture = velocity;
    mSettings.radialTexture = radial;
}

void LMDrawBGAdvectWaterBrush::setFBOID(unsigned targetTexture) {
    mSettings.targetTexture = targetTexture;
}

void LMDrawBGAdvectWaterBrush::setNoiseVectorScalar(float scalar) {
    mSettings.noiseVectorScalar = scalar;
}

void LMDrawBGAdvectWaterBrush::setRadialVectorScalar(float scalar) {
    mSettings.radialVectorScalar = scalar;
}

void LMDrawBGAdvectWaterBrush::resizeSurface(float width, float height) { resize(width, height); }

void LMDrawBGAdvectWaterBrush::contextChanged() {
    mGL->program.forget();
    mGL->reachProgram.forget();
    mGL->quad.forget();
    mGL->previous.forget();
    mGL->reachFramebuffer.forget();
    mGL->inputsKnown = false;
    mGL->flowReach = -1.0f;
}

}  // namespace Lumora
