// The mix brush: the painting's look composited over the background onto
// the caller's target, every frame.
//   1. draw() flushes the drops put off in the frame's notes (FrameNotes,
//      rule 1) and keys the look layer by what it is drawn from.
//   2. When the key changed, the layer is drawn again at the painting's
//      size: only as far as its reads reach where the advect pass and the
//      radial brush drew (rules 2 and 3) when only the painting changed,
//      whole otherwise. The look's settings go into the layer's uniforms.
//   3. The composite lays the layer over the background.

#include "engine/LMDrawMixWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/gl/TargetGuard.h"
#include "kivcommon/render/mix/MixGL.h"
#include "kivcommon/render/mix/MixShaders.h"
#include "kivcommon/render/mix/PaperTexture.h"

namespace Lumora {
namespace {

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

// The layer's key: the size the engine last drew the painting at (the
// advect target's). A painting not drawn here yet (put back after a lost
// context, say) keeps the size the layer had on this surface, and one never
// drawn here gets the surface's. The drops' picture (wetness) changes only
// with the painting: the drops of a frame are drawn, then advected into the
// painting.
LMDrawMixWaterBrush::GL::LookKey LMDrawMixWaterBrush::GL::keyFor(
    const Settings& s, const render::DrawnTexture& density, const LookKey& last, float width,
    float height) {
    LookKey key;
    key.surface[0] = width;
    key.surface[1] = height;
    const bool sameSurface = std::equal(key.surface, key.surface + 2, last.surface);
    if (density.width > 0 && density.height > 0) {
        key.width = density.width;
        key.height = density.height;
    } else if (sameSurface && last.width > 0) {
        key.width = last.width;
        key.height = last.height;
    } else {
        key.width = static_cast<int>(width);
        key.height = static_cast<int>(height);
    }
    key.densityTexture = s.densityTexture;
    key.alphaTexture = s.alphaTexture;
    key.densityDraws = density.draws;
    key.look[0] = s.brightness;
    key.look[1] = s.saturation;
    key.look[2] = s.redSaturation;
    key.look[3] = s.greenSaturation;
    key.look[4] = s.blueSaturation;
    return key;
}

bool LMDrawMixWaterBrush::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawMixWaterBrush", vertexSource, fragmentSource, mix::kAttributes,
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
                                mix::kAttributes, 1)) {
            return false;
        }
        const unsigned p = lookProgram.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uDensity"), 0);
        glUniform1i(glGetUniformLocation(p, "uWetness"), 1);
        glUniform1i(glGetUniformLocation(p, "uPaper"), 2);
        uEdgeReach = glGetUniformLocation(p, "uEdgeReach");
        uPaperScale = glGetUniformLocation(p, "uPaperScale");
        uWetFrame = glGetUniformLocation(p, "uWetFrame");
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
    mGL->fragmentSource = mix::kFragmentShader;
    mGL->lookVertexSource = mix::kLookVertexShader;
    mGL->lookFragmentSource = mix::kLookFragmentShader;
}

LMDrawMixWaterBrush::~LMDrawMixWaterBrush() {
    mGL->program.release();
    mGL->lookProgram.release();
    mGL->quad.release();
    mGL->paper.release();
    mGL->look.release();
    render::FrameNotes::forgetReader(mGL);
    delete mGL;
}

void LMDrawMixWaterBrush::initialize(float width, float height, int mode) {
    LMIRenderer::initialize(width, height);
    mSettings.mode = mode;
    mGL->lookReady = false;
}

void LMDrawMixWaterBrush::GL::setLookUniforms(const Settings& s, float width, float height,
                                              int layerWidth, int layerHeight) {
    const float brightness = s.brightness > 0.05f ? s.brightness : 0.05f;
    glUseProgram(lookProgram.name);
    if (uEdgeReach >= 0) glUniform2f(uEdgeReach, kEdgeReach / width, kEdgeReach / height);
    // One paper texel a layer texel.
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
    if (uWetFrame >= 0) {
        const render::DrawnTexture wet = render::FrameNotes::current().drawn(s.alphaTexture);
        const render::ScreenInTexture frame = render::screenIn(wet.width, wet.height, wet.border);
        glUniform4f(uWetFrame, frame.scaleX, frame.scaleY, frame.offsetX, frame.offsetY);
    }
    if (uHasLayers >= 0) {
        glUniform2f(uHasLayers, s.densityTexture ? 1.0f : 0.0f, s.alphaTexture ? 1.0f : 0.0f);
    }
}

