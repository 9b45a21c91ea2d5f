#include "engine/LMDrawMixWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/PaperTexture.h"
#include "kivcommon/render/PassState.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// The look of the painting, everything that depends on the paint alone,
// drawn at the advect target's size into a layer of its own whenever the
// painting or the look's parameters change; the composite then only lays
// that layer over the background.
const char* const kLookVertexShader = R"(
attribute vec2 aPosition;
uniform vec2 uPaperScale;
varying vec2 vUv;
varying vec2 vPaperUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vPaperUv = vUv * uPaperScale;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Transparent pigment on white paper: what shows through a layer of it is
// the pigment's colour raised to the power of how much pigment lies there
// (it multiplies, as layers of it do), in the picture's own encoding, which
// is close enough to a power of the light for the law to carry over. The
// colour is the picture's, taken up by the water, and is what kWash of
// pigment shows; the brightness divides the power. A thin wash is lighter
// and a glaze over dried paint darker, over dark pictures as over light
// ones, where a layer mixed in by the picture's lightness hardly showed on
// dark ones. Pigment gathers where a wash dried next to bare paper: a band
// half as wide as uEdgeReach to as wide inside the outline, found by a
// neighbour that reaches bare paper; ridges of pigment inside a wash (where the water of
// two drops met) have painted neighbours all round and are not drawn as
// cracks, and thin lines of pigment are softened by the neighbours. The
// paper's slow variations make the wash uneven and waver its outline,
// fixed to the paper. Pigment settles into the hollows of the paper's grain
// and misses the tops of its ridges, more where it lies heavier (darker);
// the grain has one paper texel a layer texel, read at the texel's centre,
// so that the layer keeps all of its contrast (a finer one was blurred
// away) and the composite needs no read of its own for it. Wet paint is a
// little darker. Saturation scales the
// colour's distance from its grey, each channel by its own gain, so that
// grey paint stays grey. The layer holds the paint premultiplied by how
// much of the paper it covers.
const char* const kLookFragmentShader = R"(
uniform sampler2D uDensity;
uniform sampler2D uWetness;
uniform sampler2D uPaper;
uniform vec2 uEdgeReach;
uniform vec3 uChromaGain;
uniform float uExponent;
uniform vec2 uHasLayers;
varying vec2 vUv;
varying vec2 vPaperUv;

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);
const float kWash = 0.45;
const float kBare = 0.015;
const float kCovered = 0.06;
const float kEdge = 2.0;
const float kUneven = 0.12;
const float kWet = 0.15;
const float kTooth = 0.1;
const float kSettle = 0.36;

void main() {
    vec4 paper = texture2D(uPaper, vPaperUv);
    float grain = paper.r - 0.5;
    float uneven = paper.g - 0.5;
    vec4 paint = texture2D(uDensity, vUv) * uHasLayers.x;
    float wet = texture2D(uWetness, vUv).a * uHasLayers.y;
    float pigment = paint.a;

    // Three neighbours at 120 degrees: one of them lies at least half the
    // reach across any edge.
    float up = texture2D(uDensity, vUv + vec2(0.0, uEdgeReach.y)).a;
    float right = texture2D(uDensity, vUv + vec2(0.866, -0.5) * uEdgeReach).a;
    float left = texture2D(uDensity, vUv + vec2(-0.866, -0.5) * uEdgeReach).a;
    float around = (up + right + left) * (uHasLayers.x / 3.0);
    float least = min(up, min(right, left)) * uHasLayers.x;
    float amount = (0.3 * pigment + 0.7 * around) / kWash;
    float cover = smoothstep(kBare, kCovered, amount * kWash * (1.0 + uneven));
    float edge = smoothstep(0.3, 0.9, cover) * (1.0 - smoothstep(kBare, kCovered, least));

    float power = (0.6 + 0.4 * clamp(amount, 0.5, 3.0)) *
                  (1.0 + kEdge * edge + kUneven * uneven + kWet * wet) * uExponent;

    vec3 colour = paint.rgb;
    float grey = dot(colour, kLuminance);
    colour = clamp(grey + (colour - grey) * uChromaGain, 1.0 / 255.0, 1.0);
    vec3 layer = exp2(log2(colour) * max(power, 0.0));
    float heavy = 1.0 - dot(layer, kLuminance);
    layer *= 1.0 - grain * (kTooth + kSettle * heavy);

    gl_FragColor = vec4(layer * cover, cover);
}
)";

