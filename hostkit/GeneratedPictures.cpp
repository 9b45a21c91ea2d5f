/*
 * Computes the pictures of a scene from formulas and a seeded hash. The background, the noise and
 * the masks draw on FractalNoise, whose constructor lays out lattices of gradients that each
 * sample then blends. Shapes are laid out in fractions of the picture, so they scale with its
 * size. GeneratedPictures makes the noise, the tube and the masks once, in its constructor, and
 * the background only when a size is asked for; picture() hands them out by name.
 */
#include "hostkit/GeneratedPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace hostkit {
namespace {

constexpr float kPi = 3.14159265f;

// Unsigned products wrap modulo 2^32, which is well defined, so the same input gives the same
// value everywhere. The right shifts carry high bits down into the low ones, and latticeValue()
// keeps only the low 24.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Runs from 0 at 0 through 0.5 at 0.5 to 1 at 1. Its first and second derivatives are zero at both
// ends, so neighbouring lattice cells meet without a visible crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Gradient noise on lattices that repeat every period cells, so the noise
// tiles without a seam, summed over octaves of doubling cell counts. A
// picture samples it at every pixel, so each lattice point's gradient is
// worked out once, when the noise is made, instead of at every corner of
// every sample.
class FractalNoise {
public:
    // persistence below 0.5 keeps the fine octaves from ruling the gradient.
    FractalNoise(int baseCells, int octaves, uint32_t seed, float persistence = 0.5f)
        : mPersistence(persistence) {
        // With 3 base cells and 4 octaves the lattices have 3, 6, 12 and 24 cells a side. Whole
        // cell counts are what lets every octave close on itself at the tile's edge.
        int cells = baseCells;
        for (int o = 0; o < octaves; ++o) {
            Lattice lattice{cells, {}, {}};
            // A seed of its own for each octave keeps the finer lattices from repeating the
            // gradients of the coarser ones.
            const uint32_t octaveSeed = seed + uint32_t(o) * 101u;
            lattice.cosines.resize(static_cast<size_t>(cells) * cells);
            lattice.sines.resize(lattice.cosines.size());
            for (int y = 0; y < cells; ++y) {
                for (int x = 0; x < cells; ++x) {
                    // The hash picks only a direction; cosine and sine make it a gradient of
                    // length 1, so no lattice point is stronger than another.
                    const float angle = latticeValue(x, y, octaveSeed) * 2.0f * kPi;
                    lattice.cosines[static_cast<size_t>(y) * cells + x] = std::cos(angle);
                    lattice.sines[static_cast<size_t>(y) * cells + x] = std::sin(angle);
                }
            }
            mLattices.push_back(std::move(lattice));
            cells *= 2;
        }
    }

    // About 0..1; u and v in 0..1 over one tile.
    float operator()(float u, float v) const {
        float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
        for (const Lattice& lattice : mLattices) {
            sum += amplitude *
                   gradientNoise(lattice, u * float(lattice.period), v * float(lattice.period));
            total += amplitude;
            amplitude *= mPersistence;
        }
        // Dividing by the summed amplitudes keeps the range the same for any number of octaves. At
        // the extremes of about 0.7 the result is 0.5 + 0.525 = 1.025, so it can leave 0..1
        // slightly and users must clamp or stretch it.
        return 0.5f + 0.75f * sum / total;
    }

private:
    struct Lattice {
        int period;
        std::vector<float> cosines;
        std::vector<float> sines;
    };

    static float latticeValue(int x, int y, uint32_t seed) {
        return float(hash(uint32_t(x), uint32_t(y), seed) & 0xffffff) / float(0xffffff);
    }

    // About -0.7..0.7.
    static float gradientNoise(const Lattice& lattice, float x, float y) {
        // floor, not a plain cast, which would round negative positions towards zero: -0.25 lies
        // in cell -1 at fraction 0.75.
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = x - float(x0), fy = y - float(y0);
        const int period = lattice.period;
        // The gradient's dot product with the offset from that corner. The remainder is taken
        // twice because % keeps the sign in C++: for cell -1 of 3, -1 % 3 is -1, plus 3 is 2, the
        // last cell. Cell 3 wraps to 0 in the same way.
        auto corner = [&](int cx, int cy, float dx, float dy) {
            const size_t at = static_cast<size_t>(((cy % period) + period) % period) * period +
                              static_cast<size_t>(((cx % period) + period) % period);
            return lattice.cosines[at] * dx + lattice.sines[at] * dy;
        };
        const float a = corner(x0, y0, fx, fy), b = corner(x0 + 1, y0, fx - 1.0f, fy);
        const float c = corner(x0, y0 + 1, fx, fy - 1.0f),
                    d = corner(x0 + 1, y0 + 1, fx - 1.0f, fy - 1.0f);
        const float u = fade(fx), v = fade(fy);
        const float top = a + (b - a) * u, bottom = c + (d - c) * u;
        return top + (bottom - top) * v;
    }

