#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fields/Vec2f.h"

// The noise picture's brightness, taken as a stream function, turned into
// flow vectors and the bytes of the RGB flow texture. Plain arrays only, no
// GL, so that each step can be checked on small pictures.
//
// Grid layout: a W x H picture gives a grid of (W + 2) x (H + 2) samples,
// sample (i, j) at index j * resX + i, j counting rows upwards; the picture
// fills i < W, j < H, its last row becoming row 0.
namespace FlowField {

// The single-precision value of 1 / 765: the mean of three bytes, as 0..1.
constexpr float kBrightnessScale = 0.0013071896f;
// Shortens the flow component along the longer side of the surface.
constexpr float kLongSideScale = 0.5625f;
// Larger pictures are refused: their grid sizes and byte counts would no
// longer be exact in float or fit an int.
constexpr int kMaxPictureSide = 16384;
// Encoding of a zero flow component.
constexpr uint8_t kNeutralByte = 127;

// int(float(side) + 2.0f): samples along one axis of a picture side.
// Defined for every side up to kMaxPictureSide, negative ones included.
int gridResolution(int side);

// Both sides in 1..kMaxPictureSide.
bool pictureSizeUsable(int width, int height);

// Writes (b0 + b1 + b2) * kBrightnessScale of every pixel into its sample.
// pixels: width x height pixels of bytesPerPixel (>= 3) bytes, rows packed;
// resX >= width; brightness holds resX x (height + 2) samples at least.
// Samples outside the picture are left as they are.
void computeBrightness(const uint8_t* pixels, int width, int height, int bytesPerPixel,
                       int resX, float* brightness);

// Flow (A(i, j+1) - A(i, j-1), A(i-1, j) - A(i+1, j)) for 1 <= i <= width - 2
// and 1 <= j <= height - 2; x scaled by kLongSideScale on a landscape
// surface, y on a portrait one. Other samples are left as they are.
void computeFlow(const float* brightness, int resX, int width, int height,
                 int surfaceWidth, int surfaceHeight, Vec2f* flow);

// (v + 0.5f) * 255 truncated toward zero, saturated to 0..255; NaN gives
// kNeutralByte.
uint8_t encodeComponent(float v);

// 3 * count bytes: red and green from each vector, blue 0.
void encode(const Vec2f* flow, size_t count, uint8_t* rgb);

// 3 * count bytes of zero flow: (127, 127, 0) each.
void fillNeutral(uint8_t* rgb, size_t count);

// The whole step for one picture.
struct FlowGrid {
    int resX = 0;
    int resY = 0;
    std::vector<float> brightness;  // resX * resY samples
    std::vector<Vec2f> flow;        // resX * resY samples
    std::vector<uint8_t> rgb;       // 3 * resX * resY bytes
};

// Fills grid from the picture. False, with grid emptied, when the size is
// not usable, pixels is null or bytesPerPixel < 3; nothing is read then.
bool build(const uint8_t* pixels, int width, int height, int bytesPerPixel,
           int surfaceWidth, int surfaceHeight, FlowGrid& grid);

}  // namespace FlowField
