/*
 * Computes pictures pixel by pixel on the CPU, without files or GL calls. Hashed lattice corners
 * feed gradient noise, whose octaves fractal sums; background, noise and mask sample that sum at
 * pixel centres and shape it into colours, greys or outlines, while tube needs only smoothstep
 * ramps. Values stay floats until byte rounds them at the end. In background the layers are
 * painted from back to front, so the order of its steps decides what hides what.
 */
#pragma once

// Pictures for the paint tests and the frame tool: a background with the
// colours and edges of a landscape photograph, a smooth grey noise, a drop
// profile and irregular blot masks. RGBA8, first row at the bottom as GL
// takes them. Each depends on its arguments only.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace paintpictures {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    // Bounds are not checked. With width 128, at(2, 1) is byte (128 + 2) * 4 = 520; the cast makes
    // the index size_t before it is multiplied, so large pictures do not overflow int.
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

namespace detail {

// Unsigned arithmetic wraps by definition, so the mixing is well defined for every input. Changing
// a constant changes each picture built on noise, and the flower positions too.
inline uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without visible
// creases; smooth(0.5) is 0.5.
inline float smooth(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Gradient noise, about -0.7..0.7, repeating every period cells.
inline float gradient(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    auto corner = [&](int cx, int cy, float dx, float dy) {
        // The second modulo brings negative cells into range: with period 4, cell -1 gives -1,
        // then 3, the same corner as cell 3. The period must be positive.
        const uint32_t px = static_cast<uint32_t>(((cx % period) + period) % period);
        const uint32_t py = static_cast<uint32_t>(((cy % period) + period) % period);
        // The low 16 bits of the hash choose a direction around the full circle, and the result is
        // the dot product of that unit vector with the offset from the corner.
        const float angle = static_cast<float>(hash(px, py, seed) & 0xffffu) / 65535.0f * 6.2831853f;
        return std::cos(angle) * dx + std::sin(angle) * dy;
    };
    const float a = corner(x0, y0, fx, fy);
    const float b = corner(x0 + 1, y0, fx - 1.0f, fy);
    const float c = corner(x0, y0 + 1, fx, fy - 1.0f);
    const float d = corner(x0 + 1, y0 + 1, fx - 1.0f, fy - 1.0f);
    const float u = smooth(fx);
    const float v = smooth(fy);
    const float low = a + (b - a) * u;
    const float high = c + (d - c) * u;
    return low + (high - low) * v;
}

// Octaves of gradient noise over u, v in 0..1; about 0..1.
inline float fractal(float u, float v, int cells, int octaves, uint32_t seed,
                     float persistence = 0.5f) {
    // Cells double together with the period, so every octave still repeats when u or v grows by 1.
    // The seed step gives each octave its own pattern.
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradient(u * static_cast<float>(cells), v * static_cast<float>(cells),
                                    cells, seed + static_cast<uint32_t>(o) * 101u);
        total += amplitude;
        amplitude *= persistence;
        cells *= 2;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count, which
    // must be at least 1: four octaves at persistence 0.5 total 1.875. Results can stray slightly
    // outside 0..1.
    return 0.5f + 0.75f * sum / total;
}

// The edges must differ, as their distance is the divisor. Outside them the result stays at 0 or
// 1.
inline float smoothstep(float e0, float e1, float x) {
    const float t = std::min(1.0f, std::max(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3.0f - 2.0f * t);
}

// Adding 0.5 rounds to nearest, so 0.5 becomes 128. The clamp must come before the cast, because
// converting a float that does not fit the type is undefined.
inline uint8_t byte(float v) {
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v * 255.0f + 0.5f)));
}

struct Rgb {
    float r, g, b;
};

// t is not clamped: noise a little outside 0..1 extrapolates past the two colours, and byte clamps
// what comes of it.
inline Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace detail

