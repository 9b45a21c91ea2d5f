#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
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
void computeBrightness(const uint8_t* pixels, int width, int height, int bytesPerPixel, int resX,
                       float* brightness);

// Flow (A(i, j+1) - A(i, j-1), A(i-1, j) - A(i+1, j)) for 1 <= i <= width - 2
// and 1 <= j <= height - 2; x scaled by kLongSideScale on a landscape
// surface, y on a portrait one. Other samples are left as they are.
void computeFlow(const float* brightness, int resX, int width, int height, int surfaceWidth,
                 int surfaceHeight, Vec2f* flow);

// (v + 0.5f) * 255 truncated toward zero, saturated to 0..255; NaN gives
// kNeutralByte.
uint8_t encodeComponent(float v);

// 3 * count bytes: red and green from each vector, blue 0.
void encode(const Vec2f* flow, size_t count, uint8_t* rgb);

// 3 * count bytes of zero flow: (127, 127, 0) each.
void fillNeutral(uint8_t* rgb, size_t count);

// Which encoding path this build selected: "sse2", "ssse3", "neon" or
// "portable".
const char* encodingPath();

// Sets every sample outside columns x0..x1-1 of rows y0..y1-1 to zero; an
// empty rectangle zeroes the whole grid.
void zeroOutside(float* values, int resX, int resY, int x0, int y0, int x1, int y1);
void zeroOutside(Vec2f* values, int resX, int resY, int x0, int y0, int x1, int y1);

// An allocator whose resize leaves the elements unwritten, for arrays of
// plain values that the next passes write in full: filling them with zeros
// first would cost a pass of its own. Only for implicit-lifetime types
// (scalars and aggregates such as Vec2f), whose objects the allocation
// itself brings into being.
template <typename T>
struct NoFillAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoFillAllocator<U>;
    };
    NoFillAllocator() = default;
    template <typename U>
    NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U*) noexcept {
        static_assert(
            std::is_trivially_copyable<U>::value && std::is_trivially_destructible<U>::value,
            "only plain values may be left unwritten");
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using NoFillVector = std::vector<T, NoFillAllocator<T>>;

// The whole step for one picture.
struct FlowGrid {
    int resX = 0;
    int resY = 0;
    NoFillVector<float> brightness;  // resX * resY samples
    NoFillVector<Vec2f> flow;        // resX * resY samples
    NoFillVector<uint8_t> rgb;       // 3 * resX * resY bytes
};

// Brightness, flow and bytes of the picture's whole grid in one sweep over
// its rows, the same values as the steps above one after the other on
// zeroed arrays. Every sample and byte is written; brightness and flow hold
// gridResolution(width) x gridResolution(height) samples, rgb three bytes
// per sample. The picture must be usable (see build).
void buildInto(const uint8_t* pixels, int width, int height, int bytesPerPixel, int surfaceWidth,
               int surfaceHeight, float* brightness, Vec2f* flow, uint8_t* rgb);

// Fills grid from the picture. False, with grid emptied, when the size is
// not usable, pixels is null or bytesPerPixel < 3; nothing is read then.
bool build(const uint8_t* pixels, int width, int height, int bytesPerPixel, int surfaceWidth,
           int surfaceHeight, FlowGrid& grid);

}  // namespace FlowField