// One read of each layer a pixel: on a software rasteriser each read is a
// large part of a full-screen pass. The layer is premultiplied and laid
// over the picture. The samplers are of high precision: at the default,
// low, every texel would be rounded to a half float first.
const char* const kFragmentShader = R"(
uniform highp sampler2D uBackground;
uniform highp sampler2D uLook;
uniform float uHasLook;
varying vec2 vUv;
varying vec2 vBackgroundUv;

void main() {
    vec3 background = texture2D(uBackground, vBackgroundUv).rgb;
    vec4 look = texture2D(uLook, vUv) * uHasLook;
    gl_FragColor = vec4(background * (1.0 - look.a) + look.rgb, 1.0);
}
)";

const char* const kAttributes[] = {"aPosition"};

// How far the look's edge reads reach, in surface pixels: the width of the
// band of pigment that gathers at a dried edge.
constexpr float kEdgeReach = 7.0f;

// The channel saturations, as gains of each channel's distance from the
// grey: equal thirds (the plain setting) leave the colour as it is, and a
// channel above a third is drawn further from the grey, at kTint of the
// difference. The preset's 1.3, 0.4, 0.4 give 1.58, 1.04, 1.04: warm
// colours warmer, cool ones a little cooler, and grey paint grey.
constexpr float kTint = 0.2f;

void chromaGains(float red, float green, float blue, float gain[3]) {
    const float channels[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        const float g = 1.0f + kTint * (3.0f * channels[i] - 1.0f);
        // Values no colour can take (infinities, NaN) change nothing rather
        // than hand the shader a NaN; a negative gain turns a colour
        // toward its opposite, which no setting means.
        gain[i] = std::isfinite(g) ? std::max(g, 0.0f) : 1.0f;
    }
}

// The minification and magnification filters of a texture.
constexpr GLenum kFilterNames[2] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER};
constexpr GLint kNearest[2] = {GL_NEAREST, GL_NEAREST};

// Changes the filters of the texture bound on the active unit from what
// they are to what they should be, each only where the two differ.
void changeFilters(const GLint from[2], const GLint to[2]) {
    for (int k = 0; k < 2; ++k) {
        if (from[k] != to[k]) glTexParameteri(GL_TEXTURE_2D, kFilterNames[k], to[k]);
    }
}

// The texels of a width x height layer whose reads reach what changed:
// the painting where it was drawn, as far as the edge's reads (kEdgeReach
// surface pixels either way), and the drops' picture where it
// had drops now or at the layer's last draw, filtered over one of its
// texels; one texel more for the layer's own filtering and rounding. False
// when that is not known to be less than the whole layer.
bool lookBox(const render::DrawnRegion& painted, const render::DrawnRegion& wet,
             const render::DrawnRegion& wetBefore, float surfaceWidth, float surfaceHeight,
             int width, int height, int box[4]) {
    double x0 = 1.0, y0 = 1.0, x1 = 0.0, y1 = 0.0;
    auto add = [&](const render::DrawnRegion& r, double growX, double growY) {
        if (!r.any) return true;
        const double edges[] = {r.x0, r.y0, r.x1, r.y1, growX, growY};
        for (double e : edges) {
            if (!std::isfinite(e)) return false;
        }
        x0 = std::min(x0, r.x0 - growX);
        y0 = std::min(y0, r.y0 - growY);
        x1 = std::max(x1, r.x1 + growX);
        y1 = std::max(y1, r.y1 + growY);
        return true;
    };
    // The drops' picture, grown by one of its texels.
    auto addDrops = [&](const render::DrawnRegion& r) {
        const bool sized = r.width > 0 && r.height > 0;
        return add(r, sized ? 1.0 / r.width : HUGE_VAL, sized ? 1.0 / r.height : HUGE_VAL);
    };
    if (!add(painted, kEdgeReach / surfaceWidth, kEdgeReach / surfaceHeight) || !addDrops(wet) ||
        !addDrops(wetBefore)) {
        return false;
    }
    if (x1 < x0 || y1 < y0) {
        box[2] = box[3] = 0;
        return true;
    }
    box[0] = render::texelWithin(std::floor(x0 * width) - 2.0, width);
    box[1] = render::texelWithin(std::floor(y0 * height) - 2.0, height);
    box[2] = render::texelWithin(std::ceil(x1 * width) + 2.0, width) - box[0];
    box[3] = render::texelWithin(std::ceil(y1 * height) + 2.0, height) - box[1];
    return box[2] < width || box[3] < height;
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
        glUniform1i(glGetUniformLocation(p, "uLook"), 1);
        uFlipBackground = glGetUniformLocation(p, "uFlipBackground");
        uHasLook = glGetUniformLocation(p, "uHasLook");
    }
    if (!lookProgram.name) {
        if (!lookProgram.ensure("LMDrawMixWaterBrush", lookVertexSource, lookFragmentSource,
                                kAttributes, 1)) {
            return false;
        }
        const unsigned p = lookProgram.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uDensity"), 0);
        glUniform1i(glGetUniformLocation(p, "uWetness"), 1);
        glUniform1i(glGetUniformLocation(p, "uPaper"), 2);
        uEdgeReach = glGetUniformLocation(p, "uEdgeReach");
        uPaperScale = glGetUniformLocation(p, "uPaperScale");
        uChromaGain = glGetUniformLocation(p, "uChromaGain");
        uExponent = glGetUniformLocation(p, "uExponent");
        uHasLayers = glGetUniformLocation(p, "uHasLayers");
    }
    if (!quad.ensure()) return false;
    if (paper.name == 0) {
        const bool made = render::ensurePaper(paper);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!made) return false;
    }
    return true;
}

