#include "engine/LMDrawBGAdvectWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/gl/TargetGuard.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// The painting is the pigment's colour with the amount of pigment in alpha,
// the colour kept apart from the amount: premultiplied into eight bits, a
// thin wash of a dark colour keeps a handful of levels per channel, and as
// the wash thins frame by frame the rounding wears the smaller channels
// away first, until thin paint, at the canvas's edges above all, shows a
// line of the strongest channel alone (bright blue under a sky) and dark
// pictures a muddy grey. Bare paper holds the picture's colour, so that
// paint drawn out over it takes that colour rather than black. The
// arithmetic below is premultiplied.
// Where the drops' water lies, the pigment is carried along the flow of
// the noise and pushed outward by the spreading drops; it thins
// where the water spreads out and gathers where it stops at the rim, and
// takes on the colour of the picture beneath. Fresh drops bring pigment of
// the picture's colour; a flood of water lifts it. Dry paper keeps what it
// holds texel for texel.
const char* const kFragmentShader = R"(
uniform sampler2D uPrevious;
uniform sampler2D uRadial;
uniform sampler2D uVelocity;
uniform sampler2D uBackground;
uniform vec2 uShortSide;
uniform float uNoiseScalar;
uniform float uRadialScalar;
uniform float uHasVelocity;
varying vec2 vUv;
varying vec2 vBackgroundUv;

const float kFlowSpeed = 0.05;
const float kWobble = 1.5;
const float kSpreadRate = 0.008;
const float kThinning = 0.3;
const float kDeposit = 0.8;
const float kLift = 0.08;
const float kColourTake = 0.4;
// How far the three neighbours lie, as a share of the shorter side: a
// fresh drop's paint then starts as small as it should.
const float kReach = 0.06;

vec2 push(vec4 radial) {
    return (radial.rg - 0.5) * (2.0 * step(0.002, radial.a));
}

void main() {
    vec2 flow = (texture2D(uVelocity, vUv).rg + (0.5 / 255.0) - 0.5) * uHasVelocity;
    // The drops' picture is coarse: it is smoothed over three neighbours at
    // 120 degrees (which also give how fast the water spreads, from the
    // pushes they see), and its outline broken up along the noise.
    vec2 wetUv = vUv + flow * kWobble * uShortSide;
    vec2 up = vec2(0.0, kReach) * uShortSide;
    vec2 right = vec2(0.866 * kReach, -0.5 * kReach) * uShortSide;
    vec4 a = texture2D(uRadial, wetUv + up);
    vec4 b = texture2D(uRadial, wetUv + right);
    vec4 c = texture2D(uRadial, wetUv + vec2(-right.x, right.y));
    vec4 radial = (a + b + c) * (1.0 / 3.0);
    float wet = radial.a;
    float spread = uRadialScalar * kSpreadRate;

    vec2 velocity = push(radial) * (2.0 * spread) * uShortSide
                  + flow * (uNoiseScalar * kFlowSpeed * wet);
    vec4 held = texture2D(uPrevious, vUv - velocity);
    vec4 paint = vec4(held.rgb * held.a, held.a);

    float divergence = (push(a).y + dot(push(b), vec2(0.866, -0.5)) +
                        dot(push(c), vec2(-0.866, -0.5))) * (spread * 4.0 / (3.0 * kReach));
    paint *= clamp(1.0 - kThinning * divergence, 0.8, 1.25);

    vec3 background = texture2D(uBackground, vBackgroundUv).rgb;
    paint.rgb = mix(paint.rgb, background * paint.a, kColourTake * wet);
    float pigment = 2.0 * radial.b - wet;
    paint *= 1.0 - clamp(-pigment * kLift, 0.0, 1.0);
    float deposit = clamp(pigment * kDeposit, 0.0, 1.0) * (1.0 - paint.a);
    paint += deposit * vec4(background, 1.0);
    paint /= max(paint.a, 1.0);
    vec3 colour = paint.a > 0.5 / 255.0 ? paint.rgb / paint.a : background;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), paint.a);
}
)";

