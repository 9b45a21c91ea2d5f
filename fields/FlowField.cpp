#include "fields/FlowField.h"

namespace FlowField {

int gridResolution(int side) {
    // Exact in float up to 2^24; kMaxPictureSide keeps callers far below.
    return static_cast<int>(static_cast<float>(side) + 2.0f);
}

bool pictureSizeUsable(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

namespace {

// One row; with the pixel size known at compile time the loop vectorises,
// which halves the cost for the registry's four-byte pixels.
template <int kBytesPerPixel>
void brightnessRow(const uint8_t* p, int width, float* row) {
    for (int i = 0; i < width; ++i, p += kBytesPerPixel) {
        const int sum = p[0] + p[1] + p[2];
        row[i] = static_cast<float>(sum) * kBrightnessScale;
    }
}

void brightnessRow(const uint8_t* p, int width, int bytesPerPixel, float* row) {
    for (int i = 0; i < width; ++i, p += bytesPerPixel) {
        const int sum = p[0] + p[1] + p[2];
        row[i] = static_cast<float>(sum) * kBrightnessScale;
    }
}

}  // namespace

void computeBrightness(const uint8_t* pixels, int width, int height, int bytesPerPixel,
                       int resX, float* brightness) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int j = 0; j < height; ++j) {
        const uint8_t* p = pixels + static_cast<size_t>(height - 1 - j) * stride;
        float* row = brightness + static_cast<size_t>(j) * static_cast<size_t>(resX);
        if (bytesPerPixel == 4) {
            brightnessRow<4>(p, width, row);
        } else {
            brightnessRow(p, width, bytesPerPixel, row);
        }
    }
}

void computeFlow(const float* brightness, int resX, int width, int height,
                 int surfaceWidth, int surfaceHeight, Vec2f* flow) {
    const float scaleX = surfaceWidth > surfaceHeight ? kLongSideScale : 1.0f;
    const float scaleY = surfaceWidth < surfaceHeight ? kLongSideScale : 1.0f;
    const size_t stride = static_cast<size_t>(resX);
    for (int j = 1; j + 2 <= height; ++j) {
        const float* row = brightness + static_cast<size_t>(j) * stride;
        const float* above = row + stride;
        const float* below = row - stride;
        Vec2f* out = flow + static_cast<size_t>(j) * stride;
        for (int i = 1; i + 2 <= width; ++i) {
            float vx = above[i] - below[i];
            float vy = row[i - 1] - row[i + 1];
            // A factor of exactly 1.0f leaves the component unchanged.
            vx *= scaleX;
            vy *= scaleY;
            out[i].x = vx;
            out[i].y = vy;
        }
    }
}

uint8_t encodeComponent(float v) {
    const float scaled = (v + 0.5f) * 255.0f;
    if (scaled != scaled) return kNeutralByte;
    if (scaled <= 0.0f) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<unsigned>(scaled));
}

void encode(const Vec2f* flow, size_t count, uint8_t* rgb) {
    for (size_t k = 0; k < count; ++k, rgb += 3) {
        rgb[0] = encodeComponent(flow[k].x);
        rgb[1] = encodeComponent(flow[k].y);
        rgb[2] = 0;
    }
}

void fillNeutral(uint8_t* rgb, size_t count) {
    for (size_t k = 0; k < count; ++k, rgb += 3) {
        rgb[0] = kNeutralByte;
        rgb[1] = kNeutralByte;
        rgb[2] = 0;
    }
}

bool build(const uint8_t* pixels, int width, int height, int bytesPerPixel,
           int surfaceWidth, int surfaceHeight, FlowGrid& grid) {
    grid = FlowGrid();
    if (pixels == nullptr || bytesPerPixel < 3 || !pictureSizeUsable(width, height)) return false;
    grid.resX = gridResolution(width);
    grid.resY = gridResolution(height);
    const size_t count = static_cast<size_t>(grid.resX) * static_cast<size_t>(grid.resY);
    grid.brightness.assign(count, 0.0f);
    grid.flow.assign(count, Vec2f());
    grid.rgb.assign(3 * count, 0);
    computeBrightness(pixels, width, height, bytesPerPixel, grid.resX, grid.brightness.data());
    computeFlow(grid.brightness.data(), grid.resX, width, height, surfaceWidth, surfaceHeight,
                grid.flow.data());
    encode(grid.flow.data(), count, grid.rgb.data());
    return true;
}

}  // namespace FlowField
