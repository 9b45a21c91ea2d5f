// The flow field's pure step: brightness, curl, the bytes of the encoding
// and the build of a whole grid, on pictures in memory without a context.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlowPictures.h"
#include "fields/FlowField.h"

TEST(FlowBrightness, MeanOfFirstThreeBytesWithLastDataRowAsRowZero) {
    for (int bpp : {3, 4}) {
        SCOPED_TRACE(bpp);
        Picture p(3, 2, bpp);
        const uint8_t row0[3][4] = {{10, 20, 30, 99}, {255, 255, 255, 0}, {0, 0, 1, 200}};
        const uint8_t row1[3][4] = {{1, 2, 3, 4}, {100, 0, 0, 0}, {7, 7, 7, 7}};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < bpp; ++k) {
                p.pixel(c, 0)[k] = row0[c][k];
                p.pixel(c, 1)[k] = row1[c][k];
            }
        FlowField::FlowGrid grid = buildGrid(p, 100, 100);
        ASSERT_EQ(grid.resX, 5);
        ASSERT_EQ(grid.resY, 4);
        // Field row 0 is data row 1; the fourth byte never counts.
        const int sums[2][3] = {{6, 100, 21}, {60, 765, 1}};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) {
                const float expected =
                    (i < 3 && j < 2) ? static_cast<float>(sums[j][i]) * 0.0013071896f : 0.0f;
                EXPECT_EQ(grid.brightness[j * 5 + i], expected) << "sample " << i << "," << j;
            }
        EXPECT_NEAR(grid.brightness[1 * 5 + 1], 1.0f, 1e-6f);
    }
}

