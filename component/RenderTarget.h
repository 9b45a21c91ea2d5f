#pragma once

#include <cstdint>

// An off-screen colour target; 0 means no object.
struct RenderTarget {
    uint32_t framebuffer = 0;
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;

    // Deletes the names that are not 0 and zeroes them. Needs the context
    // that made them.
    void release();
    // The context that made the names is gone: forget them without deleting.
    void forget() { framebuffer = texture = renderbuffer = 0; }
};

// A new texture for a target or the flow field, sampled linearly and
// clamped at its edges as the renderers read both, with level 0 of
// width x height unsigned-byte texels of format: rows of pixels tightly
// packed (the unpack alignment is set to 1), or undefined for null pixels.
// Left bound to GL_TEXTURE_2D; 0 when GL gave no name.
uint32_t createLinearTexture(int width, int height, uint32_t format, const void* pixels);