LMDrawMixWaterBrush::LMDrawMixWaterBrush() : mGL(new GL) {
    mGL->vertexSource = render::kQuadWithBackgroundVertexShader;
    mGL->fragmentSource = kFragmentShader;
    mGL->lookVertexSource = kLookVertexShader;
    mGL->lookFragmentSource = kLookFragmentShader;
}

LMDrawMixWaterBrush::~LMDrawMixWaterBrush() {
    mGL->program.release();
    mGL->lookProgram.release();
    mGL->quad.release();
    mGL->paper.release();
    mGL->look.release();
    render::forgetReader(mGL);
    delete mGL;
}

void LMDrawMixWaterBrush::initialize(float width, float height, int mode) {
    LMIRenderer::initialize(width, height);
    mSettings.mode = mode;
    mGL->lookReady = false;
}

void LMDrawMixWaterBrush::GL::drawLook(const Settings& s, float width, float height,
                                       int layerWidth, int layerHeight) {
    const float brightness = s.brightness > 0.05f ? s.brightness : 0.05f;

    glUseProgram(lookProgram.name);
    if (uEdgeReach >= 0) glUniform2f(uEdgeReach, kEdgeReach / width, kEdgeReach / height);
    if (uPaperScale >= 0) {
        const float texels = static_cast<float>(render::kPaperSize);
        glUniform2f(uPaperScale, static_cast<float>(layerWidth) / texels,
                    static_cast<float>(layerHeight) / texels);
    }
    float gain[3];
    chromaGains(s.redSaturation, s.greenSaturation, s.blueSaturation, gain);
    if (uChromaGain >= 0) {
        glUniform3f(uChromaGain, gain[0] * s.saturation, gain[1] * s.saturation,
                    gain[2] * s.saturation);
    }
    if (uExponent >= 0) glUniform1f(uExponent, 1.0f / brightness);
    if (uHasLayers >= 0) {
        glUniform2f(uHasLayers, s.densityTexture ? 1.0f : 0.0f, s.alphaTexture ? 1.0f : 0.0f);
    }

    render::PassTextures textures;
    textures.bind(2, paper.name);
    textures.bind(1, s.alphaTexture);
    textures.bind(0, s.densityTexture);
    glDisable(GL_BLEND);
    quad.draw(0);
}

