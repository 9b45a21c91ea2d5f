// Photograph-like pictures made in the tests: regions flat and busy, hard
// and soft edges, the kinds of structure a painter reads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/Image.h"

namespace hosttest {

// The same every run: a hash of the position stands in for grain.
inline float grain(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// A sky fading to the horizon with a sun, a dark line of hills, a lake of
// fine ripples and a grassy bank with a post standing in it.
inline host::Image landscape(int width, int height) {
    host::Image image(width, height);
    const float horizon = 0.45f * height, shore = 0.72f * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) / width, fy = float(y) / height;
            const float hills = horizon - height * (0.06f + 0.05f * std::sin(fx * 9.0f) +
                                                    0.03f * std::sin(fx * 23.0f));
            float r, g, b;
            if (y < hills) {
                const float t = fy / 0.45f;
                r = 70 + 120 * t;
                g = 120 + 90 * t;
                b = 200 + 30 * t;
                const float dx = fx - 0.72f, dy = fy - 0.15f;
                if (dx * dx * width * width + dy * dy * height * height <
                    0.0036f * float(width) * width) {
                    r = 250, g = 220, b = 120;
                }
            } else if (y < horizon) {
                r = 40, g = 70, b = 45;
            } else if (y < shore) {
                const float ripple = std::sin(fy * 260.0f + 3.0f * std::sin(fx * 40.0f));
                r = 50 + 25 * ripple;
                g = 90 + 30 * ripple;
                b = 150 + 40 * ripple;
            } else {
                const float blade = grain(x, y, 7) * 60.0f;
                r = 80 + blade;
                g = 140 + blade;
                b = 40 + blade * 0.3f;
            }
            if (std::fabs(fx - 0.3f) < 0.012f && y > 0.62f * height) r = 90, g = 60, b = 30;
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t(std::clamp(r, 0.0f, 255.0f));
            p[1] = uint8_t(std::clamp(g, 0.0f, 255.0f));
            p[2] = uint8_t(std::clamp(b, 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    return image;
}

// Two flat colours meeting along a straight line through the centre at
// angle degrees from the x axis (y downwards).
inline host::Image twoColours(int width, int height, double angle) {
    host::Image image(width, height);
    const double nx = -std::sin(angle * M_PI / 180.0), ny = std::cos(angle * M_PI / 180.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool side = (x - width / 2.0) * nx + (y - height / 2.0) * ny > 0.0;
            uint8_t* p = image.at(x, y);
            p[0] = side ? 200 : 40;
            p[1] = side ? 170 : 60;
            p[2] = side ? 60 : 140;
            p[3] = 255;
        }
    }
    return image;
}

// Flat on the left half, fine stripes on the right.
inline host::Image flatAndBusy(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            const bool busy = x >= width / 2;
            const bool stripe = busy && ((x / 3 + y / 5) % 2 == 0);
            p[0] = stripe ? 230 : 90;
            p[1] = stripe ? 220 : 120;
            p[2] = stripe ? 200 : 160;
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace hosttest
