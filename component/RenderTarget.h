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