void LMDrawMixWaterBrush::draw() {
    LMIRenderer::draw();
    // Whatever this pass reads holds the drops drawn before it.
    render::flushDeferredDraws();
    if (!(mWidth > 0.0f) || !(mHeight > 0.0f)) return;
    // Resolving may upload, and so rebind, before anything of ours is bound.
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    const unsigned background =
        resolveTexture(mSettings.bgTexture.c_str(), &backgroundWidth, &backgroundHeight);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    const Settings& s = mSettings;

    // The layer has the size the engine last drew the painting at (the
    // advect target's). A painting not drawn here yet (put back after a lost
    // context, say) keeps the size the layer had on this surface, and one
    // never drawn here gets the surface's. The drops' picture (wetness)
    // changes only with the painting: the drops of a frame are drawn, then
    // advected into the painting.
    const render::DrawnTexture density = render::drawnInto(s.densityTexture);
    GL::LookKey key;
    key.surface[0] = mWidth;
    key.surface[1] = mHeight;
    const bool sameSurface = std::equal(key.surface, key.surface + 2, gl.lookKey.surface);
    if (density.width > 0 && density.height > 0) {
        key.width = density.width;
        key.height = density.height;
    } else if (sameSurface && gl.lookKey.width > 0) {
        key.width = gl.lookKey.width;
        key.height = gl.lookKey.height;
    } else {
        key.width = static_cast<int>(mWidth);
        key.height = static_cast<int>(mHeight);
    }
    key.densityTexture = s.densityTexture;
    key.alphaTexture = s.alphaTexture;
    key.densityDraws = density.draws;
    key.look[0] = s.brightness;
    key.look[1] = s.saturation;
    key.look[2] = s.redSaturation;
    key.look[3] = s.greenSaturation;
    key.look[4] = s.blueSaturation;
    // A painting the engine did not draw may change unseen: its layer is
    // drawn every frame.
    const bool tracked = s.densityTexture == 0 || density.draws > 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!gl.lookReady || !tracked || !(key == gl.lookKey)) {
        // Where only the painting changed, the layer changes only where the
        // engine drew into the painting and where the drops' picture had
        // drops, this time or the time before (it is cleared in between):
        // there, as far as the layer's reads reach, it is drawn again.
        const render::DrawnRegion painted = render::takeDrawnRegion(s.densityTexture, mGL);
        const render::DrawnRegion wet = render::takeDrawnRegion(s.alphaTexture, mGL);
        GL::LookKey unpainted = key;
        unpainted.densityDraws = gl.lookKey.densityDraws;
        int box[4] = {0, 0, key.width, key.height};
        const bool part = gl.lookReady && tracked && unpainted == gl.lookKey && !gl.wholeLooks &&
                          gl.lastWetKnown &&
                          lookBox(painted, wet, gl.lastWet, mWidth, mHeight, key.width,
                                  key.height, box);
        // What the drops' picture holds: the drops drawn since the clear
        // before them, or, with none drawn since, what it held before.
        if (wet.any) gl.lastWet = wet;
        gl.lastWetKnown = s.alphaTexture != 0;
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        gl.lookReady = gl.look.bindOrCreate(key.width, key.height);
        if (gl.lookReady) {
            glViewport(0, 0, key.width, key.height);
            if (box[2] > 0 && box[3] > 0) {
                // The pass turns the scissor test off again, as every pass does.
                if (part) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(box[0], box[1], box[2], box[3]);
                    ++gl.partLooks;
                }
                gl.drawLook(s, mWidth, mHeight, key.width, key.height);
            }
            gl.lookKey = key;
            ++gl.lookDraws;
        } else {
            gl.lastWetKnown = false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    glUseProgram(gl.program.name);
    if (gl.uFlipBackground >= 0) glUniform1f(gl.uFlipBackground, s.bgFlag ? 1.0f : 0.0f);
    if (gl.uHasLook >= 0) glUniform1f(gl.uHasLook, gl.lookReady ? 1.0f : 0.0f);
    render::PassTextures textures;
    textures.bind(1, gl.lookReady ? gl.look.texture.name : 0u);
    textures.bind(0, background);
    // A background as large as the viewport is read texel for texel, at
    // the texels' centres: nearest filtering gives the picture linear
    // filtering gives, with one read where linear makes four. The texture
    // is the caller's, so its filters are put back after the draw.
    const bool texelForTexel = background != 0 && backgroundWidth == viewport[2] &&
                               backgroundHeight == viewport[3];
    GLint filters[2] = {GL_NEAREST, GL_NEAREST};
    if (texelForTexel) {
        for (int k = 0; k < 2; ++k) glGetTexParameteriv(GL_TEXTURE_2D, kFilterNames[k], &filters[k]);
        changeFilters(filters, kNearest);
    }
    glDisable(GL_BLEND);
    gl.quad.draw(0);
    changeFilters(kNearest, filters);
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
    resize(width, height);
    mGL->lookReady = false;
}

void LMDrawMixWaterBrush::contextChanged() {
    mGL->program.forget();
    mGL->lookProgram.forget();
    mGL->quad.forget();
    mGL->paper.forget();
    mGL->look.forget();
    mGL->lookReady = false;
    mGL->lastWetKnown = false;
}

}  // namespace Lumora
