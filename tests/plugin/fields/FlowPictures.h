#pragma once

// Noise pictures for the flow field's tests, built byte by byte in the
// layout a colour record holds them in, and the step that builds a grid.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fields/FlowField.h"

inline constexpr int kPortraitW = 1080, kPortraitH = 1920;

// Packed pixels in data order: row 0 first, as a colour record holds them.
struct Picture {
    int width = 0;
    int height = 0;
    int bpp = 4;
    std::vector<uint8_t> bytes;

    Picture(int w, int h, int bytesPerPixel = 4)
        : width(w),
          height(h),
          bpp(bytesPerPixel),
          bytes(static_cast<size_t>(w) * h * bytesPerPixel, 0) {}
    uint8_t* pixel(int column, int dataRow) {
        return &bytes[(static_cast<size_t>(dataRow) * width + column) * bpp];
    }
    void setGrey(int column, int dataRow, uint8_t grey) {
        uint8_t* p = pixel(column, dataRow);
        p[0] = p[1] = p[2] = grey;
        if (bpp > 3) p[3] = 255;
    }
    // The picture is addressed in field rows here: row 0 is the last data row.
    void setGreyAtFieldRow(int column, int fieldRow, uint8_t grey) {
        setGrey(column, height - 1 - fieldRow, grey);
    }
};

// Every pixel differs from its neighbours, so interior flow is non-zero.
inline Picture noisy(int w, int h, int bpp = 4) {
    Picture p(w, h, bpp);
    uint32_t state = 12345u;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t* px = p.pixel(c, r);
            for (int k = 0; k < bpp; ++k) {
                state = state * 1664525u + 1013904223u;
                px[k] = static_cast<uint8_t>(state >> 24);
            }
        }
    return p;
}

inline FlowField::FlowGrid buildGrid(const Picture& p, int surfaceW, int surfaceH) {
    FlowField::FlowGrid grid;
    EXPECT_TRUE(
        FlowField::build(p.bytes.data(), p.width, p.height, p.bpp, surfaceW, surfaceH, grid));
    return grid;
}

inline bool isZero(const Vec2f& v) { return v.x == 0.0f && v.y == 0.0f; }
