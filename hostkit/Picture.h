#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostkit {

// RGBA8 pixels, rows packed, top row first as picture files hold them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Rows reversed: GL reads and takes pixels bottom row first.
void flipRows(Picture& picture);
// The pixels bottom row first, as GL takes them.
std::vector<uint8_t> bottomRowFirst(Picture picture);

}  // namespace hostkit
