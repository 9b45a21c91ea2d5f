/*
 * Computes the test pictures from arithmetic alone, with no files and no random source, so equal
 * arguments give equal pixels. Each maker starts from a zeroed picture, works out a brightness as
 * a float per pixel or column, and stores it through toByte and put. The noise adds up octaves of
 * a hashed lattice.
 */
#include "support/BenchPictures.h"

#include <cmath>

namespace bench {
namespace {

// Clamps first, then truncates: 0.5 becomes 127, not 128.
uint8_t toByte(float v) {
    if (v <= 0.0f) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f);
}

// Hash of a lattice point to 0..1.
float lattice(int x, int y, int octave) {
    // Unsigned arithmetic, so the large products wrap in a defined way, for negative coordinates
    // too.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(octave) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease; 0.25 maps to
// about 0.156.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float valueNoise(float x, float y, int octave) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0));
    const float fy = smooth(y - static_cast<float>(y0));
    const float a = lattice(x0, y0, octave), b = lattice(x0 + 1, y0, octave);
    const float c = lattice(x0, y0 + 1, octave), d = lattice(x0 + 1, y0 + 1, octave);
    // Blends along x on the upper and lower edge of the cell, then between the two results along
    // y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// No bounds check: x and y must lie inside the picture.
void put(Picture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
}

Picture blank(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return p;
}

}  // namespace

Picture makeBackground(int width, int height) {
    Picture p = blank(width, height);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float s = static_cast<float>(x) / static_cast<float>(width);
            // Tiles of 160 by 240 pixels, coloured where column plus row divides by 3, which gives
            // diagonal steps: x 320, y 240 is 2 + 1, so coloured.
            const bool field = ((x / 160) + (y / 240)) % 3 == 0;
            const float r = field ? 0.85f : 0.3f + 0.5f * t;
            const float g = field ? 0.35f : 0.5f + 0.3f * s;
            const float b = field ? 0.2f : 0.9f - 0.6f * t;
            put(p, x, y, toByte(r), toByte(g), toByte(b), 255);
        }
    }
    return p;
}

Picture makeNoise(int size) {
    Picture p = blank(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Starting at 8 / size puts eight lattice cells across the picture at any size; the
            // later octaves have 16, 32 and 64.
            float v = 0.0f, amplitude = 0.5f, frequency = 8.0f / static_cast<float>(size);
            for (int octave = 0; octave < 4; ++octave) {
                v += amplitude * valueNoise(static_cast<float>(x) * frequency,
                                            static_cast<float>(y) * frequency, octave);
                amplitude *= 0.5f;
                frequency *= 2.0f;
            }
            // The four amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the division
            // restores the full range.
            const uint8_t g = toByte(v / 0.9375f);
            put(p, x, y, g, g, g, 255);
        }
    }
    return p;
}

Picture makeTube(int width, int height) {
    Picture p = blank(width, height);
    for (int x = 0; x < width; ++x) {
        // Dividing by width - 1 makes the last column exactly 1; the width must be at least 2.
        const float t = static_cast<float>(x) / static_cast<float>(width - 1);
        // A bell curve peaking at 0.7, where 0.35 + 0.65 gives 255. The centre column gets only
        // the inside part, 89.
        const float rim = std::exp(-std::pow((t - 0.7f) / 0.08f, 2.0f));
        const float inside = t < 0.75f ? 0.35f : 0.0f;
        const uint8_t v = toByte(inside + 0.65f * rim);
        for (int y = 0; y < height; ++y) put(p, x, y, v, v, v, v);
    }
    return p;
}

Picture makeMask(int index, int size) {
    Picture p = blank(size, size);
    const float c = 0.5f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) - c) / c;
            const float dy = (static_cast<float>(y) - c) / c;
            const float angle = std::atan2(dy, dx);
            // Whole-number multiples of the angle make the edge close where atan2 jumps from pi to
            // -pi. It stays between 0.67 and 0.93, short of the picture's border.
            const float edge = 0.8f + 0.08f * std::sin(angle * static_cast<float>(3 + 2 * index)) +
                               0.05f * std::cos(angle * static_cast<float>(7 + index));
            const float r = std::sqrt(dx * dx + dy * dy);
            // The factor 12 makes a soft edge a twelfth of the radius wide, about 11 pixels at
            // size 256.
            const uint8_t v = toByte((edge - r) * 12.0f);
            put(p, x, y, v, v, v, v);
        }
    }
    return p;
}

}  // namespace bench
