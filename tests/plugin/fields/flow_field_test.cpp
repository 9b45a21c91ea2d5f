#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "fields/FlowField.h"
#include "kivcommon/MemoryTexture.h"
#include "scene/WaterColorScene.h"
#include "support/HeadlessGL.h"

struct ComponentProbe {
    static void setSurface(WaterColorComponent& c, int width, int height) {
        c.mSurfaceWidth = width;
        c.mSurfaceHeight = height;
    }
    static uint32_t& flowTexture(WaterColorComponent& c) { return c.mFlowTexture; }
    static int flowResX(const WaterColorComponent& c) { return c.mFlowResX; }
    static int flowResY(const WaterColorComponent& c) { return c.mFlowResY; }
    static float flowSizeX(const WaterColorComponent& c) { return c.mFlowSizeX; }
    static float flowSizeY(const WaterColorComponent& c) { return c.mFlowSizeY; }
    static const LMField2DTemplate<float>& brightness(const WaterColorComponent& c) {
        return c.mBrightnessField;
    }
    static const LMField2DTemplate<Vec2f>& flow(const WaterColorComponent& c) {
        return c.mFlowField;
    }
};

namespace {

constexpr int kPortraitW = 1080, kPortraitH = 1920;

// Packed pixels in data order: row 0 first, as a colour record holds them.
struct Picture {
    int width = 0;
    int height = 0;
    int bpp = 4;
    std::vector<uint8_t> bytes;

    Picture(int w, int h, int bytesPerPixel = 4)
        : width(w), height(h), bpp(bytesPerPixel),
          bytes(static_cast<size_t>(w) * h * bytesPerPixel, 0) {}
    uint8_t* pixel(int column, int dataRow) {
        return &bytes[(static_cast<size_t>(dataRow) * width + column) * bpp];
    }
    void setGrey(int column, int dataRow, uint8_t grey) {
        uint8_t* p = pixel(column, dataRow);
        p[0] = p[1] = p[2] = grey;
        if (bpp > 3) p[3] = 255;
    }
    // The picture is addressed in field rows here: row 0 is the last data row.
    void setGreyAtFieldRow(int column, int fieldRow, uint8_t grey) {
        setGrey(column, height - 1 - fieldRow, grey);
    }
};

// Every pixel differs from its neighbours, so interior flow is non-zero.
Picture noisy(int w, int h, int bpp = 4) {
    Picture p(w, h, bpp);
    uint32_t state = 12345u;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t* px = p.pixel(c, r);
            for (int k = 0; k < bpp; ++k) {
                state = state * 1664525u + 1013904223u;
                px[k] = static_cast<uint8_t>(state >> 24);
            }
        }
    return p;
}

FlowField::FlowGrid buildGrid(const Picture& p, int surfaceW, int surfaceH) {
    FlowField::FlowGrid grid;
    EXPECT_TRUE(FlowField::build(p.bytes.data(), p.width, p.height, p.bpp, surfaceW, surfaceH, grid));
    return grid;
}

bool isZero(const Vec2f& v) { return v.x == 0.0f && v.y == 0.0f; }

}  // namespace