const char* const kAttributes[] = {"aPosition"};

// The shader's reach, for finding on the CPU which texels a pass may change:
// its taps lie kWobble times the flow and kReach (as 0.866 kReach across,
// kReach up) from the texel, in units of the shorter side; the painting is
// read back from up to the pushes and the flow's carry away. These are the
// shader's constants of the same names; one that grows there must grow
// here, or passes in part miss texels (the renderers' test of the reach
// fails then).
constexpr double kWobble = 1.5;
constexpr double kReachAcross = 0.866 * 0.06;
constexpr double kReachUp = 0.06;
constexpr double kSpreadRate = 0.008;
constexpr double kFlowSpeed = 0.05;

// The flow's largest component where a pass reads it: the same quad and
// coordinates as the pass, one sample a texel, twice the component in a
// byte (the texture's own size is not known here, so its texels cannot be
// read directly). Drawn into the pass's copy of the target, which the next
// pass copies afresh where it reads it.
const char* const kReachFragmentShader = R"(
uniform sampler2D uVelocity;
varying vec2 vUv;
varying vec2 vBackgroundUv;
void main() {
    vec2 flow = abs(texture2D(uVelocity, vUv).rg + (0.5 / 255.0) - 0.5);
    gl_FragColor = vec4(2.0 * max(flow.x, flow.y));
}
)";

// A rectangle of a pass's texels: x, y, width, height.
struct PassBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The texel edge at value (0..1 across size texels), widened by extra
// texels, within 0..size.
int texelEdge(double value, int size, double extra, bool upper) {
    return render::texelWithin(
        upper ? std::ceil(value * size + extra) : std::floor(value * size - extra), size);
}

// The texels of a pass of width x height whose taps can meet the drops'
// water (draw), and the texels those read of the painting (read). Outside
// draw every tap finds the target's clear colour, and there the shader
// gives back exactly the texel it holds: bare paper the picture's colour it
// already took, paint its colour and amount. False when the rectangles are
// not known to be smaller than the whole pass.
bool wetBoxes(const render::DrawnRegion& drops, double shortX, double shortY, double flowReach,
              double noise, double radial, int width, int height, PassBox& draw,
              PassBox& read) {
    if (!drops.any || drops.width <= 0 || drops.height <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    const double edges[] = {drops.x0, drops.y0, drops.x1, drops.y1, shortX, shortY,
                            flowReach, noise, radial};
    for (double e : edges) {
        if (!std::isfinite(e)) return false;
    }
    // A tap reads the drops' texels within one texel of it.
    const double tapsX = (kWobble * flowReach + kReachAcross) * shortX + 1.0 / drops.width;
    const double tapsY = (kWobble * flowReach + kReachUp) * shortY + 1.0 / drops.height;
    // One texel more either way for the texels' centres and rounding.
    draw.x = texelEdge(drops.x0 - tapsX, width, 1.0, false);
    draw.y = texelEdge(drops.y0 - tapsY, height, 1.0, false);
    const int x1 = texelEdge(drops.x1 + tapsX, width, 1.0, true);
    const int y1 = texelEdge(drops.y1 + tapsY, height, 1.0, true);
    draw.width = x1 - draw.x;
    draw.height = y1 - draw.y;
    if (draw.width <= 0 || draw.height <= 0) {
        draw = PassBox{};
        read = PassBox{};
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

}  // namespace

void LMDrawBGAdvectWaterBrush::GL::measureFlowReach(unsigned velocity, int width, int height) {
    flowReach = -1.0f;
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
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        quad.draw(0);
        textures.end();
        // Rows of RGBA bytes need no packing rule of their own.
        std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        unsigned char largest = 0;
        for (size_t k = 0; k < texels.size(); k += 4) largest = std::max(largest, texels[k]);
        // Twice the component, in bytes: one byte more for the rounding, and
        // a byte of the flow's in case the pass's own samples land a hair's
        // breadth away.
        flowReach = (static_cast<float>(largest) + 1.0f) / 510.0f + 1.0f / 255.0f;
    }
}

bool LMDrawBGAdvectWaterBrush::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawBGAdvectWaterBrush", vertexSource, fragmentSource,
                            kAttributes, 1)) {
            return false;
        }
        const unsigned p = program.name;
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uPrevious"), 0);
        glUniform1i(glGetUniformLocation(p, "uRadial"), 1);
        glUniform1i(glGetUniformLocation(p, "uVelocity"), 2);
        glUniform1i(glGetUniformLocation(p, "uBackground"), 3);
        uShortSide = glGetUniformLocation(p, "uShortSide");
        uNoiseScalar = glGetUniformLocation(p, "uNoiseScalar");
        uRadialScalar = glGetUniformLocation(p, "uRadialScalar");
        uHasVelocity = glGetUniformLocation(p, "uHasVelocity");
        uFlipBackground = glGetUniformLocation(p, "uFlipBackground");
    }
    if (!reachProgram.name) {
        if (reachProgram.ensure("LMDrawBGAdvectWaterBrush", vertexSource, kReachFragmentShader,
                                kAttributes, 1)) {
            const unsigned p = reachProgram.name;
            glUseProgram(p);
            glUniform1i(glGetUniformLocation(p, "uVelocity"), 0);
        }
        // Without it every pass covers the whole target, as it may.
    }
    return quad.ensure();
}

