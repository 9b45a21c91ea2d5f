#pragma once

#include <cstdint>

// An off-screen colour target; 0 means no object.
struct RenderTarget {
    uint32_t framebuffer = 0;
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;
    // The EGL context the names were made in; they mean nothing elsewhere.
    void* context = nullptr;

    // Deletes the names that are not 0 if they were made in the current
    // context, and zeroes them either way: in any other context the same
    // names may be someone else's objects.
    void release();
    // The context that made the names is gone: forget them without deleting.
    void forget() {
        framebuffer = texture = renderbuffer = 0;
        context = nullptr;
    }
};

// A new texture for a target or the flow field, sampled linearly and
// clamped at its edges as the renderers read both, with level 0 of
// width x height unsigned-byte texels of format: rows of pixels tightly
// packed (the unpack alignment is set to 1), or undefined for null pixels.
// Left bound to GL_TEXTURE_2D; 0 when GL gave no name.
uint32_t createLinearTexture(int width, int height, uint32_t format, const void* pixels);

// A texture name with the context it was made in, as for a target: deleted
// only if that context is current, forgotten either way.
void releaseTexture(uint32_t& name, void*& context);
