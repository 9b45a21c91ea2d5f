#pragma once

// The advect pass's programs. Only advect/ includes this.

#include "kivcommon/render/gl/ShaderProgram.h"

namespace Lumora {
namespace advect {

// The numbers the pass's shader shares with the region arithmetic that finds
// on the CPU which texels a pass may change (wetBoxes); the shader gets them
// as const lines in front of its source (kSharedConstants).
// How fast the flow carries wet paint.
inline constexpr double kFlowSpeed = 0.05;
// How far the flow breaks up the outline of the drops' picture.
inline constexpr double kWobble = 1.5;
// How fast the drops' push spreads the paint.
inline constexpr double kSpreadRate = 0.008;
// How far the three neighbours lie, as a share of the shorter side: a fresh
// drop's paint then starts as small as it should.
inline constexpr double kReach = 0.06;
// The neighbours off the vertical, across per unit of reach (cos 30 degrees).
inline constexpr double kAcross = 0.866;

inline constexpr render::ShaderConstant kSharedConstants[] = {{"kFlowSpeed", kFlowSpeed},
                                                              {"kWobble", kWobble},
                                                              {"kSpreadRate", kSpreadRate},
                                                              {"kReach", kReach},
                                                              {"kAcross", kAcross}};

// The quad with the background's coordinates, and the drops' picture's:
// its texels reach beyond the screen by a border (ScreenInTexture), which
// uRadialFrame (scale, offset) takes in once a vertex, not once a pixel.
inline constexpr const char* kVertexShader = R"(
attribute vec2 aPosition;
uniform float uFlipBackground;
uniform vec4 uRadialFrame;
varying vec2 vUv;
varying vec2 vBackgroundUv;
varying vec2 vRadialUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vBackgroundUv = vec2(vUv.x, mix(vUv.y, 1.0 - vUv.y, uFlipBackground));
    vRadialUv = uRadialFrame.zw + vUv * uRadialFrame.xy;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The painting holds the pigment's colour with its amount in alpha, apart:
// premultiplied into eight bits, a thinning wash of a dark colour rounds its
// smaller channels away first, until thin paint shows a line of the
// strongest channel alone (bright blue under a sky) or a muddy grey. Bare
// paper holds the picture's colour, so that paint drawn out over it takes
// that colour rather than black. Where the drops' water lies, pigment is
// carried along the noise's flow and pushed outward by the spreading drops,
// thins where the water spreads and gathers at the rim; dry paper keeps its
// texel exactly, which lets a pass draw only where the water can reach.
inline constexpr const char* kFragmentShader = R"(
uniform sampler2D uPrevious;
uniform sampler2D uRadial;
uniform sampler2D uVelocity;
uniform sampler2D uBackground;
uniform vec2 uShortSide;
uniform vec2 uRadialShortSide;
uniform float uNoiseScalar;
uniform float uRadialScalar;
uniform float uHasVelocity;
varying vec2 vUv;
varying vec2 vBackgroundUv;
varying vec2 vRadialUv;

const float kThinning = 0.3;
const float kDeposit = 0.8;
const float kLift = 0.08;
const float kColourTake = 0.4;

vec2 push(vec4 radial) {
    return (radial.rg - 0.5) * (2.0 * step(0.002, radial.a));
}

void main() {
    vec2 flow = (texture2D(uVelocity, vUv).rg + (0.5 / 255.0) - 0.5) * uHasVelocity;
    // The drops' picture is coarse: it is smoothed over three neighbours at
    // 120 degrees (which also give how fast the water spreads, from the
    // pushes they see), and its outline broken up along the noise; in the
    // picture's coordinates, where the shorter side is uRadialShortSide.
    vec2 wetUv = vRadialUv + flow * kWobble * uRadialShortSide;
    vec2 up = vec2(0.0, kReach) * uRadialShortSide;
    vec2 right = vec2(kAcross * kReach, -0.5 * kReach) * uRadialShortSide;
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

    float divergence = (push(a).y + dot(push(b), vec2(kAcross, -0.5)) +
                        dot(push(c), vec2(-kAcross, -0.5))) * (spread * 4.0 / (3.0 * kReach));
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

// The flow's largest component where a pass reads it, twice the component
// in a byte, with the pass's own quad and coordinates: the velocity
// texture's size is not known here, so its texels cannot be read directly.
inline constexpr const char* kReachFragmentShader = R"(
uniform sampler2D uVelocity;
varying vec2 vUv;
varying vec2 vBackgroundUv;
void main() {
    vec2 flow = abs(texture2D(uVelocity, vUv).rg + (0.5 / 255.0) - 0.5);
    gl_FragColor = vec4(2.0 * max(flow.x, flow.y));
}
)";

inline constexpr const char* kAttributes[] = {"aPosition"};

}  // namespace advect
}  // namespace Lumora
