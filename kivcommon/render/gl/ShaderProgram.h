#pragma once

#include <string>

namespace Lumora {
namespace render {

// A number a fragment shader shares with C++: defined once in C++ and handed
// to the shader as a generated const line, so that the two cannot part.
struct ShaderConstant {
    const char* name;
    double value;
};

// "const float name = value;" and a line break for each constant.
std::string constantLines(const ShaderConstant* constants, int count);
template <int N>
std::string constantLines(const ShaderConstant (&constants)[N]) {
    return constantLines(constants, N);
}

// Compiles both stages and links them, binding attributes[i] to location i.
// Fragment sources get the shared precision prefix in front of them, then
// fragmentConstants (constantLines), when given.
// On failure the stage and its info log go to the log, everything made so
// far is deleted and the result is 0.
unsigned buildProgram(const char* label, const char* vertexSource, const char* fragmentSource,
                      const char* const* attributes, int attributeCount,
                      const char* fragmentConstants = nullptr);

// One linked program of a renderer, made once per context.
struct ShaderProgram {
    unsigned name = 0;
    // The EGL context the program lives in; names mean nothing elsewhere.
    void* context = nullptr;
    // A build failed in this context: drawing stays off and the failure is
    // logged once, not every frame.
    bool failed = false;

    // Builds unless already built or failed; true when the program is usable.
    bool ensure(const char* label, const char* vertexSource, const char* fragmentSource,
                const char* const* attributes, int attributeCount,
                const char* fragmentConstants = nullptr);
    // Deletes the program if it was made in the current context.
    void release();
    // The context is gone: drop the name without deleting.
    void forget();
};

}  // namespace render
}  // namespace Lumora
