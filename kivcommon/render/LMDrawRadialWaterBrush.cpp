#include "engine/LMDrawRadialWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/PassState.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// One drop as a quad around its centre. vQuad runs from -1 to 1 across the
// quad; vOffset is the same place as an offset from the centre in units of
// the surface's shorter side, which keeps the spreading round on screen.
const char* const kVertexShader = R"(
attribute vec2 aPosition;
uniform vec2 uCentre;
uniform vec2 uHalfExtent;
uniform vec2 uOffsetScale;
varying vec2 vQuad;
varying vec2 vOffset;
void main() {
    vQuad = aPosition;
    vOffset = aPosition * uOffsetScale;
    gl_Position = vec4(uCentre + aPosition * uHalfExtent, 0.0, 1.0);
}
)";

// Premultiplied, blended over what the target holds (cleared to 0.5, 0.5,
// 0, 0): alpha is the water the drop lays down, red and green the outward
// push of the spreading water around 0.5, blue what the water does to the
// paper around half the water: above it the pigment it brings, below it the
// pigment it lifts. The graph texture is the pigment's profile from the
// centre (left) to the rim (right) along its middle row; the mask breaks up
// the outline.
const char* const kFragmentShader = R"(
uniform sampler2D uGraph;
uniform sampler2D uMask;
uniform vec2 uHasTextures;
uniform float uWater;
uniform float uPigment;
uniform float uAmplitude;
varying vec2 vQuad;
varying vec2 vOffset;

float coverage(vec4 texel) {
    return dot(texel.rgb, vec3(0.3333)) * texel.a;
}

void main() {
    float r = length(vQuad);
    float inside = step(r, 1.0);
    float shape = mix(1.0, coverage(texture2D(uMask, vQuad * 0.5 + 0.5)), uHasTextures.y);
    float fallback = (0.55 + 0.45 * smoothstep(0.5, 0.88, r)) * (1.0 - smoothstep(0.88, 1.0, r));
    float profile = mix(fallback, coverage(texture2D(uGraph, vec2(min(r, 1.0), 0.5))),
                        uHasTextures.x);
    float body = shape * inside * uAmplitude;
    float water = clamp(body * (1.0 - smoothstep(0.8, 1.0, r)) * uWater, 0.0, 1.0);
    float pigment = clamp(mix(1.0, profile, step(0.0, uPigment)) * uPigment, -1.0, 1.0);
    vec2 push = clamp(vOffset * 0.5, -1.0, 1.0);
    gl_FragColor = vec4(water * (0.5 + 0.5 * push), water * (0.5 + 0.5 * pigment), water);
}
)";

const char* const kAttributes[] = {"aPosition"};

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

void setUniformIfPresent2(int location, float a, float b) {
    if (location >= 0) glUniform2f(location, a, b);
}

}  // namespace

bool LMDrawRadialWaterBrush::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawRadialWaterBrush", vertexSource, fragmentSource, kAttributes,
                            1)) {
            return false;
        }
        const unsigned p = program.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uGraph"), 0);
        glUniform1i(glGetUniformLocation(p, "uMask"), 1);
        uCentre = glGetUniformLocation(p, "uCentre");
        uHalfExtent = glGetUniformLocation(p, "uHalfExtent");
        uOffsetScale = glGetUniformLocation(p, "uOffsetScale");
        uHasTextures = glGetUniformLocation(p, "uHasTextures");
        uWater = glGetUniformLocation(p, "uWater");
        uPigment = glGetUniformLocation(p, "uPigment");
        uAmplitude = glGetUniformLocation(p, "uAmplitude");
    }
    return quad.ensure();
}

LMDrawRadialWaterBrush::LMDrawRadialWaterBrush() : mGL(new GL) {
    mGL->vertexSource = kVertexShader;
    mGL->fragmentSource = kFragmentShader;
}

LMDrawRadialWaterBrush::~LMDrawRadialWaterBrush() {
    mGL->program.release();
    mGL->quad.release();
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
    if (!gl.texelKnown) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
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

    glUseProgram(gl.program.name);
    setUniformIfPresent2(gl.uCentre, centreX / width * 2.0f - 1.0f,
                         centreY / height * 2.0f - 1.0f);
    setUniformIfPresent2(gl.uHalfExtent, ndcHalfX * grow, ndcHalfY * grow);
    setUniformIfPresent2(gl.uOffsetScale, pixelHalfX * grow / shortSide,
                         pixelHalfY * grow / shortSide);
    setUniformIfPresent2(gl.uHasTextures, graph ? 1.0f : 0.0f, mask ? 1.0f : 0.0f);
    if (gl.uWater >= 0) glUniform1f(gl.uWater, water);
    if (gl.uPigment >= 0) glUniform1f(gl.uPigment, pigment);
    if (gl.uAmplitude >= 0) glUniform1f(gl.uAmplitude, 1.0f / (grow * grow));

    render::PassTextures textures;
    textures.bind(1, mask);
    textures.bind(0, graph);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.quad.draw(0);
}

void LMDrawRadialWaterBrush::setRectAlign(int align) { mSettings.rectAlign = align; }

// Naming a texture resolves it, so that an upload it needs happens now and
// not in the middle of a frame.
void LMDrawRadialWaterBrush::setGraphTexture(const char* name) {
    mSettings.graphTexture = name ? name : "";
    resolveTexture(mSettings.graphTexture.c_str(), nullptr, nullptr);
}

void LMDrawRadialWaterBrush::setMaskTexture(const char* name) {
    mSettings.maskTexture = name ? name : "";
    resolveTexture(mSettings.maskTexture.c_str(), nullptr, nullptr);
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
    mGL->program.forget();
    mGL->quad.forget();
    mGL->texelKnown = false;
}

}  // namespace Lumora
