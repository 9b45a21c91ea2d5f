#include "engine/LMDrawMixWaterBrush.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// The background's coordinates get their own varying, flipped per vertex,
// so that they reach the sampler exactly as the background renderer's do.
const char* const kVertexShader = R"(
attribute vec2 aPosition;
uniform float uFlipBackground;
varying vec2 vUv;
varying vec2 vBackgroundUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vBackgroundUv = vec2(vUv.x, mix(vUv.y, 1.0 - vUv.y, uFlipBackground));
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The background with the painting over it. The pigment's colour is
// graded, then darkened or lightened by how much pigment lies there: a
// thin wash is lighter than the colour, pigment that gathered is darker.
// Where the paint has dried, pigment gathers just inside the edges of a
// blot, and everywhere it settles into the hollows of the paper's grain.
// Wet paint is a little darker.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D uBackground;
uniform sampler2D uDensity;
uniform sampler2D uWetness;
uniform sampler2D uPaper;
uniform vec2 uPixel;
uniform vec2 uPaperScale;
uniform vec3 uChannelGain;
uniform float uSaturation;
uniform float uBrightness;
uniform vec2 uHasLayers;
varying vec2 vUv;
varying vec2 vBackgroundUv;

float amount(vec2 uv) {
    return texture2D(uDensity, uv).a;
}

void main() {
    vec3 background = texture2D(uBackground, vBackgroundUv).rgb;
    float grain = texture2D(uPaper, vUv * uPaperScale).r;
    // Broad, slow variations of the wash, as the water left them.
    float turbulence = texture2D(uPaper, vUv * uPaperScale * 0.125 + 0.37).r;
    // The paper's tooth roughens the outlines by a pixel or two.
    vec2 uv = vUv + (grain - 0.5) * 3.0 * uPixel;
    vec4 paint = texture2D(uDensity, uv) * uHasLayers.x;
    float wet = texture2D(uWetness, vUv).a * uHasLayers.y;
    float pigment = paint.a;

    vec2 e = uPixel * 10.0;
    float around = 0.25 * (amount(uv + vec2(e.x, 0.0)) + amount(uv - vec2(e.x, 0.0)) +
                           amount(uv + vec2(0.0, e.y)) + amount(uv - vec2(0.0, e.y)));
    float rim = max(pigment - around, 0.0) * uHasLayers.x * (1.0 - 0.7 * wet);

    vec3 colour = clamp(paint.rgb / max(pigment, 1.0 / 255.0), 0.0, 1.0);
    colour = pow(colour, vec3(1.0 / uBrightness));
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = clamp(mix(vec3(grey), colour, uSaturation) * uChannelGain, 0.0, 1.0);

    float density = 1.0 + 0.9 * (max(pigment, around) - 0.3) + 0.5 * (turbulence - 0.5) +
                    0.3 * (0.5 - grain) + 3.0 * rim + 0.35 * wet;
    density = clamp(density, 0.0, 2.5);
    vec3 layer = colour - (colour - colour * colour) * (density - 1.0);

    float cover = smoothstep(0.05, 0.14, pigment);
    gl_FragColor = vec4(mix(background, clamp(layer, 0.0, 1.0), cover), 1.0);
}
)";

const char* const kAttributes[] = {"aPosition"};

constexpr int kPaperSize = 256;
// Screen pixels per paper texel.
constexpr float kPaperTexel = 1.5f;

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, int period, uint32_t seed) {
    const uint32_t px = static_cast<uint32_t>(((x % period) + period) % period);
    const uint32_t py = static_cast<uint32_t>(((y % period) + period) % period);
    return static_cast<float>(hash(px, py, seed) & 0xffffu) / 65535.0f;
}

// Value noise that tiles over kPaperSize texels.
float tiledNoise(float x, float y, int cell, uint32_t seed) {
    const int period = kPaperSize / cell;
    const float fx = x / static_cast<float>(cell);
    const float fy = y / static_cast<float>(cell);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    float tx = fx - static_cast<float>(ix);
    float ty = fy - static_cast<float>(iy);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy, period, seed);
    const float b = lattice(ix + 1, iy, period, seed);
    const float c = lattice(ix, iy + 1, period, seed);
    const float d = lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Height of cold-pressed paper: bumps of a few pixels over a gentler
// undulation, 0 in the hollows and 1 on the ridges.
std::vector<uint8_t> paperGrain() {
    std::vector<uint8_t> texels(static_cast<size_t>(kPaperSize) * kPaperSize);
    for (int y = 0; y < kPaperSize; ++y) {
        for (int x = 0; x < kPaperSize; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            float h = 0.3f * tiledNoise(fx, fy, 8, 1u) + 0.45f * tiledNoise(fx, fy, 4, 2u) +
                      0.25f * tiledNoise(fx, fy, 2, 3u);
            h = (h - 0.5f) * 2.2f + 0.5f;
            h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
            texels[static_cast<size_t>(y) * kPaperSize + x] = static_cast<uint8_t>(h * 255.0f);
        }
    }
    return texels;
}

bool ensurePaper(render::OwnedTexture& paper) {
    if (paper.name != 0) return true;
    glActiveTexture(GL_TEXTURE3);
    if (!paper.bindOrCreate()) return false;
    const std::vector<uint8_t> texels = paperGrain();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kPaperSize, kPaperSize, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, texels.data());
    paper.width = kPaperSize;
    paper.height = kPaperSize;
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace

