#pragma once

#include <cstdint>

// Turning one rand() value into a drop's mask or size factor. r is a value
// rand() returned, 0 to 2147483647.

// 0 or 1 for 1/2.99 of the range each, 2 for the rest; never 3.
inline uint32_t maskIndexFromRandom(int r) {
    return static_cast<uint32_t>(static_cast<double>(r) * 2.99 / 2147483648.0);
}

// Stroke drop size factor, 0.55 up to 0.8 (r as float rounds up to 2^31 at
// the very top, which reaches 0.8 itself).
inline float strokeSizeFactor(int r) { return 0.55f + static_cast<float>(r) * 0x1p-33f; }

// Hover drop size factor, 0.15 up to 0.3.
inline float hoverSizeFactor(int r) { return 0.15f + static_cast<float>(r) * 0.15f * 0x1p-31f; }