// Evening sky over mountains, a lake and a meadow with trees and flowers.
inline Picture background(int width, int height) {
    using namespace detail;
    Picture p(width, height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        // v runs from 0 at the bottom to 1 at the top.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            Rgb c = mix({0.98f, 0.62f, 0.36f}, {0.16f, 0.36f, 0.72f}, smoothstep(0.55f, 1.0f, v));
            // Sun and its glow.
            const float sx = (u - 0.68f) * aspect, sy = v - 0.70f;
            // The horizontal distance is scaled by the aspect, so distances are fractions of the
            // height and the sun stays round at any picture shape.
            const float sun = std::sqrt(sx * sx + sy * sy);
            c = mix(c, {1.0f, 0.88f, 0.55f}, 0.6f * std::exp(-sun * 9.0f));
            c = mix(c, {1.0f, 0.97f, 0.82f}, 1.0f - smoothstep(0.045f, 0.052f, sun));
            // Clouds.
            const float cloud = smoothstep(0.55f, 0.75f, fractal(u * 0.6f, v * 1.4f, 4, 4, 11u));
            c = mix(c, {0.96f, 0.80f, 0.78f}, cloud * smoothstep(0.72f, 0.85f, v) * 0.8f);
            // Far and near mountains.
            const float far = 0.60f + 0.07f * fractal(u, 0.3f, 3, 4, 21u);
            // The sky is the second colour here, so haze is strongest at the ridge: 35% sky at the
            // top edge, none from 0.08 below it.
            if (v < far) c = mix({0.42f, 0.40f, 0.62f}, c, 0.35f * smoothstep(far - 0.08f, far, v));
            // The second noise coordinate is fixed, so each column has one ridge height, about
            // 0.52 to 0.61.
            const float nearRidge = 0.52f + 0.09f * fractal(u, 0.7f, 2, 5, 37u);
            if (v < nearRidge) {
                const float rock = fractal(u * 3.0f, v * 3.0f, 4, 3, 41u);
                c = mix({0.20f, 0.30f, 0.34f}, {0.36f, 0.42f, 0.38f}, rock);
                c = mix(c, {0.95f, 0.96f, 1.0f}, smoothstep(nearRidge - 0.035f, nearRidge - 0.01f, v) * 0.85f);
            }
            // Lake with the sky's reflection.
            if (v < 0.42f) {
                // The sine makes about 17 bands over the lake's 0.42 of height; the noise shifts
                // their phase by up to about 3 radians, which bends them.
                const float ripple = 0.05f * std::sin(v * 260.0f + 3.0f * fractal(u, v, 8, 2, 5u));
                c = mix({0.22f, 0.42f, 0.62f}, {0.96f, 0.66f, 0.42f}, 0.45f + ripple);
                c = mix(c, {1.0f, 0.9f, 0.6f}, 0.5f * std::exp(-std::fabs(u - 0.68f) * aspect * 14.0f) *
                                                  smoothstep(0.30f, 0.42f, v));
            }
            // Meadow with trees and flowers.
            const float shore = 0.30f + 0.04f * fractal(u, 0.1f, 3, 3, 53u);
            // The shore lies at about 0.30 to 0.34, below the lake's top at 0.42, so the meadow
            // covers only the lower part of the water.
            if (v < shore) {
                const float grass = fractal(u * 4.0f, v * 8.0f, 4, 3, 61u);
                c = mix({0.22f, 0.46f, 0.12f}, {0.56f, 0.70f, 0.20f}, grass * (0.4f + 1.2f * v));
                // Positions come from the hash of the index alone, so each pixel sees the same 60
                // flowers. The loop does not stop at a hit; where two overlap, the higher index
                // wins.
                for (int i = 0; i < 60; ++i) {
                    const float fx = static_cast<float>(hash(static_cast<uint32_t>(i), 1u, 71u) & 0xffff) / 65535.0f;
                    const float fy = static_cast<float>(hash(static_cast<uint32_t>(i), 2u, 71u) & 0xffff) / 65535.0f * 0.26f;
                    const float dx = (u - fx) * aspect, dy = v - fy;
                    // The radius is the root of 0.00012, about 0.011 of the height, or some 5
                    // pixels at a height of 480.
                    if (dx * dx + dy * dy < 0.00012f) {
                        const Rgb petals[] = {{0.92f, 0.16f, 0.22f}, {0.98f, 0.86f, 0.18f}, {0.66f, 0.32f, 0.84f}};
                        c = petals[i % 3];
                    }
                }
            }
            // Each row holds the centre in u, the ground level in v and the crown size, which also
            // lifts the crown: the first is centred at v = 0.30 + 0.10 = 0.40.
            const float trees[][3] = {{0.10f, 0.30f, 0.10f}, {0.22f, 0.32f, 0.07f}, {0.86f, 0.31f, 0.09f}};
            for (const auto& t : trees) {
                const float dx = (u - t[0]) * aspect;
                // Halving the squared vertical distance makes crowns about 1.4 times as tall as
                // wide.
                const float crown = std::sqrt(dx * dx + (v - t[1] - t[2]) * (v - t[1] - t[2]) * 0.5f);
                if (crown < t[2] * (0.85f + 0.25f * fractal(u * 5.0f, v * 5.0f, 4, 2, 83u)))
                    c = mix({0.06f, 0.24f, 0.10f}, {0.20f, 0.42f, 0.14f}, fractal(u * 9.0f, v * 9.0f, 4, 2, 89u));
                // Painted after its crown, so the trunk shows in front of the leaves.
                if (std::fabs(dx) < 0.008f && v < t[1] + 0.02f && v > t[1] - 0.03f) c = {0.30f, 0.20f, 0.12f};
            }
            uint8_t* px = p.at(x, y);
            px[0] = byte(c.r);
            px[1] = byte(c.g);
            px[2] = byte(c.b);
            px[3] = 255;
        }
    }
    return p;
}

