#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// RGBA8 pictures, rows packed, the same on every run. Their content only has
// to be plausible: sampling costs the same whatever the texels hold, and the
// flow build visits every pixel whatever its value.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Colour fields over a vertical gradient.
Picture makeBackground(int width, int height);
// Smooth grey value noise of a few octaves.
Picture makeNoise(int size);
// A drop's profile from centre (left) to beyond the rim (right).
Picture makeTube(int width = 256, int height = 8);
// A round blot with a wavy edge, white on transparent black.
Picture makeMask(int index, int size = 256);

}  // namespace bench
