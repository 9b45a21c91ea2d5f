// The radial brush: the drops of a frame into the small radial target.
//   1. draw() takes one drop's settings and works out its quad on the CPU:
//      where it lies, how far it reaches, its water and pigment.
//   2. The drop joins the batch of drops put off in the frame's notes
//      (FrameNotes, rule 1), unless it goes to another target or needs
//      another graph or a fourth mask: then the batch is drawn first.
//   3. The batch is drawn as one call when any renderer next draws, into
//      the target its drops were drawn with, and where they lie is noted for
//      the advect and mix passes (rule 2).
// The driver workarounds of the set-up draw are in RadialWarmUp.cpp.

#include "engine/LMDrawRadialWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/radial/RadialGL.h"
#include "kivcommon/render/radial/RadialShaders.h"

namespace Lumora {
namespace {

using radial::kAttributeCount;
using radial::kCorners;
using radial::kFloatsPerVertex;

// Half the quad's side per unit of drop size.
constexpr float kQuadPerSize = 0.5f;
// Drops narrower than this many target texels are widened (and thinned to
// keep their amount) so that they do not fall between texel centres.
constexpr float kMinTexels = 0.75f;
// Drop sizes, relative to the shorter side, from which the wash's water
// floods the canvas and at which it fully does.
constexpr float kFloodStart = 1.6f;
constexpr float kFloodFull = 3.0f;
// A wash drop comes with the wash's time step and half its water, every
// update. A live drop has both only by chance, for one update at most.
constexpr float kWashTimeStep = 0.8f;
constexpr float kWashAlpha = 0.5f;
constexpr float kWashTolerance = 1e-4f;
// Where the shader's rim ends, in units of the disc's radius, before its
// softness: beyond it and its softness a drop lays nothing down.
constexpr float kRimEnd = 0.9f;
// How much further than that the drops' note reaches, for the shader's own
// rounding of the rim and of the footprint.
constexpr float kRimMargin = 1.01f;
// Texels of the target beyond each edge of the screen (ScreenInTexture):
// the advect pass's taps reach about one texel beyond the pixel.
constexpr int kBorderTexels = 1;

// Where the screen lies in a target drawn with viewport.
render::ScreenInTexture screenInTarget(const int viewport[4]) {
    return render::screenIn(viewport[2], viewport[3], kBorderTexels);
}

bool isWashDrop(float timeStep, float alpha) {
    return std::fabs(timeStep - kWashTimeStep) < kWashTolerance &&
           std::fabs(alpha - kWashAlpha) < kWashTolerance;
}

// One drop as the vertex shader takes it: how far the quad reaches in units
// of the disc, the centre in clip units, the half sizes in clip units and
// in units of the shorter side, and the water, pigment and thinning; and
// how far it lays anything down, in units of the disc (wet, less than
// reach).
struct DropQuad {
    float reach = 0.0f;
    float wet = 0.0f;
    float place[2] = {0.0f, 0.0f};
    float extent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float paint[3] = {0.0f, 0.0f, 0.0f};
};

// The pigment a drop carries: fresh drops bring it, spread ones (and the
// wash) only water, and the wash, spread far wider than the canvas, floods
// it and lifts the pigment. Live drops never do: the stylus's drop of twice
// the size dries at about 1.9 times the shorter side, and must keep its
// paint.
float pigmentOf(const LMDrawRadialWaterBrush::Settings& s, float shortSide) {
    float t = (s.timeStep - 0.1f) / 0.7f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    const float load = 1.0f - t * t * (3.0f - 2.0f * t);
    float f = 0.0f;
    if (isWashDrop(s.timeStep, s.alpha)) {
        f = (std::max(s.sizeX, s.sizeY) / shortSide - kFloodStart) / (kFloodFull - kFloodStart);
        f = std::min(std::max(f, 0.0f), 1.0f);
    }
    return load - f * f * (3.0f - 2.0f * f);
}

// The drop of s on a width x height surface whose target texel is texelX x
// texelY surface pixels; false when it covers nothing.
bool dropQuad(const LMDrawRadialWaterBrush::Settings& s, float width, float height, float texelX,
              float texelY, DropQuad& quad) {
    const float shortSide = std::min(width, height);
    // The size is measured along the shorter side; the ratio stretches the
    // other axis so that the drop is round on a non-square surface.
    const float halfX = s.sizeX * kQuadPerSize;
    const float halfY = s.sizeY * kQuadPerSize;
    const float ndcHalfX = 2.0f * halfX * s.ratioX / shortSide;
    const float ndcHalfY = 2.0f * halfY * s.ratioY / shortSide;
    const float pixelHalfX = ndcHalfX * width * 0.5f;
    const float pixelHalfY = ndcHalfY * height * 0.5f;
    if (!(pixelHalfX > 0.0f) || !(pixelHalfY > 0.0f)) return false;

    const float minHalf = kMinTexels * std::max(texelX, texelY);
    const float smaller = std::min(pixelHalfX, pixelHalfY);
    const float grow = std::sqrt(1.0f + (minHalf / smaller) * (minHalf / smaller));

    float centreX = s.x;
    float centreY = s.y;
    if (s.rectAlign != 1) {
        // The position is the drop's lower-left corner.
        centreX += pixelHalfX;
        centreY += pixelHalfY;
    }

    // How far the quad reaches beyond the disc for the softened rim: one
    // texel of the target in units of the (widened) disc's radius, as the
    // shader finds it, times the rim's softness, and a little more.
    const float footprint = std::max(texelX / (pixelHalfX * grow), texelY / (pixelHalfY * grow));
    const float soft = std::max(0.1f, 1.5f * footprint);
    quad.reach = 1.0f + soft * 1.05f;
    // The rim is 0 from kRimEnd + soft on: the fragment is 0, and blended
    // over the target leaves its texel as it was.
    quad.wet = std::min((kRimEnd + soft) * kRimMargin, quad.reach);
    quad.place[0] = centreX / width * 2.0f - 1.0f;
    quad.place[1] = centreY / height * 2.0f - 1.0f;
    quad.extent[0] = ndcHalfX * grow;
    quad.extent[1] = ndcHalfY * grow;
    quad.extent[2] = pixelHalfX * grow / shortSide;
    quad.extent[3] = pixelHalfY * grow / shortSide;
    quad.paint[0] = std::min(std::max(1.0f - s.alpha, 0.0f), 1.0f);
    quad.paint[1] = pigmentOf(s, shortSide);
    quad.paint[2] = 1.0f / (grow * grow);
    return true;
}

// The six vertices of quad, with its mask unit, appended to vertices; the
// corners of the square it lays anything down within widen wet (x0, y0, x1,
// y1 in clip units), as the vertex shader places them. A NaN edge stays.
void appendDrop(const DropQuad& quad, float maskUnit, std::vector<float>& vertices, float wet[4]) {
    for (const float corner : {-1.0f, 1.0f}) {
        const float x = quad.place[0] + corner * quad.wet * quad.extent[0];
        const float y = quad.place[1] + corner * quad.wet * quad.extent[1];
        wet[0] = std::isnan(x) || x < wet[0] ? x : wet[0];
        wet[2] = std::isnan(x) || x > wet[2] ? x : wet[2];
        wet[1] = std::isnan(y) || y < wet[1] ? y : wet[1];
        wet[3] = std::isnan(y) || y > wet[3] ? y : wet[3];
    }
    for (const auto& corner : kCorners) {
        const float vertex[kFloatsPerVertex] = {
            corner[0] * quad.reach, corner[1] * quad.reach, quad.place[0],  quad.place[1],
            quad.extent[0],         quad.extent[1],         quad.extent[2], quad.extent[3],
            quad.paint[0],          quad.paint[1],          quad.paint[2],  maskUnit};
        vertices.insert(vertices.end(), vertex, vertex + kFloatsPerVertex);
    }
}

}  // namespace

bool LMDrawRadialWaterBrush::GL::prepare() {
    if (program.name) return stream.ensure();
    if (!program.ensure("LMDrawRadialWaterBrush", vertexSource, fragmentSource, radial::kAttributes,
                        kAttributeCount)) {
        return false;
    }
    const unsigned p = program.name;
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uGraph"), 0);
    glUniform1i(glGetUniformLocation(p, "uMask1"), 1);
    glUniform1i(glGetUniformLocation(p, "uMask2"), 2);
    glUniform1i(glGetUniformLocation(p, "uMask3"), 3);
    uHasGraph = glGetUniformLocation(p, "uHasGraph");
    uTexel = glGetUniformLocation(p, "uTexel");
    uScreen = glGetUniformLocation(p, "uScreen");
    return stream.ensure();
}

void LMDrawRadialWaterBrush::GL::drawBatch(const Batch& b, const std::vector<float>& data,
                                           const unsigned* apart) {
    const GLsizei count = static_cast<GLsizei>(data.size() / kFloatsPerVertex);
    glUseProgram(program.name);
    if (uHasGraph >= 0) glUniform1f(uHasGraph, b.graph ? 1.0f : 0.0f);
    // One texel of the batch's target in the screen's clip units.
    const int* const viewport = b.target.viewport;
    const render::ScreenInTexture screen = screenInTarget(viewport);
    if (uTexel >= 0 && viewport[2] > 0 && viewport[3] > 0) {
        glUniform2f(uTexel, 2.0f / (static_cast<float>(viewport[2]) * screen.scaleX),
                    2.0f / (static_cast<float>(viewport[3]) * screen.scaleY));
    }
    if (uScreen >= 0) glUniform2f(uScreen, screen.scaleX, screen.scaleY);
    // Every mask unit holds a texture, the first mask where the batch has
    // fewer: the rasteriser then sees one sampler set-up for every batch and
    // builds its shader code for it once.
    render::PassTextures textures;
    const unsigned spare = b.maskCount > 0 ? b.masks[0] : b.graph;
    for (int k = 0; k < kMaskUnits; ++k) textures.bind(1 + k, k < b.maskCount ? b.masks[k] : spare);
    textures.bind(0, b.graph);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
    if (!apart) stream.upload(data.data(), static_cast<long>(bytes));
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    for (GLuint a = 0; a < static_cast<GLuint>(kAttributeCount); ++a) {
        if (apart) {
            glBindBuffer(GL_ARRAY_BUFFER, apart[a]);
            glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), GL_STREAM_DRAW);
        }
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(sizeof(float) * 4 * a));
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
    for (GLuint a = 0; a < static_cast<GLuint>(kAttributeCount); ++a) glDisableVertexAttribArray(a);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    textures.end();
}

