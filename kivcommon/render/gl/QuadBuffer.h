#pragma once

namespace Lumora {
namespace render {

// The four corners (-1, -1) to (1, 1) of a quad as a triangle strip, in one
// vertex buffer. Renderers place and size it in their vertex shaders.
struct QuadBuffer {
    unsigned name = 0;
    void* context = nullptr;

    // Creates the buffer unless it exists; true when it does.
    bool ensure();
    // Draws the strip from attribute location, two floats per vertex, and
    // unbinds again so that client-side arrays of others keep working.
    void draw(unsigned location) const;
    // Deletes the buffer if it was made in the current context.
    void release();
    void forget();
};

// A vertex buffer whose contents are replaced before each draw (a batch of
// quads). Client-side arrays would do on a desktop, but WebGL has none.
struct StreamBuffer {
    unsigned name = 0;
    void* context = nullptr;

    // Creates the buffer unless it exists; true when it does.
    bool ensure();
    // Binds the buffer to GL_ARRAY_BUFFER with bytes of data as its store.
    void upload(const void* data, long bytes) const;
    // Deletes the buffer if it was made in the current context.
    void release();
    void forget();
};

// The vertex shader of a pass over the whole quad that also samples the
// background: the background's coordinates get their own varying, flipped
// per vertex (uFlipBackground), so that they reach the sampler exactly as
// the background renderer's do.
extern const char* const kQuadWithBackgroundVertexShader;

}  // namespace render
}  // namespace Lumora
