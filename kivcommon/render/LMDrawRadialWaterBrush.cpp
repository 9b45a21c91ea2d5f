#include "engine/LMDrawRadialWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/gl/TargetGuard.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// All drops of a batch in one draw: each a quad around its centre, two
// triangles of its own. vQuad runs from -1 to 1 across the drop's disc, and
// the quad reaches beyond it so that a soft rim is not cut off square;
// vOffset is the same place as an offset from the centre in units of the
// surface's shorter side, which keeps the spreading round on screen.
// vFootprint is one target texel in units of the disc's radius. What one drop
// draws with comes per vertex, worked out on the CPU as a single drop's
// draw always did, so that a batch paints what drop after drop painted.
const char* const kVertexShader = R"(
attribute vec4 aPlace;
attribute vec4 aExtent;
attribute vec4 aPaint;
uniform vec2 uTexel;
varying vec2 vQuad;
varying vec2 vOffset;
varying vec3 vPaint;
varying vec3 vMask;
varying vec2 vFootprint;
void main() {
    vQuad = aPlace.xy;
    vFootprint = uTexel / aExtent.xy;
    vOffset = aPlace.xy * aExtent.zw;
    vPaint = aPaint.xyz;
    vMask = vec3(equal(vec3(aPaint.w), vec3(1.0, 2.0, 3.0)));
    gl_Position = vec4(aPlace.zw + aPlace.xy * aExtent.xy, 0.0, 1.0);
}
)";

// Premultiplied, blended over what the target holds (cleared to 0.5, 0.5,
// 0, 0): alpha is the water the drop lays down, red and green the outward
// push of the spreading water around 0.5, blue what the water does to the
// paper around half the water: above it the pigment it brings, below it the
// pigment it lifts. The graph texture is the pigment's profile from the
// centre (left) to the rim (right) along its middle row; the mask breaks up
// the outline. A batch holds up to three masks, one a unit; a drop picks
// its own by a one-hot weight, which selects a mask's texel exactly (the
// others count 0): an atlas would rescale and shift the coordinates, and
// the filtered texels would no longer be those of a drop drawn alone. vPaint
// is the drop's water, pigment and amplitude.
// The target is coarse (a drop may span a few texels) and the later passes
// stretch it smoothly over the screen. A texel must therefore hold the
// drop's average over its own area, not the value at its centre: sampled
// there, the outline and the mask's blot come out as steps a texel high,
// and a row of texels switches on at once as the drop grows, which the
// advection then draws out into ruler-straight edges. So the rim falls over
// three texels at least, and mask and profile are averaged over the texel.
const char* const kFragmentShader = R"(
uniform sampler2D uGraph;
uniform sampler2D uMask1;
uniform sampler2D uMask2;
uniform sampler2D uMask3;
uniform float uHasGraph;
varying vec2 vQuad;
varying vec2 vOffset;
varying vec3 vPaint;
varying vec3 vMask;
varying vec2 vFootprint;

float coverage(vec4 texel) {
    return dot(texel.rgb, vec3(0.3333)) * texel.a;
}

float mask(vec2 q) {
    vec2 uv = q * 0.5 + 0.5;
    return coverage(texture2D(uMask1, uv) * vMask.x + texture2D(uMask2, uv) * vMask.y +
                    texture2D(uMask3, uv) * vMask.z);
}

float graph(float r) {
    return coverage(texture2D(uGraph, vec2(clamp(r, 0.0, 1.0), 0.5)));
}

void main() {
    float r = length(vQuad);
    // A tent over the texel: its centre and its four corners.
    vec2 a = vFootprint * vec2(0.5, 0.5);
    vec2 b = vFootprint * vec2(0.5, -0.5);
    float blot = mask(vQuad) * 0.5 +
                 (mask(vQuad + a) + mask(vQuad - a) + mask(vQuad + b) + mask(vQuad - b)) * 0.125;
    float shape = mix(1.0, blot, vMask.x + vMask.y + vMask.z);
    float footprint = max(vFootprint.x, vFootprint.y);
    float soft = max(0.1, 1.5 * footprint);
    float rim = 1.0 - smoothstep(0.9 - soft, 0.9 + soft, r);
    float reach = 0.4 * footprint;
    float fallback = (0.55 + 0.45 * smoothstep(0.5, 0.88, r)) * (1.0 - smoothstep(0.88, 1.0, r));
    float profile = mix(fallback, (graph(r - reach) + graph(r) + graph(r + reach)) * (1.0 / 3.0),
                        uHasGraph);
    float water = clamp(shape * rim * vPaint.z * vPaint.x, 0.0, 1.0);
    float pigment = clamp(mix(1.0, profile, step(0.0, vPaint.y)) * vPaint.y, -1.0, 1.0);
    vec2 push = clamp(vOffset * 0.5, -1.0, 1.0);
    gl_FragColor = vec4(water * (0.5 + 0.5 * push), water * (0.5 + 0.5 * pigment), water);
}
)";

const char* const kAttributes[] = {"aPlace", "aExtent", "aPaint"};
constexpr int kAttributeCount = 3;

