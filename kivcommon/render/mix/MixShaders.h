#pragma once

// The mix brush's programs. Only mix/ includes this.

namespace Lumora {
namespace mix {

// The look layer: everything that depends on the paint alone, drawn at the
// painting's size whenever the painting or the look's parameters change, so
// that the composite only lays the layer over the background.
inline constexpr const char* kLookVertexShader = R"(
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

// Thin washes are lighter than the pigment, gathered pigment darker; dried
// blots gather pigment just inside their edges, found along the paper's
// fibres (an axis that turns slowly, so every edge meets it somewhere), and
// pigment settles in the grain's hollows. The brightness curve is a fit of
// the power (brightnessCurve), made per draw on the CPU. The layer is
// premultiplied by how much of the paper it covers.
inline constexpr const char* kLookFragmentShader = R"(
uniform sampler2D uDensity;
uniform sampler2D uWetness;
uniform sampler2D uPaper;
uniform vec2 uPixel;
uniform vec3 uColourGain;
uniform vec3 uGreyGain;
uniform vec3 uCurve;
uniform vec2 uHasLayers;
varying vec2 vUv;
varying vec2 vPaperUv;

void main() {
    vec4 paper = texture2D(uPaper, vPaperUv);
    float grain = paper.r;
    float turbulence = paper.g;
    vec4 paint = texture2D(uDensity, vUv) * uHasLayers.x;
    float wet = texture2D(uWetness, vUv).a * uHasLayers.y;
    float pigment = paint.a;

    // Ten pixels either way along the fibres.
    vec2 e = (paper.ba - 0.5) * (20.0 * uPixel);
    float around = (texture2D(uDensity, vUv + e).a + texture2D(uDensity, vUv - e).a) *
                   (uHasLayers.x / 2.0);
    float rim = max(pigment - around, 0.0) * (1.0 - 0.7 * wet);

    vec3 colour = paint.rgb;
    colour = colour * (uCurve.x + uCurve.z * colour) + sqrt(colour) * uCurve.y;
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = clamp(colour * uColourGain + grey * uGreyGain, 0.0, 1.0);

    float density = 0.63 + 0.9 * max(pigment, around) + 0.5 * turbulence - 0.3 * grain +
                    3.0 * rim + 0.35 * wet;
    density = clamp(density, 0.0, 2.5);
    vec3 layer = colour - (colour - colour * colour) * (density - 1.0);

    // The paper's tooth roughens the outlines: a thin wash stays on the
    // ridges' sides and misses their tops.
    float cover = smoothstep(0.05, 0.14, pigment * (1.25 - 0.5 * grain));
    gl_FragColor = vec4(clamp(layer, 0.0, 1.0) * cover, cover);
}
)";

// Two texture reads a pixel: on a software rasteriser each read is a large
// part of a full-screen pass. Transparent pigment darkens what lies beneath
// and hardly lightens it: over dark parts of a picture a layer lighter than
// what it covers reads as fog or mud, so there the layer keeps most of the
// picture's lightness and brings its own colour. One division of the
// premultiplied texel scales the colour; its floor keeps a bare texel at 0
// rather than 0 / 0. Samplers are high precision: at the default, low, each
// texel would be rounded to a half float.
inline constexpr const char* kFragmentShader = R"(
uniform highp sampler2D uBackground;
uniform highp sampler2D uLook;
uniform float uHasLook;
varying vec2 vUv;
varying vec2 vBackgroundUv;

const float kGlaze = 0.6;
const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

void main() {
    vec3 background = texture2D(uBackground, vBackgroundUv).rgb;
    vec4 look = texture2D(uLook, vUv);
    float cover = look.a * uHasLook;
    float beneath = dot(background, kLuminance);
    float lightness = dot(look.rgb, kLuminance);
    float dark = 1.0 - beneath;
    float glazed = lightness - kGlaze * dark * dark * max(lightness - beneath * cover, 0.0);
    float scale = glazed / max(lightness, cover * (1.0 / 255.0) + 1.0e-7) * uHasLook;
    gl_FragColor = vec4(background * (1.0 - cover) + look.rgb * scale, 1.0);
}
)";

inline constexpr const char* kAttributes[] = {"aPosition"};

}  // namespace mix
}  // namespace Lumora
