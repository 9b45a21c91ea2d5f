#include "fields/FlowField.h"

#include <algorithm>
#include <cstring>

// The byte encoding has a vector path where the target has one; the
// portable loop gives the same bytes and serves the tail and other targets.
#if defined(__SSE2__) && !defined(WATERCOLOR_FLOW_PORTABLE)
#define WATERCOLOR_FLOW_SSE2 1
#include <emmintrin.h>
#if defined(__SSSE3__)
#define WATERCOLOR_FLOW_SSSE3 1
#include <tmmintrin.h>
#endif
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(WATERCOLOR_FLOW_PORTABLE)
#define WATERCOLOR_FLOW_NEON 1
#include <arm_neon.h>
#endif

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
// which halves the cost for the registry's four-byte pixels (on x86 the
// four-byte row has a path of its own below, cheaper still).
template <int kBytesPerPixel>
void brightnessRow(const uint8_t* p, int width, float* row) {
    for (int i = 0; i < width; ++i, p += kBytesPerPixel) {
        const int sum = p[0] + p[1] + p[2];
        row[i] = static_cast<float>(sum) * kBrightnessScale;
    }
}

#if defined(WATERCOLOR_FLOW_SSE2)
// Four pixels at a time: b0 + b2 from a multiply-add of the 16-bit halves
// of each pixel, b1 added; the integer sums are exact, so converting and
// scaling them gives the portable loop's floats.
template <>
void brightnessRow<4>(const uint8_t* p, int width, float* row) {
    const __m128i firstAndThird = _mm_set1_epi32(0x00ff00ff);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i lowByte = _mm_set1_epi32(0xff);
    const __m128 scale = _mm_set1_ps(kBrightnessScale);
    int i = 0;
    for (; i + 4 <= width; i += 4, p += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outer = _mm_madd_epi16(_mm_and_si128(pixels, firstAndThird), ones);
        const __m128i second = _mm_and_si128(_mm_srli_epi32(pixels, 8), lowByte);
        const __m128i sum = _mm_add_epi32(outer, second);
        _mm_storeu_ps(row + i, _mm_mul_ps(_mm_cvtepi32_ps(sum), scale));
    }
    for (; i < width; ++i, p += 4) {
        const int sum = p[0] + p[1] + p[2];
        row[i] = static_cast<float>(sum) * kBrightnessScale;
    }
}
#endif

void brightnessRow(const uint8_t* p, int width, int bytesPerPixel, float* row) {
    for (int i = 0; i < width; ++i, p += bytesPerPixel) {
        const int sum = p[0] + p[1] + p[2];
        row[i] = static_cast<float>(sum) * kBrightnessScale;
    }
}

// The picture's samples of one grid row from the picture row p.
void brightnessPictureRow(const uint8_t* p, int width, int bytesPerPixel, float* row) {
    if (bytesPerPixel == 4) {
        brightnessRow<4>(p, width, row);
    } else {
        brightnessRow(p, width, bytesPerPixel, row);
    }
}

// Columns 1 to width - 2 of an interior flow row from the brightness row
// (stride samples from the rows above and below).
void flowInteriorRow(const float* row, size_t stride, int width, float scaleX, float scaleY,
                     Vec2f* out) {
    const float* above = row + stride;
    const float* below = row - stride;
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

float scaleOfX(int surfaceWidth, int surfaceHeight) {
    return surfaceWidth > surfaceHeight ? kLongSideScale : 1.0f;
}
float scaleOfY(int surfaceWidth, int surfaceHeight) {
    return surfaceWidth < surfaceHeight ? kLongSideScale : 1.0f;
}

}  // namespace

void computeBrightness(const uint8_t* pixels, int width, int height, int bytesPerPixel, int resX,
                       float* brightness) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int j = 0; j < height; ++j) {
        float* row = brightness + static_cast<size_t>(j) * static_cast<size_t>(resX);
        brightnessPictureRow(pixels + static_cast<size_t>(height - 1 - j) * stride, width,
                             bytesPerPixel, row);
    }
}