void LMDrawMixWaterBrush::GL::drawLook(const Settings& s, float width, float height, int layerWidth,
                                       int layerHeight) {
    setLookUniforms(s, width, height, layerWidth, layerHeight);
    render::PassTextures textures;
    textures.bind(2, paper.name);
    textures.bind(1, s.alphaTexture);
    textures.bind(0, s.densityTexture);
    render::blendReplacing();
    quad.draw(0);
}

void LMDrawMixWaterBrush::GL::refreshLook(const Settings& s, const LookKey& key, bool tracked,
                                          float width, float height) {
    // Where only the painting changed, the layer changes only where the
    // engine drew into the painting and where the drops' picture had drops,
    // this time or the time before (it is cleared in between): there, as far
    // as the layer's reads reach, it is drawn again.
    render::FrameNotes& notes = render::FrameNotes::current();
    const render::DrawnRegion painted = notes.take(s.densityTexture, this);
    const render::DrawnRegion wet = render::onScreen(notes.take(s.alphaTexture, this));
    LookKey unpainted = key;
    unpainted.densityDraws = lookKey.densityDraws;
    int box[4] = {0, 0, key.width, key.height};
    const bool part = lookReady && tracked && unpainted == lookKey &&
                      !render::currentOptions().wholePasses && lastWetKnown &&
                      lookBox(painted, wet, lastWet, width, height, key.width, key.height, box);
    // What the drops' picture holds: the drops drawn since the clear before
    // them, or, with none drawn since, what it held before.
    if (wet.any) lastWet = wet;
    lastWetKnown = s.alphaTexture != 0;

    render::RenderStatistics& statistics = render::currentStatistics();
    const render::TargetGuard guard;
    lookReady = look.bindOrCreate(key.width, key.height);
    if (!lookReady) {
        lastWetKnown = false;
        return;
    }
    glViewport(0, 0, key.width, key.height);
    if (box[2] > 0 && box[3] > 0) {
        // The pass turns the scissor test off again, as every pass does.
        if (part) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(box[0], box[1], box[2], box[3]);
            ++statistics.lookPartDraws;
        }
        drawLook(s, width, height, key.width, key.height);
    }
    lookKey = key;
    ++statistics.lookDraws;
}

void LMDrawMixWaterBrush::GL::composite(const Settings& s, unsigned background, int backgroundWidth,
                                        int backgroundHeight, const int viewport[4]) {
    glUseProgram(program.name);
    if (uFlipBackground >= 0) glUniform1f(uFlipBackground, s.bgFlag ? 1.0f : 0.0f);
    if (uHasLook >= 0) glUniform1f(uHasLook, lookReady ? 1.0f : 0.0f);
    render::PassTextures textures;
    textures.bind(1, lookReady ? look.texture.name : 0u);
    textures.bind(0, background);
    // A background as large as the viewport is read texel for texel, at
    // the texels' centres: nearest filtering gives the picture linear
    // filtering gives, with one read where linear makes four. The texture
    // is the caller's, so its filters are put back after the draw.
    const bool texelForTexel =
        background != 0 && backgroundWidth == viewport[2] && backgroundHeight == viewport[3];
    GLint filters[2] = {GL_NEAREST, GL_NEAREST};
    if (texelForTexel) {
        for (int k = 0; k < 2; ++k)
            glGetTexParameteriv(GL_TEXTURE_2D, kFilterNames[k], &filters[k]);
        changeFilters(filters, kNearest);
    }
    glDisable(GL_BLEND);
    quad.draw(0);
    changeFilters(kNearest, filters);
}

void LMDrawMixWaterBrush::draw() {
    LMIRenderer::draw();
    render::FrameNotes& notes = render::FrameNotes::current();
    notes.flush();
    if (!(mWidth > 0.0f) || !(mHeight > 0.0f)) return;
    // Resolving may upload, and so rebind, before anything of ours is bound.
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    const unsigned background =
        resolveTexture(mSettings.bgTexture.c_str(), &backgroundWidth, &backgroundHeight);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    const render::DrawnTexture density = notes.drawn(mSettings.densityTexture);
    const GL::LookKey key = GL::keyFor(mSettings, density, gl.lookKey, mWidth, mHeight);
    // A painting the engine did not draw may change unseen: its layer is
    // drawn every frame.
    const bool tracked = mSettings.densityTexture == 0 || density.draws > 0;
    const render::BoundTarget caller = render::BoundTarget::current();
    if (!gl.lookReady || !tracked || !(key == gl.lookKey)) {
        gl.refreshLook(mSettings, key, tracked, mWidth, mHeight);
    }
    gl.composite(mSettings, background, backgroundWidth, backgroundHeight, caller.viewport);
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