void LMDrawRadialWaterBrush::GL::flushDeferred() {
    render::FrameNotes::withdraw(this);
    if (vertices.empty()) return;
    if (program.name == 0 || stream.name == 0) {
        vertices.clear();
        return;
    }
    // Drawn where the drops were drawn, whatever the caller bound since; the
    // caller's target is only put back when it had to be moved.
    {
        const render::BoundTarget caller = render::BoundTarget::current();
        std::optional<render::TargetGuard> guard;
        if (caller != batch.target) {
            guard.emplace(caller);
            batch.target.bind();
        }
        drawBatch(batch, vertices);
        noteRegion();
    }
    vertices.clear();
}

void LMDrawRadialWaterBrush::GL::noteRegion() const {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE) return;
    GLint texture = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    const int* const viewport = batch.target.viewport;
    if (texture <= 0 || viewport[2] <= 0 || viewport[3] <= 0) return;
    // Where the drops lay anything down, in clip units: the quads reach
    // further, but there the fragments are 0 and leave the texels as they
    // were.
    const float x0 = wet[0], y0 = wet[1], x1 = wet[2], y1 = wet[3];
    // In the texture's 0..1: the targets are drawn with a viewport over the
    // whole of them, the screen within the border. One placed elsewhere in
    // its texture may have put the drops anywhere.
    const render::ScreenInTexture s = screenInTarget(viewport);
    float u0 = (x0 * 0.5f + 0.5f) * s.scaleX + s.offsetX;
    float v0 = (y0 * 0.5f + 0.5f) * s.scaleY + s.offsetY;
    float u1 = (x1 * 0.5f + 0.5f) * s.scaleX + s.offsetX;
    float v1 = (y1 * 0.5f + 0.5f) * s.scaleY + s.offsetY;
    if (viewport[0] != 0 || viewport[1] != 0) {
        u0 = v0 = 0.0f;
        u1 = v1 = 1.0f;
    }
    // GL hands the attachment's name out as GLint; it was checked above 0.
    render::FrameNotes::current().noteRegion(static_cast<unsigned>(texture), viewport[2],
                                             viewport[3], u0, v0, u1, v1, kBorderTexels);
}

