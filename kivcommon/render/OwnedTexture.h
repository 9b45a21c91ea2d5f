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

}  // namespace render
}  // namespace Lumora