TEST(FlowBrightness, EverySumOfThreeBytesAtEveryPositionOfARow) {
    // Rows long enough for the vector paths, with a tail: every sum from 0
    // to 765 in every column phase, split over the three bytes in several
    // ways, the fourth byte anything; each sample exactly the rounded product.
    constexpr int kWidth = 771;
    for (int bpp : {3, 4}) {
        SCOPED_TRACE(bpp);
        Picture p(kWidth, 3, bpp);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const int sum = (c + 257 * r) % 766;
                uint8_t* px = p.pixel(c, r);
                const int big = std::min(sum, 255), rest = sum - big;
                const int order = (c + r) % 3;  // which byte takes the largest share
                px[order] = static_cast<uint8_t>(big);
                px[(order + 1) % 3] = static_cast<uint8_t>(std::min(rest, 255));
                px[(order + 2) % 3] = static_cast<uint8_t>(rest - std::min(rest, 255));
                if (bpp == 4) px[3] = static_cast<uint8_t>(c * 37 + r);
            }
        const FlowField::FlowGrid grid = buildGrid(p, 100, 100);
        long mismatches = 0;
        for (int j = 0; j < grid.resY; ++j)
            for (int i = 0; i < grid.resX; ++i) {
                float expected = 0.0f;
                if (i < kWidth && j < 3) {
                    const uint8_t* px = p.pixel(i, 2 - j);
                    volatile float product =
                        static_cast<float>(px[0] + px[1] + px[2]) * 0.0013071896f;
                    expected = product;
                }
                const float got = grid.brightness[static_cast<size_t>(j) * grid.resX + i];
                if (std::memcmp(&got, &expected, sizeof got) != 0 && ++mismatches <= 5)
                    ADD_FAILURE() << "sample " << i << "," << j << ": " << got << " for "
                                  << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(FlowCurl, DifferencesAlongColumnsAndRowsScaledOnTheLongSide) {
    // 3 x 3 pictures have one interior sample, (1, 1).
    enum Shape { RowStep, Cross, Steep };
    struct Case {
        const char* name;
        Shape shape;
        int surfaceW, surfaceH;
        float vx, vy;
        uint8_t red, green;
    };
    const Case cases[] = {
        // +0.2 from row 0 to row 2, nothing along the rows.
        {"step portrait", RowStep, kPortraitW, kPortraitH, 0.2f, 0.0f, 178, 127},
        {"step landscape", RowStep, kPortraitH, kPortraitW, 0.1125f, 0.0f, 156, 127},
        {"step square", RowStep, 800, 800, 0.2f, 0.0f, 178, 127},
        // Additionally +0.2 from column 0 to column 2, which gives vy = -0.2.
        {"cross portrait", Cross, kPortraitW, kPortraitH, 0.2f, -0.1125f, 178, 98},
        {"cross landscape", Cross, kPortraitH, kPortraitW, 0.1125f, -0.2f, 156, 76},
        {"cross square", Cross, 800, 800, 0.2f, -0.2f, 178, 76},
        // Black to white: a full unit each way saturates both bytes.
        {"steep square", Steep, 800, 800, 1.0f, -1.0f, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p(3, 3);
        const uint8_t high = c.shape == Steep ? 255 : 51;  // 3 x 51 = 153 = 0.2 x 765
        for (int i = 0; i < 3; ++i) {
            p.setGreyAtFieldRow(i, 0, 0);
            p.setGreyAtFieldRow(i, 1, 0);
            p.setGreyAtFieldRow(i, 2, high);
        }
        if (c.shape != RowStep) {
            p.setGreyAtFieldRow(0, 1, 0);
            p.setGreyAtFieldRow(2, 1, high);
        }
        FlowField::FlowGrid grid = buildGrid(p, c.surfaceW, c.surfaceH);
        ASSERT_EQ(grid.resX, 5);
        const Vec2f v = grid.flow[1 * 5 + 1];
        EXPECT_NEAR(v.x, c.vx, 1e-6f);
        EXPECT_NEAR(v.y, c.vy, 1e-6f);
        EXPECT_EQ(grid.rgb[(1 * 5 + 1) * 3 + 0], c.red);
        EXPECT_EQ(grid.rgb[(1 * 5 + 1) * 3 + 1], c.green);
        EXPECT_EQ(grid.rgb[(1 * 5 + 1) * 3 + 2], 0);
    }
}

TEST(FlowCurl, UniformPictureGivesNeutralTexture) {
    Picture p(7, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) p.setGrey(c, r, 200);
    FlowField::FlowGrid grid = buildGrid(p, kPortraitW, kPortraitH);
    ASSERT_EQ(grid.rgb.size(), 3u * 9 * 7);
    for (const Vec2f& v : grid.flow) EXPECT_TRUE(isZero(v));
    for (size_t k = 0; k < grid.rgb.size(); k += 3) {
        EXPECT_EQ(grid.rgb[k], 127);
        EXPECT_EQ(grid.rgb[k + 1], 127);
        EXPECT_EQ(grid.rgb[k + 2], 0);
    }
}

TEST(FlowCurl, OnlyInteriorOfThePictureFlows) {
    FlowField::FlowGrid grid = buildGrid(noisy(4, 4), 800, 800);
    ASSERT_EQ(grid.resX, 6);
    ASSERT_EQ(grid.resY, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const bool interior = i >= 1 && i <= 2 && j >= 1 && j <= 2;
            const Vec2f v = grid.flow[j * 6 + i];
            EXPECT_EQ(!isZero(v), interior) << "sample " << i << "," << j;
            if (!interior) {
                EXPECT_EQ(grid.rgb[(j * 6 + i) * 3], 127);
                EXPECT_EQ(grid.rgb[(j * 6 + i) * 3 + 1], 127);
            }
        }
}

TEST(FlowCurl, PicturesTwoPixelsThinOrLessHaveNoFlow) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {2, 6}, {6, 2}, {1, 5}, {5, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        FlowField::FlowGrid grid = buildGrid(noisy(s[0], s[1]), kPortraitW, kPortraitH);
        EXPECT_EQ(grid.resX, s[0] + 2);
        EXPECT_EQ(grid.resY, s[1] + 2);
        float brightnessSum = 0.0f;
        for (float b : grid.brightness) brightnessSum += b;
        EXPECT_GT(brightnessSum, 0.0f);  // the picture was read
        for (const Vec2f& v : grid.flow) EXPECT_TRUE(isZero(v));
    }
}

TEST(FlowEncoding, TruncatesAndSaturatesEachComponent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float v;
        int byte;
    } cases[] = {
        {0.0f, 127},  {0.2f, 178}, {-0.2f, 76}, {0.0039216f, 128}, {-0.4980392f, 0}, {-0.499f, 0},
        {-0.5f, 0},   {-0.6f, 0},  {-1.0f, 0},  {0.5f, 255},       {0.5019f, 255},   {0.5039f, 255},
        {0.51f, 255}, {1.0f, 255}, {inf, 255},  {-inf, 0},         {nan, 127},
    };
    for (const auto& c : cases) EXPECT_EQ(FlowField::encodeComponent(c.v), c.byte) << c.v;

    const Vec2f flow[2] = {{0.2f, -0.6f}, {0.6f, 0.0f}};
    uint8_t rgb[6] = {9, 9, 9, 9, 9, 9};
    FlowField::encode(flow, 2, rgb);
    const uint8_t expected[6] = {178, 0, 0, 255, 127, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(rgb[k], expected[k]) << k;
}

// One rounding per step, as the flow texture's bytes are defined: the
// volatile store keeps a product from being fused into the next sum.
float roundedProduct(float a, float b) {
    volatile float r = a * b;
    return r;
}
float roundedSum(float a, float b) {
    volatile float r = a + b;
    return r;
}
// The byte of one component: (v + 0.5) x 255 truncated, 0 and 255 beyond.
int expectedByte(float v) {
    const float scaled = roundedProduct(roundedSum(v, 0.5f), 255.0f);
    if (scaled <= 0.0f) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<int>(scaled);
}

TEST(FlowEncoding, EveryBrightnessDifferenceGivesItsByte) {
    // A component is the difference of two brightness values, each the sum
    // of three bytes (0 to 765) times 1/765, shortened by 0.5625 along the
    // longer side of the surface. For every ordered pair of sums and both
    // scales, a picture of one row per brightness on each side of the
    // interior row (or one column per brightness, for the y component)
    // goes through the whole build, and each byte is held to the rule.
    constexpr int kSums = 766;
    auto setSum = [](uint8_t* p, int sum) {
        p[0] = static_cast<uint8_t>(std::min(sum, 255));
        p[1] = static_cast<uint8_t>(std::min(sum - p[0], 255));
        p[2] = static_cast<uint8_t>(sum - p[0] - p[1]);
        p[3] = 255;
    };
    std::vector<float> brightness(kSums);
    for (int sum = 0; sum < kSums; ++sum)
        brightness[sum] = roundedProduct(float(sum), 0.0013071896f);
    struct Layout {
        const char* what;
        bool alongY;
        int surfaceW, surfaceH;
        float scale;
    };
    const Layout layouts[] = {
        {"x, square", false, 800, 800, 1.0f},
        {"x, landscape", false, kPortraitH, kPortraitW, 0.5625f},
        {"y, square", true, 800, 800, 1.0f},
        {"y, portrait", true, kPortraitW, kPortraitH, 0.5625f},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        const int across = kSums + 2;
        Picture p(l.alongY ? 3 : across, l.alongY ? across : 3);
        long checked = 0, mismatches = 0;
        for (int b = 0; b < kSums; ++b) {
            // Sample (k + 1, 1) or (1, k + 1): the difference sum k minus sum b.
            for (int k = 0; k < across; ++k) {
                const int sum = std::max(0, std::min(k - 1, kSums - 1));
                if (l.alongY) {
                    // vy = A(0, j) - A(2, j); field row j is data row H - 1 - j.
                    setSum(p.pixel(0, across - 1 - k), sum);
                    setSum(p.pixel(1, across - 1 - k), 0);
                    setSum(p.pixel(2, across - 1 - k), b);
                } else {
                    // vx = A(i, 2) - A(i, 0): data row 0 is field row 2.
                    setSum(p.pixel(k, 0), sum);
                    setSum(p.pixel(k, 1), 0);
                    setSum(p.pixel(k, 2), b);
                }
            }
            const FlowField::FlowGrid grid = buildGrid(p, l.surfaceW, l.surfaceH);
            for (int a = 0; a < kSums; ++a) {
                const int i = l.alongY ? 1 : a + 1, j = l.alongY ? a + 1 : 1;
                float v = brightness[a] - brightness[b];
                if (l.scale != 1.0f) v = roundedProduct(v, l.scale);
                const size_t texel = static_cast<size_t>(j) * grid.resX + i;
                const int got = grid.rgb[3 * texel + (l.alongY ? 1 : 0)];
                const int other = grid.rgb[3 * texel + (l.alongY ? 0 : 1)];
                // The build's bytes (a vector path where there is one) and
                // the one-component rule.
                const int rule = FlowField::encodeComponent(v);
                ++checked;
                if ((got != expectedByte(v) || rule != expectedByte(v) || other != 127) &&
                    ++mismatches <= 5) {
                    ADD_FAILURE() << "sums " << a << " - " << b << ": component " << v << " gave "
                                  << got << " (rule " << rule << ", other " << other
                                  << "), expected " << expectedByte(v);
                }
            }
        }
        EXPECT_EQ(checked, long(kSums) * kSums);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(FlowBuild, SweepGivesTheStepsValuesAndWritesEverySample) {
    // The build runs brightness, flow and encoding row by row in one sweep;
    // it must give, bit for bit, what the steps give one after the other on
    // zeroed arrays, and write every sample itself: its arrays start as
    // garbage here (NaNs and 0xa5 bytes), as fresh memory may hold anything.
    const struct {
        int width, height, bpp;
    } pictures[] = {{1, 1, 4}, {2, 2, 3},  {3, 3, 4},  {4, 4, 4},  {5, 3, 3},
                    {3, 7, 4}, {17, 9, 4}, {33, 2, 4}, {2, 33, 3}, {64, 40, 4}};
    const int surfaces[][2] = {{kPortraitW, kPortraitH}, {kPortraitH, kPortraitW}, {800, 800}};
    for (const auto& pic : pictures) {
        const Picture p = noisy(pic.width, pic.height, pic.bpp);
        const int resX = FlowField::gridResolution(p.width);
        const int resY = FlowField::gridResolution(p.height);
        const size_t count = static_cast<size_t>(resX) * resY;
        for (const auto& surface : surfaces) {
            SCOPED_TRACE(testing::Message()
                         << p.width << "x" << p.height << ", " << p.bpp << " bytes, surface "
                         << surface[0] << "x" << surface[1]);
            std::vector<float> brightness(count, 0.0f);
            std::vector<Vec2f> flow(count, Vec2f());
            std::vector<uint8_t> rgb(3 * count, 0);
            FlowField::computeBrightness(p.bytes.data(), p.width, p.height, p.bpp, resX,
                                         brightness.data());
            FlowField::computeFlow(brightness.data(), resX, p.width, p.height, surface[0],
                                   surface[1], flow.data());
            FlowField::encode(flow.data(), count, rgb.data());

            const float nan = std::numeric_limits<float>::quiet_NaN();
            std::vector<float> sweptBrightness(count, nan);
            std::vector<Vec2f> sweptFlow(count, Vec2f{nan, nan});
            std::vector<uint8_t> sweptRgb(3 * count, 0xa5);
            FlowField::buildInto(p.bytes.data(), p.width, p.height, p.bpp, surface[0], surface[1],
                                 sweptBrightness.data(), sweptFlow.data(), sweptRgb.data());
            for (size_t k = 0; k < count; ++k) {
                const int i = static_cast<int>(k % resX), j = static_cast<int>(k / resX);
                EXPECT_EQ(std::memcmp(&sweptBrightness[k], &brightness[k], sizeof(float)), 0)
                    << "brightness " << i << "," << j << ": " << sweptBrightness[k] << " for "
                    << brightness[k];
                EXPECT_EQ(std::memcmp(&sweptFlow[k], &flow[k], sizeof(Vec2f)), 0)
                    << "flow " << i << "," << j << ": (" << sweptFlow[k].x << ", " << sweptFlow[k].y
                    << ") for (" << flow[k].x << ", " << flow[k].y << ")";
            }
            EXPECT_EQ(sweptRgb, rgb);
        }
    }
}

TEST(FlowBuild, RefusesUnusablePicturesWithoutReadingThem) {
    const uint8_t oneByte[1] = {255};
    const struct {
        const char* name;
        const uint8_t* pixels;
        int width, height, bpp;
    } cases[] = {
        {"null pixels", nullptr, 4, 4, 4},
        {"two bytes per pixel", oneByte, 1, 1, 2},
        {"zero width", oneByte, 0, 4, 4},
        {"negative height", oneByte, 4, -3, 4},
        {"beyond the largest side", oneByte, FlowField::kMaxPictureSide + 1, 1, 4},
        {"int max", oneByte, INT_MAX, INT_MAX, 4},
        {"int min", oneByte, INT_MIN, INT_MIN, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowField::FlowGrid grid;
        grid.resX = 9;
        grid.rgb.assign(3, 1);
        EXPECT_FALSE(FlowField::build(c.pixels, c.width, c.height, c.bpp, 10, 20, grid));
        EXPECT_EQ(grid.resX, 0);
        EXPECT_TRUE(grid.rgb.empty());
    }
    const int sides[][2] = {{4, 6}, {0, 2}, {-1, 1}, {-5, -3}, {FlowField::kMaxPictureSide, 16386}};
    for (const auto& s : sides) EXPECT_EQ(FlowField::gridResolution(s[0]), s[1]) << s[0];
}
