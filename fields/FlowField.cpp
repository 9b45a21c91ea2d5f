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

// The flow vector at column i of an interior row, from the brightness row
// and the rows above and below it.
inline Vec2f flowAt(const float* row, const float* above, const float* below, int i, float scaleX,
                    float scaleY) {
    Vec2f v;
    v.x = above[i] - below[i];
    v.y = row[i - 1] - row[i + 1];
    // A factor of exactly 1.0f leaves the component unchanged.
    v.x *= scaleX;
    v.y *= scaleY;
    return v;
}

// Columns 1 to width - 2 of an interior flow row from the brightness row
// (stride samples from the rows above and below).
void flowInteriorRow(const float* row, size_t stride, int width, float scaleX, float scaleY,
                     Vec2f* out) {
    const float* above = row + stride;
    const float* below = row - stride;
    for (int i = 1; i + 2 <= width; ++i) out[i] = flowAt(row, above, below, i, scaleX, scaleY);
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

// encodeLanes for components the build computes: differences of two
// brightness values, each in 0..1, times a factor of at most 1, so never NaN
// and never beyond -1..1. The product then lies in -127.5..382.5 and
// truncates to an integer in -127..382 exactly; the saturating packs that
// narrow the lanes clamp that to 0..255 as encodeComponent does, which makes
// the clamps and the NaN lanes of encodeLanes needless there.
inline __m128i encodeBoundedLanes(__m128 v) {
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_set1_ps(255.0f)));
}

// Eight integer lanes as 16-bit lanes, by a saturating pack. From
// encodeLanes a NaN lane is INT_MIN, which the pack saturates to -32768, the
// only negative value: its sign marks it, and it becomes the neutral byte
// (-32768 ^ 0x807f = 127). Lanes of 0..255 pass unchanged.
template <bool kMayHoldNaN>
inline __m128i narrowLanes(__m128i a, __m128i b) {
    const __m128i words = _mm_packs_epi32(a, b);
    if (!kMayHoldNaN) return words;
    const __m128i isNaN = _mm_srai_epi16(words, 15);
    return _mm_xor_si128(words, _mm_and_si128(isNaN, _mm_set1_epi16(0x807f)));
}

#if defined(WATERCOLOR_FLOW_SSSE3)
// The 24 bytes of eight vectors from their integer lanes, a to d holding the
// vectors two by two (x, y, x, y).
template <bool kMayHoldNaN>
inline void storeBlock(__m128i a, __m128i b, __m128i c, __m128i d, uint8_t* rgb) {
    // Every lane is in -32768..382 after narrowLanes, NaN ones 127, so the
    // unsigned saturating pack gives each its byte: r0 g0 r1 g1 ...
    const __m128i pairs =
        _mm_packus_epi16(narrowLanes<kMayHoldNaN>(a, b), narrowLanes<kMayHoldNaN>(c, d));
    // Byte k of the output takes pair byte index[k]; -1 writes the zero blue.
    const __m128i low = _mm_shuffle_epi8(
        pairs, _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10));
    const __m128i high = _mm_shuffle_epi8(
        pairs, _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 16), high);
}
#else
// The integer lanes r g r g of four vectors, spread into the order in which
// their bytes go out, a zero lane for each blue: r g 0 r | g 0 r g | 0 r g 0.
// Packing such lanes then narrows them straight into the texture's bytes,
// where without byte shuffles packed pairs would cost more to spread.
inline void spreadFourVectors(__m128i first, __m128i second, __m128i spread[3]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 oddOfFirst = _mm_castsi128_ps(_mm_unpackhi_epi32(zero, first));  // 0 r 0 g
    spread[0] = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(first), oddOfFirst, _MM_SHUFFLE(1, 0, 1, 0)));
    spread[1] = _mm_castps_si128(
        _mm_shuffle_ps(oddOfFirst, _mm_castsi128_ps(second), _MM_SHUFFLE(1, 0, 2, 3)));
    spread[2] = _mm_shuffle_epi32(_mm_unpackhi_epi32(zero, second), _MM_SHUFFLE(2, 3, 1, 0));
}

// The 24 bytes of eight vectors from their integer lanes, a to d holding the
// vectors two by two (x, y, x, y). The zero lanes stay zero through the NaN
// fix-up of narrowLanes.
template <bool kMayHoldNaN>
inline void storeBlock(__m128i a, __m128i b, __m128i c, __m128i d, uint8_t* rgb) {
    __m128i lanes[6];
    spreadFourVectors(a, b, lanes);
    spreadFourVectors(c, d, lanes + 3);
    const __m128i last = narrowLanes<kMayHoldNaN>(lanes[4], lanes[5]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb),
                     _mm_packus_epi16(narrowLanes<kMayHoldNaN>(lanes[0], lanes[1]),
                                      narrowLanes<kMayHoldNaN>(lanes[2], lanes[3])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 16), _mm_packus_epi16(last, last));
}
#endif

void encodeBlock(const Vec2f* flow, uint8_t* rgb) {
    const float* f = &flow[0].x;
    storeBlock<true>(encodeLanes(_mm_loadu_ps(f)), encodeLanes(_mm_loadu_ps(f + 4)),
                     encodeLanes(_mm_loadu_ps(f + 8)), encodeLanes(_mm_loadu_ps(f + 12)), rgb);
}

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

// encodeLanes for components the build computes, never NaN and never beyond
// -1..1 (see the x86 path): the truncation gives -127..382 exactly, and the
// saturating narrowing clamps that to 0..255 as encodeComponent does.
inline int32x4_t encodeBoundedLanes(float32x4_t v) {
    return vcvtq_s32_f32(vmulq_n_f32(vaddq_f32(v, vdupq_n_f32(0.5f)), 255.0f));
}