    std::vector<Lattice> mLattices;
    float mPersistence;
};

// The edges must differ, since their difference is the divisor. Outside them the result is exactly
// 0 or 1.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::min(1.0f, std::max(0.0f, (x - edge0) / (edge1 - edge0)));
    return t * t * (3.0f - 2.0f * t);
}

// The added 0.5 turns the cast's truncation into rounding. Clamping comes first because converting
// a float outside the byte's range is undefined.
uint8_t toByte(float v) { return uint8_t(std::min(255.0f, std::max(0.0f, v * 255.0f + 0.5f))); }

struct Colour {
    float r, g, b;
};

// t is not clamped: outside 0..1 it would run past the two colours.
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Disc {
    float x, y, radius;  // fractions: x of the width, y and radius of the height
    Colour colour;
};

}  // namespace

Picture makeBackground(int width, int height) {
    Picture image(width, height);
    const Colour sky = {0.10f, 0.28f, 0.62f};
    const Colour dusk = {0.86f, 0.32f, 0.46f};
    const Colour earth = {0.98f, 0.74f, 0.26f};
    const Disc discs[] = {
        {0.16f, 0.30f, 0.20f, {0.98f, 0.86f, 0.16f}},  // yellow
        {0.38f, 0.62f, 0.24f, {0.05f, 0.62f, 0.60f}},  // teal
        {0.62f, 0.28f, 0.18f, {0.84f, 0.10f, 0.20f}},  // crimson
        {0.84f, 0.58f, 0.22f, {0.36f, 0.20f, 0.66f}},  // violet
        {0.12f, 0.80f, 0.16f, {0.22f, 0.66f, 0.22f}},  // green
        {0.56f, 0.86f, 0.12f, {0.98f, 0.46f, 0.10f}},  // orange
        {0.90f, 0.16f, 0.12f, {0.20f, 0.76f, 0.92f}},  // cyan
        {0.30f, 0.10f, 0.10f, {0.96f, 0.40f, 0.72f}},  // pink
    };
    // Horizontal distances are multiplied by this so that both axes count in picture heights;
    // without it the discs would be ellipses on any surface that is not square.
    const float aspect = float(width) / float(height);
    // Three pixel rows, as a fraction of the height, so a disc's rim blends over six pixels at any
    // size.
    const float edge = 3.0f / float(height);
    const FractalNoise paperGrain(32, 3, 7u);
    for (int y = 0; y < height; ++y) {
        const float v = (float(y) + 0.5f) / float(height);
        // Both halves give dusk at v = 0.5, so the gradient has no step there.
        const Colour base = v < 0.5f ? mix(sky, dusk, v * 2.0f) : mix(dusk, earth, v * 2.0f - 1.0f);
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width);
            Colour c = base;
            for (const Disc& d : discs) {
                const float dx = (u - d.x) * aspect, dy = v - d.y;
                const float distance = std::sqrt(dx * dx + dy * dy);
                // Beyond the edge the mix below takes none of the disc and
                // leaves the colour exactly as it is.
                if (distance >= d.radius + edge) continue;
                // A lighter core and a crisp edge, as a painted shape has.
                const float inside = 1.0f - smoothstep(d.radius - edge, d.radius + edge, distance);
                // Falls from 1 at the centre to 0.75 at the rim, and the lines below fill the rest
                // with a 0.25 grey: the yellow disc's red goes from 0.98 to 0.98 * 0.75 + 0.0625,
                // about 0.80.
                const float core = 1.0f - 0.25f * smoothstep(0.0f, d.radius, distance);
                const Colour shaded = {d.colour.r * core + 0.25f * (1.0f - core),
                                       d.colour.g * core + 0.25f * (1.0f - core),
                                       d.colour.b * core + 0.25f * (1.0f - core)};
                // At most 92 percent cover, so a little of what lies beneath shows through. Where
                // discs overlap, the later one in the table is on top.
                c = mix(c, shaded, inside * 0.92f);
            }
            // Fine diagonal stripes and a paper grain give the advection
            // detail to smear.
            const float stripes = 0.06f * std::sin((u * aspect + v) * 2.0f * kPi * 14.0f);
            const float grain = 0.08f * (paperGrain(u, v) - 0.5f);
            const float shade = 1.0f + stripes + grain;
            uint8_t* p = image.at(x, y);
            p[0] = toByte(c.r * shade);
            p[1] = toByte(c.g * shade);
            p[2] = toByte(c.b * shade);
            p[3] = 255;
        }
    }
    return image;
}

