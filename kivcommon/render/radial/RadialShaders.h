#pragma once

// The radial brush's program and its vertex layout; only radial/ includes
// this (RadialGL.h for the layout).

namespace Lumora {
namespace radial {

// All drops of a batch in one draw, a quad each, two triangles of its own;
// what a drop draws with comes per vertex, worked out on the CPU as a single
// drop's draw always did, so that a batch paints what drop after drop
// painted. vQuad runs from -1 to 1 across the disc, and the quad reaches
// beyond it so that a soft rim is not cut off square; vOffset is in units of
// the shorter side, which keeps the spreading round on screen; vFootprint is
// one target texel in units of the disc's radius. Places are in the
// screen's clip units; uScreen shrinks the screen into the target within
// its border (ScreenInTexture), so that drops beyond an edge land there.
inline constexpr const char* kVertexShader = R"(
attribute vec4 aPlace;
attribute vec4 aExtent;
attribute vec4 aPaint;
uniform vec2 uTexel;
uniform vec2 uScreen;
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
    gl_Position = vec4((aPlace.zw + aPlace.xy * aExtent.xy) * uScreen, 0.0, 1.0);
}
)";

// Premultiplied over the target's clear colour (0.5, 0.5, 0, 0): alpha the
// water, red and green the outward push around 0.5, blue what the water does
// to the paper around half the water (above, pigment it brings; below,
// pigment it lifts). A drop picks one of three mask units by a one-hot
// weight rather than from an atlas, so that its filtered texels are those of
// a drop drawn alone. The target is coarse and stretched smoothly later: a
// texel holds the drop's average over its area (rim over three texels at
// least, mask and profile averaged), since values at texel centres come out
// as steps that the advection draws into ruler-straight edges.
inline constexpr const char* kFragmentShader = R"(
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
    // The texel's area in five reads: its centre, and four on a grid turned
    // against the texel's, one near the middle of each side. Centre and
    // corners let a drop two texels across grow in steps once the border
    // made the texels coarser; turned, the reads meet the outline at more
    // places.
    vec2 p = vFootprint * vec2(0.2, 0.5);
    vec2 q = vFootprint * vec2(0.5, -0.2);
    float blot = mask(vQuad) * 0.2 +
                 (mask(vQuad + p) + mask(vQuad - p) + mask(vQuad + q) + mask(vQuad - q)) * 0.2;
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

inline constexpr const char* kAttributes[] = {"aPlace", "aExtent", "aPaint"};
inline constexpr int kAttributeCount = 3;
// Four floats for each attribute of a vertex.
inline constexpr int kFloatsPerVertex = 4 * kAttributeCount;

// The quad's corners in the order a triangle strip of (-1, -1), (1, -1),
// (-1, 1), (1, 1) hands them to the rasteriser: (0, 1, 2), then (2, 1, 3).
inline constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};

}  // namespace radial
}  // namespace Lumora