// The quad's corners in the order a triangle strip of (-1, -1), (1, -1),
// (-1, 1), (1, 1) hands them to the rasteriser: (0, 1, 2), then (2, 1, 3).
constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};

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

bool isWashDrop(float timeStep, float alpha) {
    return std::fabs(timeStep - kWashTimeStep) < kWashTolerance &&
           std::fabs(alpha - kWashAlpha) < kWashTolerance;
}

}  // namespace

bool LMDrawRadialWaterBrush::GL::prepare() {
    if (program.name) return stream.ensure();
    if (!program.ensure("LMDrawRadialWaterBrush", vertexSource, fragmentSource, kAttributes,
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
    return stream.ensure();
}

void LMDrawRadialWaterBrush::GL::drawBatch(const Batch& b, const std::vector<float>& data,
                                           const unsigned* apart) {
    const GLsizei count = static_cast<GLsizei>(data.size() / kFloatsPerVertex);
    glUseProgram(program.name);
    if (uHasGraph >= 0) glUniform1f(uHasGraph, b.graph ? 1.0f : 0.0f);
    // One texel of the batch's target in clip units.
    if (uTexel >= 0 && b.target.viewport[2] > 0 && b.target.viewport[3] > 0) {
        glUniform2f(uTexel, 2.0f / static_cast<float>(b.target.viewport[2]),
                    2.0f / static_cast<float>(b.target.viewport[3]));
    }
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

    // Drawn where the drops were drawn, whatever the caller bound since.
    {
        const render::TargetGuard guard;
        if (guard.caller() != batch.target) batch.target.bind();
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
    if (texture <= 0 || batch.target.viewport[2] <= 0 || batch.target.viewport[3] <= 0) return;
    // The quads' corners in clip units, as the vertex shader places them.
    float x0 = 1.0f, y0 = 1.0f, x1 = -1.0f, y1 = -1.0f;
    for (size_t v = 0; v + kFloatsPerVertex <= vertices.size(); v += kFloatsPerVertex) {
        const float* q = &vertices[v];
        const float x = q[2] + q[0] * q[4];
        const float y = q[3] + q[1] * q[5];
        x0 = std::isnan(x) || x < x0 ? x : x0;
        x1 = std::isnan(x) || x > x1 ? x : x1;
        y0 = std::isnan(y) || y < y0 ? y : y0;
        y1 = std::isnan(y) || y > y1 ? y : y1;
    }
    // In the texture's 0..1: the targets are drawn with a viewport over the
    // whole of them. One placed elsewhere in its texture may have put the
    // drops anywhere.
    if (batch.target.viewport[0] != 0 || batch.target.viewport[1] != 0) {
        x0 = y0 = -1.0f;
        x1 = y1 = 1.0f;
    }
    render::FrameNotes::current().noteRegion(static_cast<unsigned>(texture), batch.target.viewport[2], batch.target.viewport[3],
                            x0 * 0.5f + 0.5f, y0 * 0.5f + 0.5f, x1 * 0.5f + 0.5f,
                            y1 * 0.5f + 0.5f);
}

void LMDrawRadialWaterBrush::GL::warmUp(unsigned graph, unsigned mask) {
    if (warmed || graph == 0 || mask == 0 || !prepare()) return;
    // A software rasteriser compiles a program's code for the state it is
    // first drawn with; drawn here once, into a texel of our own with the
    // drops' state, that happens while the scene sets up and not on the
    // first touch.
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
        for (const auto& corner : kCorners) {
            const float vertex[kFloatsPerVertex] = {corner[0], corner[1], 0, 0, 1, 1,
                                                    1,         1,         1, 1, 1, 1};
            quad.insert(quad.end(), vertex, vertex + kFloatsPerVertex);
        }
        drawBatch(b, quad);
        // How the attributes are fetched is code of its own, made for the
        // way they map onto buffers; a driver may give each attribute a
        // buffer of its own once the arrays have been set often enough,
        // which the frames before the first touch do. Drawn that way too,
        // the first touch finds the code made whichever way it goes.
        GLuint apart[kAttributeCount] = {0, 0, 0};
        glGenBuffers(kAttributeCount, apart);
        if (std::find(apart, apart + kAttributeCount, 0u) == apart + kAttributeCount) {
            drawBatch(b, quad, apart);
        }
        glDeleteBuffers(kAttributeCount, apart);
        warmed = true;
    }
    if (target != 0) glDeleteFramebuffers(1, &target);
    if (texel != 0) glDeleteTextures(1, &texel);
}

void LMDrawRadialWaterBrush::GL::discardBatch() {
    render::FrameNotes::withdraw(this);
    vertices.clear();
}

LMDrawRadialWaterBrush::LMDrawRadialWaterBrush() : mGL(new GL) {
    mGL->vertexSource = kVertexShader;
    mGL->fragmentSource = kFragmentShader;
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
    if (mGL->recorder) mGL->recorder->push_back(mSettings);
    const float width = mWidth;
    const float height = mHeight;
    const float shortSide = std::min(width, height);
    if (!(shortSide > 0.0f)) return;

    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned graph = resolveTexture(mSettings.graphTexture.c_str(), nullptr, nullptr);
    const unsigned mask = resolveTexture(mSettings.maskTexture.c_str(), nullptr, nullptr);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    const render::BoundTarget bound = render::BoundTarget::current();
    const int* const viewport = bound.viewport;
    if (!gl.texelKnown) {
        if (viewport[2] <= 0 || viewport[3] <= 0) return;
        gl.texelX = width / static_cast<float>(viewport[2]);
        gl.texelY = height / static_cast<float>(viewport[3]);
        gl.texelKnown = true;
    }

    // The size is measured along the shorter side; the ratio stretches the
    // other axis so that the drop is round on a non-square surface.
    const float halfX = mSettings.sizeX * kQuadPerSize;
    const float halfY = mSettings.sizeY * kQuadPerSize;
    const float ndcHalfX = 2.0f * halfX * mSettings.ratioX / shortSide;
    const float ndcHalfY = 2.0f * halfY * mSettings.ratioY / shortSide;
    const float pixelHalfX = ndcHalfX * width * 0.5f;
    const float pixelHalfY = ndcHalfY * height * 0.5f;
    if (!(pixelHalfX > 0.0f) || !(pixelHalfY > 0.0f)) return;

    const float minHalf = kMinTexels * std::max(gl.texelX, gl.texelY);
    const float smaller = std::min(pixelHalfX, pixelHalfY);
    const float grow = std::sqrt(1.0f + (minHalf / smaller) * (minHalf / smaller));

    float centreX = mSettings.x;
    float centreY = mSettings.y;
    if (mSettings.rectAlign != 1) {
        // The position is the drop's lower-left corner.
        centreX += pixelHalfX;
        centreY += pixelHalfY;
    }

    const float alpha = mSettings.alpha;
    const float water = std::min(std::max(1.0f - alpha, 0.0f), 1.0f);
    // Fresh drops carry pigment; once spread (and in the wash) only water.
    float t = (mSettings.timeStep - 0.1f) / 0.7f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    const float load = 1.0f - t * t * (3.0f - 2.0f * t);
    // The wash, spread far wider than the canvas, floods it and lifts the
    // pigment. Live drops never do: the stylus's drop of twice the size
    // dries at about 1.9 times the shorter side, and must keep its paint.
    float f = 0.0f;
    if (isWashDrop(mSettings.timeStep, alpha)) {
        f = (std::max(mSettings.sizeX, mSettings.sizeY) / shortSide - kFloodStart) /
            (kFloodFull - kFloodStart);
        f = std::min(std::max(f, 0.0f), 1.0f);
    }
    const float pigment = load - f * f * (3.0f - 2.0f * f);

    // A drop joins the batch unless it goes elsewhere, draws with another
    // graph or needs a fourth mask: then the batch is drawn first.
    GL::Batch& b = gl.batch;
    if (!gl.vertices.empty()) {
        const bool sameMask = mask == 0 || std::find(b.masks, b.masks + b.maskCount, mask) !=
                                               b.masks + b.maskCount;
        if (bound != b.target || graph != b.graph ||
            (!sameMask && b.maskCount == GL::kMaskUnits)) {
            gl.flushDeferred();
        }
    }
    if (gl.vertices.empty()) {
        b.target = bound;
        b.graph = graph;
        b.maskCount = 0;
        render::FrameNotes::current().defer(&gl);
    }
    float maskUnit = 0.0f;
    if (mask != 0) {
        int k = 0;
        while (k < b.maskCount && b.masks[k] != mask) ++k;
        if (k == b.maskCount) b.masks[b.maskCount++] = mask;
        maskUnit = static_cast<float>(k + 1);
    }

    // How far the quad reaches beyond the disc for the softened rim: one
    // texel of the target in units of the (widened) disc's radius, as the
    // shader finds it, times the rim's softness, and a little more.
    const float footprint = std::max(gl.texelX / (pixelHalfX * grow), gl.texelY / (pixelHalfY * grow));
    const float reach = 1.0f + std::max(0.1f, 1.5f * footprint) * 1.05f;

    const float place[2] = {centreX / width * 2.0f - 1.0f, centreY / height * 2.0f - 1.0f};
    const float extent[4] = {ndcHalfX * grow, ndcHalfY * grow, pixelHalfX * grow / shortSide,
                             pixelHalfY * grow / shortSide};
    const float paint[4] = {water, pigment, 1.0f / (grow * grow), maskUnit};
    for (const auto& corner : kCorners) {
        const float vertex[GL::kFloatsPerVertex] = {
            corner[0] * reach, corner[1] * reach, place[0], place[1], extent[0], extent[1],
            extent[2], extent[3], paint[0],  paint[1],  paint[2],  paint[3]};
        gl.vertices.insert(gl.vertices.end(), vertex, vertex + GL::kFloatsPerVertex);
    }
}

void LMDrawRadialWaterBrush::setRectAlign(int align) { mSettings.rectAlign = align; }

// Naming a texture resolves it, so that an upload it needs happens now and
// not in the middle of a frame.
// Once both are known the drops' code is made ready.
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