LMDrawBGAdvectWaterBrush::LMDrawBGAdvectWaterBrush() : mGL(new GL) {
    mGL->vertexSource = render::kQuadWithBackgroundVertexShader;
    mGL->fragmentSource = kFragmentShader;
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
    mGL->viewportKnown = false;
}

void LMDrawBGAdvectWaterBrush::draw() {
    LMIRenderer::draw();
    // Whatever this pass reads holds the drops drawn before it.
    render::FrameNotes::current().flush();
    // Without a target there is nothing to carry on; without the drops'
    // picture nothing is wet.
    if (mSettings.targetTexture == 0 || mSettings.radialTexture == 0) return;
    const float width = mWidth;
    const float height = mHeight;
    const float shortSide = std::min(width, height);
    if (!(shortSide > 0.0f)) return;

    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned background = resolveTexture(mSettings.bgTexture.c_str(), nullptr, nullptr);

    GL& gl = *mGL;
    if (!gl.prepare()) return;
    if (!gl.viewportKnown || gl.viewportTarget != mSettings.targetTexture) {
        const render::BoundTarget bound = render::BoundTarget::current();
        std::copy(bound.viewport, bound.viewport + 4, gl.viewport);
        gl.viewportTarget = mSettings.targetTexture;
        gl.viewportKnown = true;
    }
    const int copyWidth = gl.viewport[2];
    const int copyHeight = gl.viewport[3];
    if (copyWidth <= 0 || copyHeight <= 0) return;

    // Only the texels that the drops' water can reach change; the pass
    // draws those and copies what they read. It knows where the drops lie
    // from the radial brush's note, and takes the drops' picture to hold the
    // target's clear colour elsewhere, as it does after the frame's clear.
    // A pass after which no drops were drawn (the priming that follows a
    // clear of the targets, a new picture or a new flow) or with other
    // inputs covers the whole target, and then measures how far the flow
    // reaches.
    const render::DrawnRegion drops = render::FrameNotes::current().take(mSettings.radialTexture, mGL);
    gl.lastDrops = drops;
    GL::Inputs inputs;
    inputs.target = mSettings.targetTexture;
    inputs.radial = mSettings.radialTexture;
    inputs.velocity = mSettings.velocityTexture;
    inputs.background = background;
    std::copy(gl.viewport, gl.viewport + 4, inputs.viewport);
    inputs.scalars[0] = mSettings.noiseVectorScalar;
    inputs.scalars[1] = mSettings.radialVectorScalar;
    inputs.scalars[2] = shortSide / width;
    inputs.scalars[3] = shortSide / height;
    inputs.scalars[4] = mSettings.bgFlag ? 1.0f : 0.0f;
    const bool following = gl.inputsKnown && inputs == gl.inputs && drops.any;
    gl.inputs = inputs;
    gl.inputsKnown = true;
    if (!following) gl.flowReach = -1.0f;
    PassBox draw;
    PassBox read;
    const bool part = following && !gl.wholePasses && gl.flowReach >= 0.0f &&
                      wetBoxes(drops, inputs.scalars[2], inputs.scalars[3], gl.flowReach,
                               mSettings.noiseVectorScalar, mSettings.radialVectorScalar,
                               copyWidth, copyHeight, draw, read);

    // The pass reads the picture it replaces, and a texture may not be read
    // while it is drawn into: the bound target is copied first.
    glActiveTexture(GL_TEXTURE0);
    if (!gl.previous.bindOrCreate()) return;
    if (gl.previous.width != copyWidth || gl.previous.height != copyHeight) {
        render::setLinearClamp();
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, gl.viewport[0], gl.viewport[1], copyWidth,
                         copyHeight, 0);
        gl.previous.width = copyWidth;
        gl.previous.height = copyHeight;
    } else if (!part) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gl.viewport[0], gl.viewport[1], copyWidth,
                            copyHeight);
    } else if (read.width > 0 && read.height > 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, read.x, read.y, gl.viewport[0] + read.x,
                            gl.viewport[1] + read.y, read.width, read.height);
    }

    glUseProgram(gl.program.name);
    if (gl.uShortSide >= 0) glUniform2f(gl.uShortSide, shortSide / width, shortSide / height);
    if (gl.uNoiseScalar >= 0) glUniform1f(gl.uNoiseScalar, mSettings.noiseVectorScalar);
    if (gl.uRadialScalar >= 0) glUniform1f(gl.uRadialScalar, mSettings.radialVectorScalar);
    if (gl.uHasVelocity >= 0) {
        glUniform1f(gl.uHasVelocity, mSettings.velocityTexture ? 1.0f : 0.0f);
    }
    if (gl.uFlipBackground >= 0) glUniform1f(gl.uFlipBackground, mSettings.bgFlag ? 1.0f : 0.0f);

    render::PassTextures textures;
    textures.bind(0, gl.previous.name);
    textures.bind(1, mSettings.radialTexture);
    textures.bind(2, mSettings.velocityTexture);
    textures.bind(3, background);

    glDisable(GL_BLEND);
    if (!part) {
        gl.quad.draw(0);
    } else if (draw.width > 0 && draw.height > 0) {
        // Within a scissor box of the caller's, as the whole pass was.
        PassBox box = draw;
        box.x += gl.viewport[0];
        box.y += gl.viewport[1];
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
        gl.quad.draw(0);
        ++gl.partPasses;
        gl.partTexels += static_cast<double>(draw.width) * draw.height;
    }
    textures.end();
    if (part) {
        // The centres of the texels drawn; none drawn, nothing changed.
        if (draw.width > 0 && draw.height > 0) render::FrameNotes::current().noteRegion(mSettings.targetTexture, copyWidth, copyHeight,
                                (draw.x + 0.5f) / copyWidth, (draw.y + 0.5f) / copyHeight,
                                (draw.x + draw.width - 0.5f) / copyWidth,
                                (draw.y + draw.height - 0.5f) / copyHeight);
    } else {
        render::FrameNotes::current().noteDrawn(mSettings.targetTexture, copyWidth, copyHeight);
    }
    if (!following && !gl.wholePasses) {
        gl.measureFlowReach(mSettings.velocityTexture, copyWidth, copyHeight);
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

void LMDrawBGAdvectWaterBrush::resizeSurface(float width, float height) {
    resize(width, height);
    mGL->viewportKnown = false;
}

void LMDrawBGAdvectWaterBrush::contextChanged() {
    mGL->program.forget();
    mGL->reachProgram.forget();
    mGL->quad.forget();
    mGL->previous.forget();
    mGL->reachFramebuffer.forget();
    mGL->viewportKnown = false;
    mGL->inputsKnown = false;
    mGL->flowReach = -1.0f;
}

}  // namespace Lumora