Picture makeNoise(int size, uint32_t seed) {
    Picture image(size, size);
    // The samples are held back because the lowest and highest are known only after the last one;
    // the bytes are written in a second pass.
    std::vector<float> values(static_cast<size_t>(size) * size);
    float low = 1e9f, high = -1e9f;
    const FractalNoise noise(3, 4, seed, 0.4f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float n = noise((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            values[static_cast<size_t>(y) * size + x] = n;
            low = std::min(low, n);
            high = std::max(high, n);
        }
    }
    // Stretched to the full range so that the flow has its full strength.
    // The brightness read back is the mean of red, green and blue, so
    // spreading a value over the three gives three times the levels of grey.
    const float range = high > low ? high - low : 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Exactly 0 at the lowest sample and 1 at the highest. If all samples were equal,
            // range would be 1 and every v 0, with no division by zero.
            const float v = (values[static_cast<size_t>(y) * size + x] - low) / range;
            // 765 is 3 * 255, the largest sum the three channels can hold.
            const int sum = int(std::lround(v * 765.0f));
            uint8_t* p = image.at(x, y);
            // The three rounded-down thirds always add up to sum again: 100 gives 33, 33 and 34,
            // and 765 gives 255 three times.
            p[0] = uint8_t(sum / 3);
            p[1] = uint8_t((sum + 1) / 3);
            p[2] = uint8_t((sum + 2) / 3);
            p[3] = 255;
        }
    }
    return image;
}

