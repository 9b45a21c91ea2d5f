// The drop list: the record of a new drop, the admission rule while the
// update runs, the random mask and the bounds on a drop's size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "component/WaterColorComponent.h"
#include "drops/DropLimits.h"
#include "drops/DropRandom.h"
#include "testkit/ComponentProbe.h"

namespace {

using P = ComponentProbe;

// The expected index is r x 2.99 / 2^31 cut to a whole number, so it stays below 3 even for the
// largest r. The neighbouring values at each border need more than single precision: floats are 64
// apart near 718221955, so that value and the next would round to the same float and could not
// give 0 and 1.
TEST(DropMask, IndexFromRandomValue) {
    const struct {
        int r;
        uint32_t index;
    } cases[] = {
        {0, 0},          {718221955, 0},                    // last value below 2^31 / 2.99
        {718221956, 1},  {1073741824, 1}, {1436443911, 1},  // last value below 2 x 2^31 / 2.99
        {1436443912, 2}, {2147483647, 2},                   // 2.98999999861
    };
    for (const auto& k : cases) EXPECT_EQ(maskIndexFromRandom(k.r), k.index) << "r = " << k.r;
}

TEST(DropSizeFactors, SpanTheirRangesInSinglePrecision) {
    const struct {
        int r;
        float stroke, hover;
    } cases[] = {
        {0, 0.55f, 0.15f},
        {1073741824, 0.675f, 0.225f},
        // float(2147483647) rounds up to 2^31: the top of the range is reached.
        {2147483647, 0.8f, 0.3f},
    };
    for (const auto& k : cases) {
        EXPECT_FLOAT_EQ(strokeSizeFactor(k.r), k.stroke) << "r = " << k.r;
        EXPECT_FLOAT_EQ(hoverSizeFactor(k.r), k.hover) << "r = " << k.r;
    }
}

class DropList : public ::testing::Test {
protected:
    WaterColorComponent c{true, 3};
    // A reference to the component's own list, so what a test changes here is what the next call
    // works on.
    std::vector<Drop>& drops() { return P::drops(c); }
};

TEST_F(DropList, NewDropHasItsSizeThreeTimesAndNoAlpha) {
    std::srand(7);
    const int r = std::rand();
    // Seeding again replays the value just read into r, so addDrop must take it as its first draw
    // for the mask check below to hold.
    std::srand(7);
    c.addDrop(10.5f, 20.25f, 33.0f, false);
    ASSERT_EQ(drops().size(), 1u);
    const Drop& d = drops()[0];
    EXPECT_EQ(d.baseSize, 33.0f);
    EXPECT_EQ(d.startSize, 33.0f);
    EXPECT_EQ(d.radius, 33.0f);
    EXPECT_EQ(d.alpha, 0.0f);
    EXPECT_EQ(d.x, 10.5f);
    EXPECT_EQ(d.y, 20.25f);
    EXPECT_FALSE(d.fixedMask);
    EXPECT_EQ(d.maskIndex, maskIndexFromRandom(r));

    c.addDrop(1.0f, 2.0f, 3.0f, true);
    ASSERT_EQ(drops().size(), 2u);
    EXPECT_TRUE(drops()[1].fixedMask);
    EXPECT_EQ(drops()[1].maskIndex, 0u);
}

TEST_F(DropList, DrawsOneRandomValueOnlyForARandomMask) {
    EXPECT_EQ(randDraws([&] { c.addDrop(0, 0, 5.0f, false); }), 1);
    EXPECT_EQ(randDraws([&] { c.addDrop(0, 0, 5.0f, true); }), 0);
    // Even i asks for a fixed mask, so only the five odd ones draw.
    EXPECT_EQ(randDraws([&] {
                  for (int i = 0; i < 10; ++i) c.addDrop(0, 0, 5.0f, i % 2 == 0);
              }),
              5);
}

TEST_F(DropList, MasksOfManyDropsAreAllThree) {
    std::srand(11);
    for (int i = 0; i < 1000; ++i) c.addDrop(float(i), 0.0f, 5.0f, false);
    ASSERT_EQ(drops().size(), 1000u);
    int seen[3] = {0, 0, 0};
    for (const Drop& d : drops()) {
        ASSERT_LT(d.maskIndex, 3u);
        ++seen[d.maskIndex];
    }
    // Indices 0 and 1 each cover 1 / 2.99 of the range, about 334 in 1000, and index 2 the
    // remaining 0.99 / 2.99, about 331. The bound of 200 leaves wide room for chance but catches a
    // mask that hardly turns up.
    for (int n : seen) EXPECT_GT(n, 200);
    EXPECT_EQ(drops()[999].x, 999.0f) << "appended in order";
}

// An open list takes every call. A closed one takes a drop only while it is empty, so of three
// calls on an empty closed list the first goes in and shuts out the other two. A refused call must
// not use up a random value, hence one draw there and none when a drop was already present.
TEST_F(DropList, ClosedListAdmitsOnlyOntoAnEmptyCanvas) {
    const struct {
        bool open;
        int before;
        int calls;
        int after;
        int draws;
    } cases[] = {
        {true, 0, 1000, 1000, 1000}, {true, 5, 3, 8, 3},  {false, 0, 1, 1, 1},
        {false, 0, 3, 1, 1},         {false, 1, 2, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "open " << k.open << " before " << k.before << " calls " << k.calls);
        WaterColorComponent comp(true, 3);
        // Filling the list directly goes round addDrop, so neither the admission rule nor the
        // random draws affect the starting state.
        P::drops(comp).resize(k.before);
        P::dropListOpen(comp) = k.open;
        const int draws = randDraws([&] {
            for (int i = 0; i < k.calls; ++i) comp.addDrop(1.0f, 2.0f, 4.0f, false);
        });
        EXPECT_EQ(int(P::drops(comp).size()), k.after);
        EXPECT_EQ(draws, k.draws);
    }
}

// Sizes below the smallest normal float, zero, negatives and NaN leave no drop; sizes above
// kMaxPaintSize, infinity included, are cut to it. The draw count shows that the list's admission
// is settled before the size can turn the drop away.
TEST_F(DropList, SizesWithoutMeaningAreKeptOutButStillDrawTheirMask) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float size;
        bool admitted;
        float kept;
    } cases[] = {
        {kNaN, false, 0},
        {0.0f, false, 0},
        {-0.0f, false, 0},
        {-3.0f, false, 0},
        {-kInf, false, 0},
        {std::numeric_limits<float>::denorm_min(), false, 0},
        {std::numeric_limits<float>::min(), true, std::numeric_limits<float>::min()},
        {0.5f, true, 0.5f},
        {kMaxPaintSize, true, kMaxPaintSize},
        {3.0e38f, true, kMaxPaintSize},
        {kInf, true, kMaxPaintSize},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.size);
        WaterColorComponent comp(true, 3);
        // The list admits every one of them, so each draws its mask value
        // whether or not its size lets it stay; a fixed mask draws none.
        EXPECT_EQ(randDraws([&] { comp.addDrop(1.0f, 2.0f, k.size, true); }), 0);
        // The fixed-mask call above may have left a drop, which would spoil the count below.
        P::drops(comp).clear();
        const int draws = randDraws([&] { comp.addDrop(1.0f, 2.0f, k.size, false); });
        ASSERT_EQ(P::drops(comp).size(), k.admitted ? 1u : 0u);
        EXPECT_EQ(draws, 1);
        // A closed list with paint on it admits nothing and draws nothing.
        WaterColorComponent closed(true, 3);
        P::drops(closed).resize(1);
        P::dropListOpen(closed) = false;
        EXPECT_EQ(randDraws([&] { closed.addDrop(1.0f, 2.0f, k.size, false); }), 0);
        EXPECT_EQ(P::drops(closed).size(), 1u);
        // A refused size left no drop to index.
        if (!k.admitted) continue;
        const Drop& d = P::drops(comp)[0];
        EXPECT_EQ(d.baseSize, k.kept);
        EXPECT_EQ(d.startSize, k.kept);
        EXPECT_EQ(d.radius, k.kept);
    }
}

}  // namespace
