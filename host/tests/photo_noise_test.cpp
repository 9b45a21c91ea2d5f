// The noise picture made from a photograph: its contours are the
// photograph's shapes, without its grain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/PhotoNoise.h"
#include "host/tests/TestLandscape.h"

namespace {

// The level the scene reads from a texel: the sum of its three channels.
int level(const host::Image& noise, int x, int y) {
    const uint8_t* p = noise.at(x, y);
    return p[0] + p[1] + p[2];
}

TEST(PhotoNoise, ContoursRunAlongThePhotographsEdges) {
    for (double angle : {0.0, 30.0, 90.0, 135.0}) {
        SCOPED_TRACE("edge at " + std::to_string(angle) + " degrees");
        const host::Image noise = host::noiseFromPhotograph(hosttest::twoColours(400, 400, angle));
        ASSERT_EQ(noise.width, 256);
        ASSERT_EQ(noise.height, 256);
        // Across the edge the level changes, along it not: the flow, which
        // runs along the contours, runs along the edge.
        const int cx = 128, cy = 128;
        const double gx = level(noise, cx + 2, cy) - level(noise, cx - 2, cy);
        const double gy = level(noise, cx, cy + 2) - level(noise, cx, cy - 2);
        const double a = angle * M_PI / 180.0;
        const double along = std::fabs(gx * std::cos(a) + gy * std::sin(a));
        const double across = std::fabs(-gx * std::sin(a) + gy * std::cos(a));
        EXPECT_GT(across, 20.0);
        EXPECT_LT(along, 0.1 * across);
        // Stretched to the full range.
        int low = 765, high = 0;
        for (int y = 0; y < noise.height; ++y) {
            for (int x = 0; x < noise.width; ++x) {
                low = std::min(low, level(noise, x, y));
                high = std::max(high, level(noise, x, y));
            }
        }
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 765);
    }
}

TEST(PhotoNoise, GrainIsSmoothedAwayAndFlatPicturesGiveNoFlow) {
    // Fine stripes on one half, flat on the other: the stripes leave at
    // most a ripple against the step between the halves.
    const host::Image noise = host::noiseFromPhotograph(hosttest::flatAndBusy(600, 300));
    ASSERT_EQ(noise.width, 256);
    ASSERT_EQ(noise.height, 128);
    int rippleLow = 765, rippleHigh = 0;
    for (int y = 20; y < 108; ++y) {
        for (int x = 170; x < 240; ++x) {
            rippleLow = std::min(rippleLow, level(noise, x, y));
            rippleHigh = std::max(rippleHigh, level(noise, x, y));
        }
    }
    EXPECT_LT(rippleHigh - rippleLow, 765 / 20);

    host::Image flat(120, 80);
    for (size_t i = 0; i < flat.rgba.size(); ++i) flat.rgba[i] = i % 4 == 3 ? 255 : 77;
    const host::Image still = host::noiseFromPhotograph(flat);
    for (int y = 0; y < still.height; ++y) {
        for (int x = 0; x < still.width; ++x)
            ASSERT_EQ(level(still, x, y), level(still, 0, 0)) << x << "," << y;
    }
}

}  // namespace