inline uint8x8_t narrowBounded(int32x4_t low, int32x4_t high) {
    return vqmovun_s16(vcombine_s16(vqmovn_s32(low), vqmovn_s32(high)));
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
    for (; k + kBlock <= count; k += kBlock) encodeBlock(flow + k, rgb + 3 * k);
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

// One interior vector and its bytes, as computeFlow and encode give them.
inline void flowAndBytesAt(const float* row, const float* above, const float* below, int i,
                           float scaleX, float scaleY, Vec2f* out, uint8_t* rgb) {
    const Vec2f v = flowAt(row, above, below, i, scaleX, scaleY);
    out[i] = v;
    rgb[3 * i] = encodeComponent(v.x);
    rgb[3 * i + 1] = encodeComponent(v.y);
    rgb[3 * i + 2] = 0;
}

#if defined(WATERCOLOR_FLOW_SSE2)
// Vectors i to i + 7: the same differences and products per lane as
// flowAndBytesAt, then the lanes interleaved as the vectors are stored.
inline void flowAndBytesBlock(const float* row, const float* above, const float* below, int i,
                              float scaleX, float scaleY, Vec2f* out, uint8_t* rgb) {
    const __m128 sx = _mm_set1_ps(scaleX);
    const __m128 sy = _mm_set1_ps(scaleY);
    __m128 pairs[4];
    for (int h = 0; h < 2; ++h) {
        const int k = i + 4 * h;
        const __m128 vx =
            _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(above + k), _mm_loadu_ps(below + k)), sx);
        const __m128 vy =
            _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(row + k - 1), _mm_loadu_ps(row + k + 1)), sy);
        pairs[2 * h] = _mm_unpacklo_ps(vx, vy);
        pairs[2 * h + 1] = _mm_unpackhi_ps(vx, vy);
    }
    for (int q = 0; q < 4; ++q) _mm_storeu_ps(&out[i + 2 * q].x, pairs[q]);
    storeBlock<false>(encodeBoundedLanes(pairs[0]), encodeBoundedLanes(pairs[1]),
                      encodeBoundedLanes(pairs[2]), encodeBoundedLanes(pairs[3]), rgb + 3 * i);
}
#elif defined(WATERCOLOR_FLOW_NEON)
// Vectors i to i + 7: the same differences and products per lane as
// flowAndBytesAt, interleaved on the store.
inline void flowAndBytesBlock(const float* row, const float* above, const float* below, int i,
                              float scaleX, float scaleY, Vec2f* out, uint8_t* rgb) {
    float32x4x2_t vectors[2];
    for (int h = 0; h < 2; ++h) {
        const int k = i + 4 * h;
        vectors[h].val[0] =
            vmulq_n_f32(vsubq_f32(vld1q_f32(above + k), vld1q_f32(below + k)), scaleX);
        vectors[h].val[1] =
            vmulq_n_f32(vsubq_f32(vld1q_f32(row + k - 1), vld1q_f32(row + k + 1)), scaleY);
        vst2q_f32(&out[k].x, vectors[h]);
    }
    uint8x8x3_t bytes;
    bytes.val[0] =
        narrowBounded(encodeBoundedLanes(vectors[0].val[0]), encodeBoundedLanes(vectors[1].val[0]));
    bytes.val[1] =
        narrowBounded(encodeBoundedLanes(vectors[0].val[1]), encodeBoundedLanes(vectors[1].val[1]));
    bytes.val[2] = vdup_n_u8(0);
    vst3_u8(rgb + 3 * i, bytes);
}
#endif

// Columns 1 to width - 2 of an interior row: flow vectors and their bytes
// in one go, the vectors still in registers when they are encoded.
void flowAndBytesInteriorRow(const float* row, size_t stride, int width, float scaleX, float scaleY,
                             Vec2f* out, uint8_t* rgb) {
    const float* above = row + stride;
    const float* below = row - stride;
    const int end = width - 1;
    int i = 1;
#if defined(WATERCOLOR_FLOW_SSE2) || defined(WATERCOLOR_FLOW_NEON)
    for (; i + static_cast<int>(kBlock) <= end; i += static_cast<int>(kBlock)) {
        flowAndBytesBlock(row, above, below, i, scaleX, scaleY, out, rgb);
    }
#endif
    for (; i < end; ++i) flowAndBytesAt(row, above, below, i, scaleX, scaleY, out, rgb);
}

// Grid row j of the flow and its bytes, the samples outside the interior
// zero; rows j - 1 and j + 1 of the brightness must be there already.
void flowAndBytesGridRow(const float* brightness, int resX, int width, int height, float scaleX,
                         float scaleY, int j, Vec2f* out, uint8_t* rgb) {
    const size_t stride = static_cast<size_t>(resX);
    if (j < 1 || j + 2 > height || width < 3) {
        std::fill(out, out + resX, Vec2f());
        fillNeutral(rgb, stride);
        return;
    }
    out[0] = Vec2f();
    fillNeutral(rgb, 1);
    flowAndBytesInteriorRow(brightness + static_cast<size_t>(j) * stride, stride, width, scaleX,
                            scaleY, out, rgb);
    std::fill(out + width - 1, out + resX, Vec2f());
    fillNeutral(rgb + 3 * static_cast<size_t>(width - 1), stride - static_cast<size_t>(width - 1));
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
        flowAndBytesGridRow(brightness, resX, width, height, scaleX, scaleY, j,
                            flow + stride * static_cast<size_t>(j),
                            rgb + 3 * stride * static_cast<size_t>(j));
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