// ---------------------------------------------------------------- pure step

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
                    ADD_FAILURE() << "sample " << i << "," << j << ": " << got << " for " << expected;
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
        {0.0f, 127},     {0.2f, 178},      {-0.2f, 76},       {0.0039216f, 128},
        {-0.4980392f, 0}, {-0.499f, 0},    {-0.5f, 0},        {-0.6f, 0},
        {-1.0f, 0},      {0.5f, 255},      {0.5019f, 255},    {0.5039f, 255},
        {0.51f, 255},    {1.0f, 255},      {inf, 255},        {-inf, 0},
        {nan, 127},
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
    for (int sum = 0; sum < kSums; ++sum) brightness[sum] = roundedProduct(float(sum), 0.0013071896f);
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
    } pictures[] = {{1, 1, 4}, {2, 2, 3}, {3, 3, 4}, {4, 4, 4}, {5, 3, 3},
                    {3, 7, 4}, {17, 9, 4}, {33, 2, 4}, {2, 33, 3}, {64, 40, 4}};
    const int surfaces[][2] = {{kPortraitW, kPortraitH}, {kPortraitH, kPortraitW}, {800, 800}};
    for (const auto& pic : pictures) {
        const Picture p = noisy(pic.width, pic.height, pic.bpp);
        const int resX = FlowField::gridResolution(p.width);
        const int resY = FlowField::gridResolution(p.height);
        const size_t count = static_cast<size_t>(resX) * resY;
        for (const auto& surface : surfaces) {
            SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << ", " << p.bpp
                                            << " bytes, surface " << surface[0] << "x" << surface[1]);
            std::vector<float> brightness(count, 0.0f);
            std::vector<Vec2f> flow(count, Vec2f());
            std::vector<uint8_t> rgb(3 * count, 0);
            FlowField::computeBrightness(p.bytes.data(), p.width, p.height, p.bpp, resX,
                                         brightness.data());
            FlowField::computeFlow(brightness.data(), resX, p.width, p.height, surface[0], surface[1],
                                   flow.data());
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

// ------------------------------------------------------- component and GL

namespace {

class FlowTexture : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        before = testsupport::countGLObjects();
        component = new WaterColorComponent(true, 3);
        ComponentProbe::setSurface(*component, kPortraitW, kPortraitH);
    }
    void TearDown() override {
        delete component;
        EXPECT_EQ(testsupport::countGLObjects(), before);
        Lumora::LMTextureManager::ReleaseInstance();
        testsupport::GLTest::TearDown();
    }

    Lumora::LMTextureColor* registerNoise(const Picture& p, const char* name = "Noise") {
        // The registry takes RGBA pixels and keeps a copy of its own.
        std::vector<uint8_t> rgba = p.bytes;
        Lumora::LMTextureManager* manager = Lumora::LMTextureManager::getInstancePtr();
        manager->setTextureColor(name, rgba.data(), p.width, p.height);
        Lumora::LMTextureColor* record = manager->getTextureColor(name);
        EXPECT_NE(record, nullptr);
        return record;
    }

    // What the pure step makes of the record's colours as they are now.
    FlowField::FlowGrid expectedFrom(const Lumora::LMTextureColor& record, int surfaceW,
                                     int surfaceH) {
        FlowField::FlowGrid grid;
        EXPECT_TRUE(FlowField::build(record.pixels, record.width, record.height,
                                     record.bytesPerPixel, surfaceW, surfaceH, grid));
        return grid;
    }

    // The flow texture's RGB bytes, read through a framebuffer.
    std::vector<uint8_t> readFlowTexture(int width, int height) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               ComponentProbe::flowTexture(*component), 0);
        std::vector<uint8_t> rgb;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            const std::vector<uint8_t> rgba = testsupport::readPixels(0, 0, width, height);
            for (size_t k = 0; k < rgba.size(); k += 4)
                rgb.insert(rgb.end(), {rgba[k], rgba[k + 1], rgba[k + 2]});
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return rgb;
    }

    template <typename Bytes>
    void expectTexture(const Bytes& expectedRgb, int width, int height) {
        ASSERT_NE(ComponentProbe::flowTexture(*component), 0u);
        EXPECT_EQ(ComponentProbe::flowResX(*component), width);
        EXPECT_EQ(ComponentProbe::flowResY(*component), height);
        const std::vector<uint8_t> rgb = readFlowTexture(width, height);
        ASSERT_EQ(rgb.size(), expectedRgb.size()) << "framebuffer incomplete?";
        int mismatches = 0;
        for (size_t k = 0; k < rgb.size(); ++k)
            if (std::abs(int(rgb[k]) - int(expectedRgb[k])) > 1 && ++mismatches <= 5)
                ADD_FAILURE() << "byte " << k << ": " << int(rgb[k]) << " vs "
                              << int(expectedRgb[k]);
        EXPECT_EQ(mismatches, 0);
    }

    static std::vector<uint8_t> neutral(int texels) {
        std::vector<uint8_t> rgb;
        for (int k = 0; k < texels; ++k) rgb.insert(rgb.end(), {127, 127, 0});
        return rgb;
    }

    testsupport::GLObjectCount before;
    WaterColorComponent* component = nullptr;
};

}  // namespace