Picture makeTube(int width, int height) {
    Picture image(width, height);
    // The profile depends on x alone, so each column's value is worked out once and repeated down
    // the rows.
    for (int x = 0; x < width; ++x) {
        const float r = (float(x) + 0.5f) / float(width);
        // Pale inside, darkest just inside the rim, gone at the rim.
        const float inside = 0.35f + 0.25f * r * r;
        // A bell centred on r = 0.9. At a distance of 0.045 it has dropped to 1/e of its height,
        // from 0.65 to about 0.24.
        const float rim = 0.65f * std::exp(-std::pow((r - 0.9f) / 0.045f, 2.0f));
        const float cutoff = 1.0f - smoothstep(0.94f, 1.0f, r);
        // High values are the dark ones here. At r = 0.9 the sum is about 1.20, so it is cut to 1
        // before the cutoff applies; cut afterwards, the fade to the rim would begin late.
        const uint8_t value = toByte(std::min(1.0f, inside + rim) * cutoff);
        for (int y = 0; y < height; ++y) {
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    return image;
}

// Works out a coverage from 0 to 1 for each pixel: the main blot, whose radius varies with
// direction, joined with three satellites and then grained. The index sets the phases of the
// outline, the noise seeds and the satellite row.
Picture makeMask(int index, int size, float meanRadius) {
    Picture image(size, size);
    const uint32_t seed = 900u + uint32_t(index) * 37u;
    const float phase1 = 1.3f * float(index + 1), phase2 = 2.1f * float(index + 2);
    const float phase3 = 0.7f * float(index + 3);
    // Small satellite blots beside the main one, as splashes leave.
    struct Satellite {
        float angle, distance, radius;
    };
    const Satellite satellites[3][3] = {
        {{0.6f, 0.70f, 0.10f}, {2.9f, 0.74f, 0.07f}, {4.4f, 0.68f, 0.05f}},
        {{1.4f, 0.72f, 0.08f}, {3.6f, 0.70f, 0.11f}, {5.5f, 0.76f, 0.06f}},
        {{0.2f, 0.74f, 0.06f}, {2.2f, 0.69f, 0.09f}, {4.9f, 0.73f, 0.08f}},
    };
    // Keeps any index inside the table, negative ones too: -1 picks row 2. Index 3 shares row 0
    // with index 0 but has its own outline and grain.
    const int which = ((index % 3) + 3) % 3;
    const FractalNoise edgeNoise(8, 3, seed);
    const FractalNoise granulation(32, 2, seed + 5u);
    // The satellites' centres, the same for every pixel.
    float satelliteX[3], satelliteY[3];
    for (int i = 0; i < 3; ++i) {
        satelliteX[i] = satellites[which][i].distance * std::cos(satellites[which][i].angle);
        satelliteY[i] = satellites[which][i].distance * std::sin(satellites[which][i].angle);
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // -1..1 across the picture.
            const float px = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float py = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float distance = std::sqrt(px * px + py * py);
            const float angle = std::atan2(py, px);
            // The factors of the angle must stay whole numbers: atan2 jumps from pi to -pi on the
            // left side, and only whole waves meet there without a notch in the outline.
            const float wobble = 0.08f * std::sin(3.0f * angle + phase1) +
                                 0.05f * std::sin(5.0f * angle + phase2) +
                                 0.03f * std::sin(9.0f * angle + phase3);
            // px and py in -1..1 map to 0.15..0.85, well inside one tile of the noise.
            const float ragged = 0.10f * (edgeNoise(0.5f + 0.35f * px, 0.5f + 0.35f * py) - 0.5f);
            // The waves add at most 0.16 and the noise about 0.05, so a mean of 0.66 peaks near
            // 0.87 and the blot stays off the picture's border. A larger mean eats into that
            // margin.
            const float radius = meanRadius + wobble + ragged;
            float value = 1.0f - smoothstep(radius - 0.04f, radius + 0.02f, distance);
            for (int i = 0; i < 3; ++i) {
                const Satellite& s = satellites[which][i];
                const float sx = px - satelliteX[i];
                const float sy = py - satelliteY[i];
                const float d = std::sqrt(sx * sx + sy * sy);
                // The larger of the two, not their sum, so a satellite touching the main blot
                // merges with it and the value never passes 1.
                value = std::max(value, 1.0f - smoothstep(s.radius - 0.03f, s.radius + 0.01f, d));
            }
            // Granulation: pigment settles unevenly in the paper.
            value *= 0.82f + 0.18f * granulation(px * 0.5f + 0.5f, py * 0.5f + 0.5f);
            const uint8_t b = toByte(value);
            uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = b;
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace hostkit

namespace hostkit {

// picture() compares against its own literals, not this table, so a name changed here has to be
// changed there as well.
const char* const PictureSource::kNames[6] = {"bg",
                                              "watercolor_noise",
                                              "waterbrush_tube",
                                              "watercolor_mask1",
                                              "watercolor_mask2",
                                              "watercolor_mask3"};

// The index given to makeMask() is the place in mMasks, one less than the number in the texture's
// name.
GeneratedPictures::GeneratedPictures(uint32_t noiseSeed)
    : mNoise(makeNoise(256, noiseSeed)),
      mTube(makeTube()),
      mMasks{makeMask(0), makeMask(1), makeMask(2)} {}

// Fills the mutable cache although it is const, so calls from several threads need a lock around
// them. A call for the same size returns the picture already made.
const Picture& GeneratedPictures::background(int width, int height) const {
    if (mBackground.empty() || mBackground.width != width || mBackground.height != height)
        mBackground = makeBackground(width, height);
    return mBackground;
}

// Only the background follows width and height; the others keep the size they were made with. For
// an unknown name out is left untouched.
bool GeneratedPictures::picture(const std::string& name, int width, int height,
                                Picture& out) const {
    if (name == "bg")
        out = background(width, height);
    else if (name == "watercolor_noise")
        out = mNoise;
    else if (name == "waterbrush_tube")
        out = mTube;
    else if (name == "watercolor_mask1")
        out = mMasks[0];
    else if (name == "watercolor_mask2")
        out = mMasks[1];
    else if (name == "watercolor_mask3")
        out = mMasks[2];
    else
        return false;
    return true;
}

}  // namespace hostkit