// Smooth grey fractal noise stretched to the full range; seed picks the
// pattern.
inline Picture noise(int size, uint32_t seed) {
    using namespace detail;
    Picture p(size, size);
    // The extremes are known only once every pixel is computed, so the values are kept for a
    // second pass.
    std::vector<float> values(static_cast<size_t>(size) * size);
    float low = 1e9f, high = -1e9f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float n = fractal((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(size), 3, 4,
                                    seed, 0.45f);
            values[static_cast<size_t>(y) * size + x] = n;
            low = std::min(low, n);
            high = std::max(high, n);
        }
    }
    // A constant picture, such as one of size 1, would otherwise divide zero by zero; it comes out
    // black.
    const float range = high > low ? high - low : 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t b = byte((values[static_cast<size_t>(y) * size + x] - low) / range);
            uint8_t* px = p.at(x, y);
            px[0] = px[1] = px[2] = b;
            px[3] = 255;
        }
    }
    return p;
}

// The pigment of a drop from its centre (left) to its rim (right): paler
// inside, most where it gathers near the rim, nothing beyond.
inline Picture tube(int width = 128, int height = 4) {
    using namespace detail;
    Picture p(width, height);
    for (int x = 0; x < width; ++x) {
        const float r = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
        const float inside = 0.55f + 0.45f * smoothstep(0.45f, 0.88f, r);
        // The rising ramp is complete at 0.88, where the fall begins. At r = 0.94 the fall is half
        // done, so the byte is about 128.
        const uint8_t b = byte(inside * (1.0f - smoothstep(0.88f, 1.0f, r)));
        for (int y = 0; y < height; ++y) {
            uint8_t* px = p.at(x, y);
            // Alpha equals the colour, which amounts to white premultiplied by its coverage.
            px[0] = px[1] = px[2] = px[3] = b;
        }
    }
    return p;
}

// An irregular blot, white on transparent black, different per index.
inline Picture mask(int index, int size = 128) {
    using namespace detail;
    Picture p(size, size);
    const uint32_t seed = 300u + static_cast<uint32_t>(index) * 17u;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float angle = std::atan2(py, px);
            const float k = static_cast<float>(index + 1);
            // Whole multiples of the angle make the outline close where atan2 jumps from pi to
            // -pi. The terms add up to a radius of about 0.59 to 0.97, so the blot ends before the
            // picture's edge at 1.
            const float radius = 0.78f + 0.08f * std::sin(3.0f * angle + k) +
                                 0.05f * std::sin(5.0f * angle + 2.0f * k) +
                                 0.12f * (fractal(0.5f + 0.3f * px, 0.5f + 0.3f * py, 6, 3, seed) - 0.5f);
            const float d = std::sqrt(px * px + py * py);
            // The soft edge lies inside the radius and is 0.06 wide, nearly 4 pixels at size 128.
            const uint8_t b = byte(1.0f - smoothstep(radius - 0.06f, radius, d));
            uint8_t* q = p.at(x, y);
            q[0] = q[1] = q[2] = q[3] = b;
        }
    }
    return p;
}

}  // namespace paintpictures
