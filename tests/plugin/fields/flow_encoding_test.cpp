// The flow texture's bytes come from a vector path where the build has one;
// it must give the bytes of the one-component rule for every float there is
// a reason to doubt: the truncation and saturation edges, NaN, infinities,
// denormals and arbitrary bit patterns, at every alignment and tail length.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "fields/FlowField.h"

namespace {

float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Components whose encoding is hard to get right.
std::vector<float> edgeComponents() {
    std::vector<float> values;
    // Around each byte boundary: (v + 0.5f) * 255.0f lands just below, on
    // and just above every integer from -1 to 256.
    for (int b = -1; b <= 256; ++b) {
        float v = static_cast<float>(b) / 255.0f - 0.5f;
        for (int k = 0; k < 12; ++k) v = std::nextafter(v, -1.0f);
        for (int k = 0; k < 24; ++k) {
            values.push_back(v);
            v = std::nextafter(v, 2.0f);
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f,
                              -0.0f,
                              inf,
                              -inf,
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN(),
                              fromBits(0x7fc12345u),
                              fromBits(0xffbfffffu),
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              2147483648.0f,
                              -2147483648.0f,
                              4294967296.0f,
                              1e30f,
                              -1e30f,
                              0.5f,
                              -0.5f};
    values.insert(values.end(), std::begin(specials), std::end(specials));
    // Arbitrary bit patterns cover the rest of the line, NaNs of every
    // payload included.
    uint32_t state = 0x2545f491u;
    for (int k = 0; k < 200000; ++k) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        values.push_back(fromBits(state));
    }
    return values;
}

std::vector<Vec2f> pairUp(const std::vector<float>& components) {
    std::vector<Vec2f> flow(components.size() / 2);
    for (size_t k = 0; k < flow.size(); ++k) {
        flow[k].x = components[2 * k];
        flow[k].y = components[2 * k + 1];
    }
    return flow;
}

// The same source, with the build's tests, is also built for SSSE3; a
// processor without it cannot run that build's vector paths, so none of the
// program's tests runs there.
class NeedsTheBuildsInstructions : public ::testing::Environment {
public:
    void SetUp() override {
#if defined(__SSSE3__) && (defined(__GNUC__) || defined(__clang__))
        if (!__builtin_cpu_supports("ssse3")) GTEST_SKIP() << "this processor has no SSSE3";
#endif
    }
};

const ::testing::Environment* const kNeedsTheBuildsInstructions =
    ::testing::AddGlobalTestEnvironment(new NeedsTheBuildsInstructions);

}  // namespace

TEST(FlowEncodingPaths, VectorPathGivesTheBytesOfTheComponentRule) {
    SCOPED_TRACE(FlowField::encodingPath());
    const std::vector<Vec2f> flow = pairUp(edgeComponents());
    std::vector<uint8_t> rgb(3 * flow.size(), 0xAA);
    FlowField::encode(flow.data(), flow.size(), rgb.data());
    size_t mismatches = 0;
    for (size_t k = 0; k < flow.size(); ++k) {
        const uint8_t expected[3] = {FlowField::encodeComponent(flow[k].x),
                                     FlowField::encodeComponent(flow[k].y), 0};
        for (int c = 0; c < 3; ++c) {
            if (rgb[3 * k + c] != expected[c] && ++mismatches <= 10) {
                ADD_FAILURE() << "vector " << k << " channel " << c << ": component "
                              << (c == 0 ? flow[k].x : flow[k].y) << " gave " << int(rgb[3 * k + c])
                              << ", expected " << int(expected[c]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(FlowEncodingPaths, EveryStartAndLengthWritesExactlyItsBytes) {
    // Counts below, at and around the vector width, starting at every
    // offset, with a guard byte on each side of the output.
    const std::vector<Vec2f> flow = pairUp(edgeComponents());
    for (size_t start = 0; start < 9; ++start) {
        for (size_t count = 0; count <= 41; ++count) {
            SCOPED_TRACE(::testing::Message() << "start " << start << " count " << count);
            std::vector<uint8_t> out(3 * count + 2, 0x5A);
            FlowField::encode(flow.data() + start, count, out.data() + 1);
            ASSERT_EQ(out.front(), 0x5A);
            ASSERT_EQ(out.back(), 0x5A);
            for (size_t k = 0; k < count; ++k) {
                const Vec2f v = flow[start + k];
                ASSERT_EQ(out[1 + 3 * k], FlowField::encodeComponent(v.x)) << k;
                ASSERT_EQ(out[2 + 3 * k], FlowField::encodeComponent(v.y)) << k;
                ASSERT_EQ(out[3 + 3 * k], 0) << k;
            }
        }
    }
}