void computeFlow(const float* brightness, int resX, int width, int height, int surfaceWidth,
                 int surfaceHeight, Vec2f* flow) {
    const float scaleX = scaleOfX(surfaceWidth, surfaceHeight);
    const float scaleY = scaleOfY(surfaceWidth, surfaceHeight);
    const size_t stride = static_cast<size_t>(resX);
    for (int j = 1; j + 2 <= height; ++j) {
        flowInteriorRow(brightness + static_cast<size_t>(j) * stride, stride, width, scaleX, scaleY,
                        flow + static_cast<size_t>(j) * stride);
    }
}

uint8_t encodeComponent(float v) {
    const float scaled = (v + 0.5f) * 255.0f;
    if (scaled != scaled) return kNeutralByte;
    if (scaled <= 0.0f) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<unsigned>(scaled));
}

namespace {

// Sixteen components (eight vectors) at a time. Each lane computes the
// same single-precision (v + 0.5f) * 255.0f as encodeComponent, clamps it
// into 0..255 before the truncating conversion, so that no number converts
// out of range, and puts the neutral byte where the product is NaN.
// The bytes are therefore those of the portable path, input for input.
// Targets with neither (WebAssembly) take the portable path alone.
#if defined(WATERCOLOR_FLOW_SSE2) || defined(WATERCOLOR_FLOW_NEON)
constexpr size_t kBlock = 8;
#endif

#if defined(WATERCOLOR_FLOW_SSE2)
// maxps and minps give their second operand when one is NaN: with the
// product second, a NaN lane stays NaN through both clamps and converts to
// the integer indefinite value, INT_MIN, the only negative result.
inline __m128i encodeLanes(__m128 v) {
    const __m128 scaled = _mm_mul_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_set1_ps(255.0f));
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(255.0f), _mm_max_ps(_mm_setzero_ps(), scaled));
    return _mm_cvttps_epi32(clamped);
}

// Eight lanes from two of encodeLanes, as 16-bit lanes: the packing
// saturates INT_MIN to -32768 and leaves 0..255 as they are; the sign then
// marks the NaN lanes, which become the neutral byte (-32768 ^ 0x807f = 127).
inline __m128i narrowLanes(__m128i a, __m128i b) {
    const __m128i words = _mm_packs_epi32(a, b);
    const __m128i isNaN = _mm_srai_epi16(words, 15);
    return _mm_xor_si128(words, _mm_and_si128(isNaN, _mm_set1_epi16(0x807f)));
}

// Red and green of eight vectors, interleaved as the vectors are: r0 g0 r1 g1 ...
inline __m128i encodeBlockPairs(const Vec2f* flow) {
    const float* f = &flow[0].x;
    const __m128i a = encodeLanes(_mm_loadu_ps(f));
    const __m128i b = encodeLanes(_mm_loadu_ps(f + 4));
    const __m128i c = encodeLanes(_mm_loadu_ps(f + 8));
    const __m128i d = encodeLanes(_mm_loadu_ps(f + 12));
    // Every lane is in 0..255 now, so the saturating pack only narrows.
    return _mm_packus_epi16(narrowLanes(a, b), narrowLanes(c, d));
}

#if defined(WATERCOLOR_FLOW_SSSE3)
void encodeBlock(const Vec2f* flow, uint8_t* rgb) {
    const __m128i pairs = encodeBlockPairs(flow);
    // Byte k of the output takes pair byte index[k]; -1 writes the zero blue.
    const __m128i low = _mm_shuffle_epi8(
        pairs, _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10));
    const __m128i high = _mm_shuffle_epi8(
        pairs, _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 16), high);
}
#else
// Without byte shuffles each red-green pair goes out as one four-byte store
// whose upper bytes are zero: the third is the blue byte, the fourth is
// overwritten by the next pair, and past the block by the next block or the
// tail, which is why the caller keeps at least one vector after each block.
void encodeBlock(const Vec2f* flow, uint8_t* rgb) {
    const __m128i pairs = encodeBlockPairs(flow);
    const auto put = [rgb](int k, int pair) {
        const uint32_t word = static_cast<uint32_t>(pair) & 0xffffu;
        std::memcpy(rgb + 3 * k, &word, sizeof word);
    };
    put(0, _mm_extract_epi16(pairs, 0));
    put(1, _mm_extract_epi16(pairs, 1));
    put(2, _mm_extract_epi16(pairs, 2));
    put(3, _mm_extract_epi16(pairs, 3));
    put(4, _mm_extract_epi16(pairs, 4));
    put(5, _mm_extract_epi16(pairs, 5));
    put(6, _mm_extract_epi16(pairs, 6));
    put(7, _mm_extract_epi16(pairs, 7));
}
#define WATERCOLOR_FLOW_BLOCK_WRITES_PAST_END 1
#endif

