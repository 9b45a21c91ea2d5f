#pragma once

namespace Lumora {
namespace render {

// A 2D texture that a renderer makes for itself (a scratch copy, a paper
// grain), with the size of its level 0.
struct OwnedTexture {
    unsigned name = 0;
    void* context = nullptr;
    int width = 0;
    int height = 0;

    // Generates the name unless it exists and binds it to GL_TEXTURE_2D on
    // the active unit; true when a texture is bound.
    bool bindOrCreate();
    // Deletes the texture if it was made in the current context.
    void release();
    void forget();
};

// A framebuffer of a renderer's own over a texture it also owns.
struct OwnedFramebuffer {
    unsigned name = 0;
    void* context = nullptr;

    // Makes the framebuffer unless it exists and binds it; true when it is
    // bound.
    bool bind();
    // Binds it, made if need be, with texture as its colour; true when it is
    // complete.
    bool bindTo(unsigned texture);
    // Deletes it if it was made in the current context.
    void release();
    void forget();
};

// A texture of a renderer's own and the framebuffer it is the colour of:
// RGBA bytes, linear and clamped, resized on demand.
struct OwnedTarget {
    OwnedTexture texture;
    OwnedFramebuffer framebuffer;
    // Whether the framebuffer was complete when its colour was last attached.
    bool complete = false;

    // Makes the target, or gives it the new size, and binds its framebuffer;
    // true when that framebuffer is complete. Leaves texture 0 bound on the
    // active unit.
    bool bindOrCreate(int width, int height);
    // Deletes both if they were made in the current context.
    void release();
    void forget();
};

}  // namespace render
}  // namespace Lumora
