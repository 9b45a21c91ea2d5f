#include "kivcommon/render/mix/PaperTexture.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>

namespace Lumora {
namespace render {
namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Adds weight times white noise blurred by a Gaussian of sigma texels,
// tiling over kPaperSize texels and scaled to a deviation of one, to
// height. A lattice of values eased between its points, the noise this
// once was, lines its bumps up in rows and columns: at a few texels a cell
// the grain showed as squares. Blurred noise has no direction. scratch is
// scratch space.
void addBlurredNoise(std::vector<float>& height, std::vector<float>& scratch, float sigma,
                     uint32_t seed, float weight) {
    const std::size_t count = static_cast<std::size_t>(kPaperSize) * kPaperSize;
    const int radius = static_cast<int>(std::ceil(3.0f * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float total = 0.0f;
    for (int k = -radius; k <= radius; ++k) {
        const float t = static_cast<float>(k) / sigma;
        kernel[static_cast<std::size_t>(k + radius)] = std::exp(-0.5f * t * t);
        total += kernel[static_cast<std::size_t>(k + radius)];
    }
    for (float& k : kernel) k /= total;
    std::vector<float> noise(count);
    for (int y = 0; y < kPaperSize; ++y) {
        for (int x = 0; x < kPaperSize; ++x) {
            const uint32_t h = hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
            noise[static_cast<std::size_t>(y) * kPaperSize + x] =
                static_cast<float>(h & 0xffffu) / 65535.0f - 0.5f;
        }
    }
    // Across, then down, each wrapping round so that the paper tiles.
    const auto wrap = [](int i) { return (i + kPaperSize) % kPaperSize; };
    scratch.assign(count, 0.0f);
    for (int y = 0; y < kPaperSize; ++y) {
        const float* row = &noise[static_cast<std::size_t>(y) * kPaperSize];
        float* out = &scratch[static_cast<std::size_t>(y) * kPaperSize];
        for (int x = 0; x < kPaperSize; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<std::size_t>(k + radius)] * row[wrap(x + k)];
            out[x] = sum;
        }
    }
    double squares = 0.0;
    for (int y = 0; y < kPaperSize; ++y) {
        for (int x = 0; x < kPaperSize; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) {
                sum += kernel[static_cast<std::size_t>(k + radius)] *
                       scratch[static_cast<std::size_t>(wrap(y + k)) * kPaperSize + x];
            }
            noise[static_cast<std::size_t>(y) * kPaperSize + x] = sum;
            squares += static_cast<double>(sum) * sum;
        }
    }
    const float scale =
        squares > 0.0 ? weight / static_cast<float>(std::sqrt(squares / static_cast<double>(count)))
                      : 0.0f;
    for (std::size_t i = 0; i < count; ++i) height[i] += scale * noise[i];
}

// Adds weight times value noise of cells of cell texels, tiling over
// kPaperSize texels, to height. lattice is scratch space.
void addTiledNoise(std::vector<float>& height, std::vector<float>& lattice, int cell, uint32_t seed,
                   float weight) {
    const int period = kPaperSize / cell;
    lattice.resize(static_cast<std::size_t>(period) * period);
    for (int y = 0; y < period; ++y) {
        for (int x = 0; x < period; ++x) {
            const uint32_t h = hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
            lattice[static_cast<std::size_t>(y) * period + x] =
                static_cast<float>(h & 0xffffu) / 65535.0f;
        }
    }
    // Per column: the lattice cells on either side and the eased weight.
    int left[kPaperSize];
    int right[kPaperSize];
    float across[kPaperSize];
    const float inverseCell = 1.0f / static_cast<float>(cell);
    for (int x = 0; x < kPaperSize; ++x) {
        const int ix = x / cell;
        float tx = static_cast<float>(x - ix * cell) * inverseCell;
        left[x] = ix;
        right[x] = (ix + 1) % period;
        across[x] = tx * tx * (3.0f - 2.0f * tx);
    }
    for (int y = 0; y < kPaperSize; ++y) {
        const int iy = y / cell;
        float ty = static_cast<float>(y - iy * cell) * inverseCell;
        ty = ty * ty * (3.0f - 2.0f * ty);
        const float* row0 = &lattice[static_cast<std::size_t>(iy) * period];
        const float* row1 = &lattice[static_cast<std::size_t>((iy + 1) % period) * period];
        float* out = &height[static_cast<std::size_t>(y) * kPaperSize];
        for (int x = 0; x < kPaperSize; ++x) {
            const float tx = across[x];
            const float top = row0[left[x]] + (row0[right[x]] - row0[left[x]]) * tx;
            const float bottom = row1[left[x]] + (row1[right[x]] - row1[left[x]]) * tx;
            out[x] += weight * (top + (bottom - top) * ty);
        }
    }
}

uint8_t clampedByte(float h) {
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    return static_cast<uint8_t>(h * 255.0f);
}

uint8_t heightByte(float h) { return clampedByte((h - 0.5f) * 2.2f + 0.5f); }

}  // namespace

std::vector<uint8_t> paperTexels() {
    const std::size_t count = static_cast<std::size_t>(kPaperSize) * kPaperSize;
    std::vector<float> grain(count, 0.5f);
    std::vector<float> broad(count, 0.0f);
    std::vector<float> scratch;
    // The tooth: specks of about a texel (a layer texel, about 1.4 screen
    // pixels at 100 %) over bumps of two and gentler ones of six, as
    // deviations of the height. Most of the finest is softened by the
    // layer's magnification; the middle one carries what shows.
    const float sigmas[] = {0.6f, 1.3f, 3.0f};
    const float deviations[] = {0.12f, 0.16f, 0.12f};
    const int cells[] = {8, 4, 2};
    const float weights[] = {0.3f, 0.45f, 0.25f};
    for (int k = 0; k < 3; ++k) {
        addBlurredNoise(grain, scratch, sigmas[k], 1u + static_cast<uint32_t>(k), deviations[k]);
        addTiledNoise(broad, scratch, cells[k] * 8, 4u + static_cast<uint32_t>(k), weights[k]);
    }
    std::vector<uint8_t> texels(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        texels[i * 4] = clampedByte(grain[i]);
        texels[i * 4 + 1] = heightByte(broad[i]);
    }
    return texels;
}

bool ensurePaper(OwnedTexture& paper) {
    if (paper.name != 0) return true;
    if (!paper.bindOrCreate()) return false;
    const std::vector<uint8_t> texels = paperTexels();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPaperSize, kPaperSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    paper.width = kPaperSize;
    paper.height = kPaperSize;
    return true;
}

}  // namespace render
}  // namespace Lumora