#elif defined(WATERCOLOR_FLOW_NEON)
inline uint32x4_t encodeLanes(float32x4_t v) {
    const float32x4_t scaled = vmulq_n_f32(vaddq_f32(v, vdupq_n_f32(0.5f)), 255.0f);
    const uint32x4_t isNumber = vceqq_f32(scaled, scaled);
    const float32x4_t clamped =
        vminq_f32(vmaxq_f32(scaled, vdupq_n_f32(0.0f)), vdupq_n_f32(255.0f));
    return vbslq_u32(isNumber, vcvtq_u32_f32(clamped), vdupq_n_u32(kNeutralByte));
}

inline uint8x8_t narrow(uint32x4_t low, uint32x4_t high) {
    return vmovn_u16(vcombine_u16(vmovn_u32(low), vmovn_u32(high)));
}

void encodeBlock(const Vec2f* flow, uint8_t* rgb) {
    const float* f = &flow[0].x;
    // De-interleaved on load: val[0] holds the x components, val[1] the y.
    const float32x4x2_t first = vld2q_f32(f);
    const float32x4x2_t second = vld2q_f32(f + 8);
    uint8x8x3_t out;
    out.val[0] = narrow(encodeLanes(first.val[0]), encodeLanes(second.val[0]));
    out.val[1] = narrow(encodeLanes(first.val[1]), encodeLanes(second.val[1]));
    out.val[2] = vdup_n_u8(0);
    vst3_u8(rgb, out);
}
#endif

}  // namespace

void encode(const Vec2f* flow, size_t count, uint8_t* rgb) {
    size_t k = 0;
#if defined(WATERCOLOR_FLOW_SSE2) || defined(WATERCOLOR_FLOW_NEON)
    static_assert(sizeof(Vec2f) == 2 * sizeof(float), "vectors are packed float pairs");
#if defined(WATERCOLOR_FLOW_BLOCK_WRITES_PAST_END)
    for (; k + kBlock < count; k += kBlock) encodeBlock(flow + k, rgb + 3 * k);
#else
    for (; k + kBlock <= count; k += kBlock) encodeBlock(flow + k, rgb + 3 * k);
#endif
#endif
    for (; k < count; ++k) {
        rgb[3 * k] = encodeComponent(flow[k].x);
        rgb[3 * k + 1] = encodeComponent(flow[k].y);
        rgb[3 * k + 2] = 0;
    }
}

void fillNeutral(uint8_t* rgb, size_t count) {
    for (size_t k = 0; k < count; ++k, rgb += 3) {
        rgb[0] = kNeutralByte;
        rgb[1] = kNeutralByte;
        rgb[2] = 0;
    }
}

const char* encodingPath() {
#if defined(WATERCOLOR_FLOW_SSSE3)
    return "ssse3";
#elif defined(WATERCOLOR_FLOW_SSE2)
    return "sse2";
#elif defined(WATERCOLOR_FLOW_NEON)
    return "neon";
#else
    return "portable";
#endif
}

namespace {

template <typename T>
void zeroOutsideRect(T* values, int resX, int resY, int x0, int y0, int x1, int y1) {
    const size_t stride = static_cast<size_t>(resX);
    if (x0 >= x1 || y0 >= y1) {
        std::fill(values, values + stride * static_cast<size_t>(resY), T());
        return;
    }
    std::fill(values, values + stride * static_cast<size_t>(y0), T());
    for (int j = y0; j < y1; ++j) {
        T* row = values + stride * static_cast<size_t>(j);
        std::fill(row, row + x0, T());
        std::fill(row + x1, row + resX, T());
    }
    std::fill(values + stride * static_cast<size_t>(y1),
              values + stride * static_cast<size_t>(resY), T());
}

}  // namespace