bool LMDrawMixWaterBrush::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawMixWaterBrush", vertexSource, fragmentSource, kAttributes,
                            1)) {
            return false;
        }
        const unsigned p = program.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uBackground"), 0);
        glUniform1i(glGetUniformLocation(p, "uDensity"), 1);
        glUniform1i(glGetUniformLocation(p, "uWetness"), 2);
        glUniform1i(glGetUniformLocation(p, "uPaper"), 3);
        uPixel = glGetUniformLocation(p, "uPixel");
        uPaperScale = glGetUniformLocation(p, "uPaperScale");
        uChannelGain = glGetUniformLocation(p, "uChannelGain");
        uSaturation = glGetUniformLocation(p, "uSaturation");
        uBrightness = glGetUniformLocation(p, "uBrightness");
        uFlipBackground = glGetUniformLocation(p, "uFlipBackground");
        uHasLayers = glGetUniformLocation(p, "uHasLayers");
    }
    return quad.ensure() && ensurePaper(paper);
}

LMDrawMixWaterBrush::LMDrawMixWaterBrush() : mGL(new GL) {
    mGL->vertexSource = kVertexShader;
    mGL->fragmentSource = kFragmentShader;
}

LMDrawMixWaterBrush::~LMDrawMixWaterBrush() {
    mGL->program.release();
    mGL->quad.release();
    mGL->paper.release();
    delete mGL;
}

void LMDrawMixWaterBrush::initialize(float width, float height, int mode) {
    LMIRenderer::initialize(width, height);
    mSettings.mode = mode;
}

void LMDrawMixWaterBrush::draw() {
    LMIRenderer::draw();
    if (!(mWidth > 0.0f) || !(mHeight > 0.0f)) return;
    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned background = resolveTexture(mSettings.bgTexture.c_str(), nullptr, nullptr);

    GL& gl = *mGL;
    if (!gl.prepare()) return;

    const Settings& s = mSettings;
    // The channel saturations tint the paint: above their mean a channel is
    // lifted, below it lowered; equal values leave the colour neutral.
    const float mean = (s.redSaturation + s.greenSaturation + s.blueSaturation) / 3.0f;
    const float tint = 0.12f;
    const float brightness = s.brightness > 0.05f ? s.brightness : 0.05f;

    glUseProgram(gl.program.name);
    if (gl.uPixel >= 0) glUniform2f(gl.uPixel, 1.0f / mWidth, 1.0f / mHeight);
    if (gl.uPaperScale >= 0) {
        const float texels = kPaperTexel * static_cast<float>(kPaperSize);
        glUniform2f(gl.uPaperScale, mWidth / texels, mHeight / texels);
    }
    if (gl.uChannelGain >= 0) {
        glUniform3f(gl.uChannelGain, 1.0f + (s.redSaturation - mean) * tint,
                    1.0f + (s.greenSaturation - mean) * tint,
                    1.0f + (s.blueSaturation - mean) * tint);
    }
    if (gl.uSaturation >= 0) glUniform1f(gl.uSaturation, s.saturation);
    if (gl.uBrightness >= 0) glUniform1f(gl.uBrightness, brightness);
    if (gl.uFlipBackground >= 0) glUniform1f(gl.uFlipBackground, s.bgFlag ? 1.0f : 0.0f);
    if (gl.uHasLayers >= 0) {
        glUniform2f(gl.uHasLayers, s.densityTexture ? 1.0f : 0.0f, s.alphaTexture ? 1.0f : 0.0f);
    }

    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, gl.paper.name);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, s.alphaTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.densityTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, background);

    glDisable(GL_BLEND);
    gl.quad.bind(0);
    gl.quad.draw();
    gl.quad.unbind(0);

    for (GLenum unit : {GL_TEXTURE3, GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void LMDrawMixWaterBrush::setBGTexture(const char* name, bool flag) {
    mSettings.bgTexture = name ? name : "";
    mSettings.bgFlag = flag;
    // Uploads now, if it must, rather than in the middle of a frame.
    resolveTexture(mSettings.bgTexture.c_str(), nullptr, nullptr);
}

void LMDrawMixWaterBrush::setAlphaDensityTextureID(unsigned alpha, unsigned density) {
    mSettings.alphaTexture = alpha;
    mSettings.densityTexture = density;
}

void LMDrawMixWaterBrush::setBrightness(float value) { mSettings.brightness = value; }
void LMDrawMixWaterBrush::setSaturation(float value) { mSettings.saturation = value; }
void LMDrawMixWaterBrush::setRedSaturation(float value) { mSettings.redSaturation = value; }
void LMDrawMixWaterBrush::setGreenSaturation(float value) { mSettings.greenSaturation = value; }
void LMDrawMixWaterBrush::setBlueSaturation(float value) { mSettings.blueSaturation = value; }

void LMDrawMixWaterBrush::resizeSurface(float width, float height) {
    LMIRenderer::initialize(width, height);
}

void LMDrawMixWaterBrush::contextChanged() {
    mGL->program.forget();
    mGL->quad.forget();
    mGL->paper.forget();
}

}  // namespace Lumora
