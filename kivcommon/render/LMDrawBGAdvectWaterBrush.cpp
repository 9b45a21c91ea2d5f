#include "engine/LMDrawBGAdvectWaterBrush.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/LinearTexture.h"
#include "kivcommon/render/PassState.h"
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

}  // namespace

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
    return quad.ensure();
}

LMDrawBGAdvectWaterBrush::LMDrawBGAdvectWaterBrush() : mGL(new GL) {
    mGL->vertexSource = render::kQuadWithBackgroundVertexShader;
    mGL->fragmentSource = kFragmentShader;
}

LMDrawBGAdvectWaterBrush::~LMDrawBGAdvectWaterBrush() {
    mGL->program.release();
    mGL->quad.release();
    mGL->previous.release();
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
    render::flushDeferredDraws();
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
        glGetIntegerv(GL_VIEWPORT, gl.viewport);
        gl.viewportTarget = mSettings.targetTexture;
        gl.viewportKnown = true;
    }
    const int copyWidth = gl.viewport[2];
    const int copyHeight = gl.viewport[3];
    if (copyWidth <= 0 || copyHeight <= 0) return;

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
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gl.viewport[0], gl.viewport[1], copyWidth,
                            copyHeight);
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
    gl.quad.draw(0);
    render::noteDrawnInto(mSettings.targetTexture, copyWidth, copyHeight);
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
    mGL->quad.forget();
    mGL->previous.forget();
    mGL->viewportKnown = false;
}

}  // namespace Lumora