void zeroOutside(float* values, int resX, int resY, int x0, int y0, int x1, int y1) {
    zeroOutsideRect(values, resX, resY, x0, y0, x1, y1);
}

void zeroOutside(Vec2f* values, int resX, int resY, int x0, int y0, int x1, int y1) {
    zeroOutsideRect(values, resX, resY, x0, y0, x1, y1);
}

namespace {

// Grid row j of the brightness, its two margin columns included; rows above
// the picture are all zero.
void brightnessGridRow(const uint8_t* pixels, int width, int height, int bytesPerPixel, int resX,
                       int j, float* row) {
    if (j >= height) {
        std::fill(row, row + resX, 0.0f);
        return;
    }
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    brightnessPictureRow(pixels + static_cast<size_t>(height - 1 - j) * stride, width,
                         bytesPerPixel, row);
    std::fill(row + width, row + resX, 0.0f);
}

// Grid row j of the flow, the samples outside the interior zero; rows
// j - 1 and j + 1 of the brightness must be there already.
void flowGridRow(const float* brightness, int resX, int width, int height, float scaleX,
                 float scaleY, int j, Vec2f* out) {
    if (j < 1 || j + 2 > height || width < 3) {
        std::fill(out, out + resX, Vec2f());
        return;
    }
    const size_t stride = static_cast<size_t>(resX);
    out[0] = Vec2f();
    flowInteriorRow(brightness + static_cast<size_t>(j) * stride, stride, width, scaleX, scaleY,
                    out);
    std::fill(out + width - 1, out + resX, Vec2f());
}

}  // namespace

void buildInto(const uint8_t* pixels, int width, int height, int bytesPerPixel, int surfaceWidth,
               int surfaceHeight, float* brightness, Vec2f* flow, uint8_t* rgb) {
    const int resX = gridResolution(width);
    const int resY = gridResolution(height);
    const size_t stride = static_cast<size_t>(resX);
    const float scaleX = scaleOfX(surfaceWidth, surfaceHeight);
    const float scaleY = scaleOfY(surfaceWidth, surfaceHeight);
    // Row by row, each flow row as soon as the brightness row above it is
    // there and its bytes straight after: the rows just written are read
    // back from the cache instead of from the megabytes of a whole array.
    brightnessGridRow(pixels, width, height, bytesPerPixel, resX, 0, brightness);
    const size_t pictureStride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int j = 0; j < resY; ++j) {
        // The picture's rows are read last first, each a short stream of its
        // own among three streams of stores, which the hardware prefetchers
        // do not follow well: the row two ahead of the one read next is
        // asked for in advance, a line (64 bytes on the targets) at a time.
        if (j + 3 < height) {
            const uint8_t* ahead =
                pixels + static_cast<size_t>(height - 1 - (j + 3)) * pictureStride;
            for (size_t b = 0; b < pictureStride; b += 64) __builtin_prefetch(ahead + b);
        }
        if (j + 1 < resY) {
            brightnessGridRow(pixels, width, height, bytesPerPixel, resX, j + 1,
                              brightness + stride * static_cast<size_t>(j + 1));
        }
        Vec2f* out = flow + stride * static_cast<size_t>(j);
        flowGridRow(brightness, resX, width, height, scaleX, scaleY, j, out);
        encode(out, stride, rgb + 3 * stride * static_cast<size_t>(j));
    }
}

bool build(const uint8_t* pixels, int width, int height, int bytesPerPixel, int surfaceWidth,
           int surfaceHeight, FlowGrid& grid) {
    grid = FlowGrid();
    if (pixels == nullptr || bytesPerPixel < 3 || !pictureSizeUsable(width, height)) return false;
    grid.resX = gridResolution(width);
    grid.resY = gridResolution(height);
    const size_t count = static_cast<size_t>(grid.resX) * static_cast<size_t>(grid.resY);
    // The sweep writes every sample and every byte: nothing needs zeros first.
    grid.brightness.resize(count);
    grid.flow.resize(count);
    grid.rgb.resize(3 * count);
    buildInto(pixels, width, height, bytesPerPixel, surfaceWidth, surfaceHeight,
              grid.brightness.data(), grid.flow.data(), grid.rgb.data());
    return true;
}

}  // namespace FlowField