bool LMDrawRadialWaterBrush::GL::knowTexel(const render::BoundTarget& bound, float width,
                                           float height) {
    if (texelKnown) return true;
    if (bound.viewport[2] <= 0 || bound.viewport[3] <= 0) return false;
    // The screen covers the target within its border.
    const render::ScreenInTexture screen = screenInTarget(bound.viewport);
    texelX = width / (static_cast<float>(bound.viewport[2]) * screen.scaleX);
    texelY = height / (static_cast<float>(bound.viewport[3]) * screen.scaleY);
    texelKnown = true;
    return true;
}

float LMDrawRadialWaterBrush::GL::joinBatch(const render::BoundTarget& bound, unsigned graph,
                                            unsigned mask) {
    Batch& b = batch;
    if (!vertices.empty()) {
        const bool sameMask =
            mask == 0 || std::find(b.masks, b.masks + b.maskCount, mask) != b.masks + b.maskCount;
        if (bound != b.target || graph != b.graph || (!sameMask && b.maskCount == kMaskUnits)) {
            flushDeferred();
        }
    }
    if (vertices.empty()) {
        b.target = bound;
        b.graph = graph;
        b.maskCount = 0;
        std::copy(kNothingWet, kNothingWet + 4, wet);
        render::FrameNotes::current().defer(this);
    }
    if (mask == 0) return 0.0f;
    int k = 0;
    while (k < b.maskCount && b.masks[k] != mask) ++k;
    if (k == b.maskCount) b.masks[b.maskCount++] = mask;
    return static_cast<float>(k + 1);
}