TEST_F(FlowTexture, HoldsTheEncodedFlowOfThePicture) {
    Lumora::LMTextureColor* record = registerNoise(noisy(5, 4));
    ASSERT_NE(record, nullptr);
    const FlowField::FlowGrid expected = expectedFrom(*record, kPortraitW, kPortraitH);

    testing::internal::CaptureStdout();
    component->buildFlowField("Noise");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    expectTexture(expected.rgb, 7, 6);
    EXPECT_EQ(ComponentProbe::flowSizeX(*component), 5.0f);
    EXPECT_EQ(ComponentProbe::flowSizeY(*component), 4.0f);
    EXPECT_EQ(ComponentProbe::brightness(*component).values(),
              std::vector<float>(expected.brightness.begin(), expected.brightness.end()));
    EXPECT_EQ(record->pixels, nullptr);  // the colours are released

    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, ComponentProbe::flowTexture(*component));
    const GLenum params[][2] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
    for (const auto& p : params) {
        glGetTexParameteriv(GL_TEXTURE_2D, p[0], &value);
        EXPECT_EQ(value, static_cast<GLint>(p[1])) << std::hex << p[0];
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
}

TEST_F(FlowTexture, RebuildsFromKeptBrightnessAfterColoursAreReleased) {
    Lumora::LMTextureColor* record = registerNoise(noisy(6, 5));
    ASSERT_NE(record, nullptr);
    const FlowField::FlowGrid portrait = expectedFrom(*record, kPortraitW, kPortraitH);
    const FlowField::FlowGrid landscape = expectedFrom(*record, kPortraitH, kPortraitW);
    ASSERT_NE(portrait.rgb, landscape.rgb);

    component->buildFlowField("Noise");
    expectTexture(portrait.rgb, 8, 7);
    const testsupport::GLObjectCount afterFirst = testsupport::countGLObjects();
    ASSERT_EQ(record->pixels, nullptr);

    // Same surface: the same bytes, the old texture replaced, not leaked.
    component->buildFlowField("Noise");
    expectTexture(portrait.rgb, 8, 7);
    EXPECT_EQ(testsupport::countGLObjects(), afterFirst);

    // The surface turned: the flow follows the new orientation.
    ComponentProbe::setSurface(*component, kPortraitH, kPortraitW);
    component->buildFlowField("Noise");
    expectTexture(landscape.rgb, 8, 7);

    // A lost context leaves a stale name that the component only forgets.
    uint32_t& name = ComponentProbe::flowTexture(*component);
    const GLuint stale = name;
    glDeleteTextures(1, &stale);
    name = 0;
    component->buildFlowField("Noise");
    expectTexture(landscape.rgb, 8, 7);
    EXPECT_EQ(testsupport::countGLObjects(), afterFirst);
}

TEST_F(FlowTexture, NeutralTextureWhenNoFlowCanBeBuilt) {
    const std::string dimension = "Error@LMField2DTemplate::set(): Invalid dimension.\n";
    const std::string resolution = "Error@LMField2DTemplate::set(): Invalid resolution.\n";
    enum Setup { Missing, Width0, Width5Neg, Huge, TwoBytes, RegisteredEmpty, NoPixels };
    const struct {
        const char* name;
        bool goodBuildFirst;
        Setup setup;
        std::string output;
        int texW, texH;
    } cases[] = {
        {"missing record", false, Missing, "", 1, 1},
        {"missing record after a good build", true, Missing, "", 6, 5},
        {"zero width", false, Width0, dimension + dimension, 1, 1},
        {"zero width after a good build", true, Width0, dimension + dimension, 6, 5},
        {"width -5", false, Width5Neg, resolution + resolution, 1, 1},
        {"sides beyond any texture", true, Huge, "", 6, 5},
        {"two bytes per pixel", false, TwoBytes, "", 5, 5},
        // The registry keeps no colours for an empty picture.
        {"registered with zero width", true, RegisteredEmpty, dimension + dimension, 6, 5},
        {"no colours and no brightness kept", false, NoPixels, "", 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete component;
        component = new WaterColorComponent(true, 3);
        ComponentProbe::setSurface(*component, kPortraitW, kPortraitH);
        Lumora::LMTextureManager::ReleaseInstance();
        if (c.goodBuildFirst) {
            registerNoise(noisy(4, 3), "Good");
            component->buildFlowField("Good");
            ASSERT_EQ(ComponentProbe::flowResX(*component), 6);
        }
        Lumora::LMTextureColor* record = nullptr;
        if (c.setup == RegisteredEmpty) {
            record = registerNoise(Picture(0, 3), "Noise");
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->pixels, nullptr);
        } else if (c.setup != Missing) {
            record = registerNoise(noisy(3, 3), "Noise");
            ASSERT_NE(record, nullptr);
            if (c.setup == Width0) record->width = 0;
            if (c.setup == Width5Neg) record->width = -5;
            if (c.setup == Huge) record->width = record->height = INT_MAX;
            if (c.setup == TwoBytes) record->bytesPerPixel = 2;
            if (c.setup == NoPixels) {
                delete[] record->pixels;
                record->pixels = nullptr;
            }
        }
        testing::internal::CaptureStdout();
        component->buildFlowField("Noise");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        expectTexture(neutral(c.texW * c.texH), c.texW, c.texH);
        for (const Vec2f& v : ComponentProbe::flow(*component).values()) EXPECT_TRUE(isZero(v));
    }
}

