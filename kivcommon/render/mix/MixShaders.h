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
uniform vec4 uWetFrame;
varying vec2 vUv;
varying vec2 vPaperUv;
varying vec2 vWetUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vPaperUv = vUv * uPaperScale;
    vWetUv = uWetFrame.zw + vUv * uWetFrame.xy;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Transparent pigment on white paper: what shows through a layer of it is
// the pigment's colour raised to the power of how much pigment lies there
// (it multiplies, as layers of it do), in the picture's own encoding, which
// is close enough to a power of the light for the law to carry over. The
// colour is the picture's, taken up by the water, and is what kWash of
// pigment shows; the brightness divides the power. A thin wash is lighter
// and a glaze over dried paint darker. Beyond one wash the power is the
// amount itself, as layers multiply: washes that ran into each other while
// wet keep apart in tone where more of them lie (a power that grew by less
// than the pigment made fast strokes laid over each other one flat tint). On dark colours a power
// below one lifts a channel by far more than on light ones (to twice at a tenth), and the paint lay
// over a night picture as a pale fog: from a grey of kDarkTo down to kDarkFrom the power is drawn
// toward at least kDeepen, so that a wash deepens a dark picture, as transparent paint over a dark
// ground does, and still shows (a layer mixed in by the picture's
// lightness had hardly shown on dark ones). Pigment gathers where a wash dried next to bare paper:
// a band half as wide as uEdgeReach to as wide inside the outline, found by a neighbour that
// reaches bare paper, and as strong as the pigment there and beside it is heavy, for only what
// lies there can gather (a thin wash thinning out beside a gap had a rim at full strength, a
// dark line between pale paint and the paper); ridges of pigment inside a wash (where the water of
// two drops met) have painted neighbours all round and are not drawn as cracks, and thin lines of
// pigment are softened by the neighbours. The paper's slow variations make the wash uneven and
// waver its outline, fixed to the paper. Pigment settles into the hollows of the paper's grain and
// misses the tops of its ridges, more where it lies heavier (darker); the grain has one paper texel
// a layer texel, read at the texel's centre, so that the layer keeps all of its contrast (a finer
// one was blurred away) and the composite needs no read of its own for it. Wet paint is a little
// darker (the drops' picture reaches beyond the screen by a border: uWetFrame, ScreenInTexture's
// scale and offset). Saturation scales the colour's distance from its grey, each channel by its own
// gain, so that grey paint stays grey. The layer holds the paint premultiplied by how much of the
// paper it covers.
inline constexpr const char* kLookFragmentShader = R"(
uniform sampler2D uDensity;
uniform sampler2D uWetness;
uniform sampler2D uPaper;
uniform vec2 uEdgeReach;
uniform vec3 uChromaGain;
uniform float uExponent;
uniform vec2 uHasLayers;
varying vec2 vUv;
varying vec2 vPaperUv;
varying vec2 vWetUv;

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);
const float kWash = 0.45;
const float kBare = 0.035;
const float kCovered = 0.08;
const float kEdge = 0.8;
const float kEdgeShade = 0.3;
const float kUneven = 0.12;
const float kWet = 0.15;
const float kTooth = 0.1;
const float kSettle = 0.36;
const float kDeepen = 1.2;
const float kDarkFrom = 0.05;
// Below the middle grey (0.43) of the checks on plain pictures.
const float kDarkTo = 0.4;

void main() {
    vec4 paper = texture2D(uPaper, vPaperUv);
    float grain = paper.r - 0.5;
    float uneven = paper.g - 0.5;
    vec4 paint = texture2D(uDensity, vUv) * uHasLayers.x;
    float wet = texture2D(uWetness, vWetUv).a * uHasLayers.y;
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
    float most = max(up, max(right, left)) * uHasLayers.x;
    float edge = smoothstep(0.3, 0.9, cover) * (1.0 - smoothstep(kBare, kCovered, least)) *
                 smoothstep(kCovered, 2.0 * kWash, max(pigment, most));

    vec3 colour = paint.rgb;
    float grey = dot(colour, kLuminance);
    float exponent =
        mix(max(uExponent, kDeepen), uExponent, smoothstep(kDarkFrom, kDarkTo, grey));
    float power = max(0.6 + 0.4 * clamp(amount, 0.5, 1.0), min(amount, 3.0)) *
                  (1.0 + kEdge * edge + kUneven * uneven + kWet * wet) * exponent;

    colour = clamp(grey + (colour - grey) * uChromaGain, 1.0 / 255.0, 1.0);
    vec3 layer = exp2(log2(colour) * max(power, 0.0));
    // On dark colours a power alone turns the band black.
    layer *= 1.0 - kEdgeShade * edge;
    float heavy = 1.0 - dot(layer, kLuminance);
    layer *= 1.0 - grain * (kTooth + kSettle * heavy);

    gl_FragColor = vec4(layer * cover, cover);
}
)";

// One read of each layer a pixel: on a software rasteriser each read is a
// large part of a full-screen pass. The layer is premultiplied and laid
// over the picture. The samplers are of high precision: at the default,
// low, every texel would be rounded to a half float first.
inline constexpr const char* kFragmentShader = R"(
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

inline constexpr const char* kAttributes[] = {"aPosition"};

}  // namespace mix
}  // namespace Lumora