void LMDrawRadialWaterBrush::GL::discardBatch() {
    render::FrameNotes::withdraw(this);
    vertices.clear();
}

LMDrawRadialWaterBrush::LMDrawRadialWaterBrush() : mGL(new GL) {
    mGL->vertexSource = radial::kVertexShader;
    mGL->fragmentSource = radial::kFragmentShader;
}

LMDrawRadialWaterBrush::~LMDrawRadialWaterBrush() {
    // Drops not drawn by now are not wanted any more.
    mGL->discardBatch();
    mGL->program.release();
    mGL->stream.release();
    delete mGL;
}

void LMDrawRadialWaterBrush::initialize(float width, float height) {
    LMIRenderer::initialize(width, height);
    mGL->texelKnown = false;
    // Compiled now rather than on the first drop.
    mGL->prepare();
}

void LMDrawRadialWaterBrush::draw() {
    LMIRenderer::draw();
    const render::RenderStatistics& statistics = render::currentStatistics();
    if (statistics.radialDraws && statistics.radialDrawsOf == this) {
        statistics.radialDraws->push_back(mSettings);
    }
    if (!(std::min(mWidth, mHeight) > 0.0f)) return;

    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned graph = resolveTexture(mSettings.graphTexture.c_str(), nullptr, nullptr);
    const unsigned mask = resolveTexture(mSettings.maskTexture.c_str(), nullptr, nullptr);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    const render::BoundTarget bound = render::BoundTarget::current();
    if (!gl.knowTexel(bound, mWidth, mHeight)) return;
    DropQuad quad;
    if (!dropQuad(mSettings, mWidth, mHeight, gl.texelX, gl.texelY, quad)) return;
    const float maskUnit = gl.joinBatch(bound, graph, mask);
    appendDrop(quad, maskUnit, gl.vertices, gl.wet);
}

void LMDrawRadialWaterBrush::setRectAlign(int align) { mSettings.rectAlign = align; }

// Naming a texture resolves it, so that an upload it needs happens now and
// not in the middle of a frame. Once both are known the drops' code is made
// ready.
void LMDrawRadialWaterBrush::setGraphTexture(const char* name) {
    mSettings.graphTexture = name ? name : "";
    const unsigned graph = resolveTexture(mSettings.graphTexture.c_str(), nullptr, nullptr);
    if (!mGL->warmed && mGL->program.name != 0) {
        mGL->warmUp(graph, resolveTexture(mSettings.maskTexture.c_str(), nullptr, nullptr));
    }
}

void LMDrawRadialWaterBrush::setMaskTexture(const char* name) {
    mSettings.maskTexture = name ? name : "";
    const unsigned mask = resolveTexture(mSettings.maskTexture.c_str(), nullptr, nullptr);
    if (!mGL->warmed && mGL->program.name != 0) {
        mGL->warmUp(resolveTexture(mSettings.graphTexture.c_str(), nullptr, nullptr), mask);
    }
}

void LMDrawRadialWaterBrush::setPosition(float x, float y, float z) {
    mSettings.x = x;
    mSettings.y = y;
    mSettings.z = z;
}

void LMDrawRadialWaterBrush::setSize(float width, float height) {
    mSettings.sizeX = width;
    mSettings.sizeY = height;
}

void LMDrawRadialWaterBrush::setAlpha(float alpha) { mSettings.alpha = alpha; }

void LMDrawRadialWaterBrush::setTimeStep(float step) { mSettings.timeStep = step; }

void LMDrawRadialWaterBrush::setRatio(float rx, float ry) {
    mSettings.ratioX = rx;
    mSettings.ratioY = ry;
}

void LMDrawRadialWaterBrush::resizeSurface(float width, float height) {
    resize(width, height);
    mGL->texelKnown = false;
}

void LMDrawRadialWaterBrush::contextChanged() {
    // The drops' target went with the old context.
    mGL->discardBatch();
    mGL->program.forget();
    mGL->stream.forget();
    mGL->texelKnown = false;
    mGL->warmed = false;
}

}  // namespace Lumora
