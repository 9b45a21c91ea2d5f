#pragma once

#include <cstdint>
#include <vector>

#include "component/RenderTarget.h"

// A render target's pixels held in memory, so that what it shows outlives
// the GL context that held it: RGBA bytes, rows bottom first, as GL reads
// and writes them.
struct KeptTarget {
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;

    bool holds(int32_t w, int32_t h) const { return !rgba.empty() && width == w && height == h; }
    // Reads width x height pixels of the target; the storage of an earlier
    // copy is reused, never added to.
    void read(const RenderTarget& target, int32_t w, int32_t h);
    // Writes the copy into the target's texture, which must be of the kept
    // size; false, writing nothing, when it holds no copy of that size.
    bool write(const RenderTarget& target, int32_t w, int32_t h) const;
    // Frees the copy.
    void discard();
};
