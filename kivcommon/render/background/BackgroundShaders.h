#pragma once

// The background renderer's program. Only background/ includes this.

namespace Lumora {
namespace background {

inline constexpr const char* kVertexShader = R"(
attribute vec2 aPosition;
varying vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

inline constexpr const char* kFragmentShader = R"(
uniform sampler2D uTexture;
varying vec2 vUv;
void main() {
    gl_FragColor = vec4(texture2D(uTexture, vUv).rgb, 1.0);
}
)";

inline constexpr const char* kAttributes[] = {"aPosition"};

}  // namespace background
}  // namespace Lumora