// ------------------------------------------------- from the host's picture

TEST_F(FlowTexture, StructureInThePicturesTopRowsFlowsInTheTopRowsOfTheScreen) {
    // The host hands its pictures over bottom row first, as GL takes them.
    // Only the picture's top four rows have structure, a vertical stripe
    // that gives flow along both axes; below them it is one grey.
    constexpr int kSide = 16;
    std::vector<uint8_t> rows(static_cast<size_t>(kSide) * kSide * 4, 255);
    for (int memoryRow = 0; memoryRow < kSide; ++memoryRow) {
        const int pictureRow = kSide - 1 - memoryRow;  // 0 is the top
        for (int col = 0; col < kSide; ++col) {
            uint8_t* p = &rows[(static_cast<size_t>(memoryRow) * kSide + col) * 4];
            const bool structured = pictureRow < 4;
            p[0] = p[1] = p[2] = structured ? static_cast<uint8_t>(40 * pictureRow + 12 * (col % 5)) : 90;
        }
    }
    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    TextureTable& table = gTextureMap[gl->context()];
    for (const char* name : {"bg", "waterbrush_tube", "watercolor_mask1", "watercolor_mask2",
                             "watercolor_mask3"}) {
        pictures.push_back(std::make_unique<MemoryTexture>(4, 4, std::vector<uint8_t>(64, 200)));
        table[name] = pictures.back().get();
    }
    pictures.push_back(std::make_unique<MemoryTexture>(kSide, kSide, rows));
    table["watercolor_noise"] = pictures.back().get();

    auto* scene = new WaterColorScene;
    scene->mWidth = kPortraitW;
    scene->mHeight = kPortraitH;
    scene->onInit();
    scene->onDrawFrame();
    scene->onDrawFrame();  // GL set-up: the flow texture is built
    ASSERT_TRUE(scene->mComponent->isGLReady());

    // Texture row j is field row j; the advect pass samples row 0 at the
    // bottom of the screen and the last row at the top.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           ComponentProbe::flowTexture(*scene->mComponent), 0);
    const int res = kSide + 2;
    const std::vector<uint8_t> texels = testsupport::readPixels(0, 0, res, res);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    std::vector<int> flowingRows;
    for (int j = 0; j < res; ++j) {
        bool flows = false;
        for (int i = 0; i < res; ++i) {
            const uint8_t* t = &texels[(static_cast<size_t>(j) * res + i) * 4];
            flows = flows || t[0] != 127 || t[1] != 127;
        }
        if (flows) flowingRows.push_back(j);
    }
    // The top four picture rows are field rows 12 to 15; their central
    // differences reach rows 11 to 14 (15 is the picture's edge).
    EXPECT_EQ(flowingRows, (std::vector<int>{11, 12, 13, 14}));

    delete scene;
    table.clear();
    gTextureMap.erase(gl->context());
}
