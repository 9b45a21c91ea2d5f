// Touches, drags, hover and the stylus button turned into drops: the stroke
// filling and its thinning, the fade-out gate, and input from outside the
// surface.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "component/WaterColorComponent.h"
#include "drops/DropRandom.h"
#include "testkit/ComponentProbe.h"

namespace {

using P = ComponentProbe;

// Sends numeric action codes to touchEvent and checks three things: the drops that appear, the
// touch, hover and scale state read through ComponentProbe, and the number of random draws used.
// The fixture holds a 1000 x 800 component that has been reset; tests with a table build a new
// component for each case, because the last point, the stroke scale and the drop list carry over
// from one event to the next. A move paints only after a touch down, and its length is measured
// from the last accepted point. Where a size depends on chance, the test seeds rand, notes the
// values, and seeds again just before the event, so an additional draw would shift the expected
// sizes.
enum : int {
    kDown = 0,
    kUp = 1,
    kMove = 2,
    kHoverMove = 7,
    kHoverEnter = 9,
    kHoverExit = 10,
    kButton = 11
};

// W = 1000, H = 800: the base drop size is 1.6 x 0.175 x 800 = 224.
class Touch : public ::testing::Test {
protected:
    static constexpr float kBase = 224.0f;
    WaterColorComponent c{true, 3};
    void SetUp() override {
        P::setSurface(c, 1000, 800);
        c.resetScene();
        // An exact comparison, since the size checks below multiply kBase. If the size formula
        // changes, this stops the test before it reports a string of misleading size errors.
        ASSERT_EQ(P::baseDropSize(c), kBase);
    }
    std::vector<Drop>& drops() { return P::drops(c); }
    void touch(int action, int x, int y) { c.touchEvent(action, x, y); }
};

// The touch has y downwards and the drop y upwards, so 300 becomes 800 - 300 = 500. The last and
// down points keep the unflipped 300, the form in which the next event arrives.
TEST_F(Touch, DownAddsABaseDropAtTheFlippedPoint) {
    const int draws = randDraws([&] { touch(kDown, 100, 300); });
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(draws, 1) << "the random mask";
    EXPECT_EQ(drops()[0].x, 100.0f);
    EXPECT_EQ(drops()[0].y, 500.0f);
    EXPECT_EQ(drops()[0].baseSize, kBase);
    EXPECT_FALSE(drops()[0].fixedMask);
    EXPECT_TRUE(P::isTouching(c));
    EXPECT_EQ(P::lastPoint(c).x, 100.0f);
    EXPECT_EQ(P::lastPoint(c).y, 300.0f);
    EXPECT_EQ(P::downPoint(c).x, 100.0f);
    EXPECT_EQ(P::downPoint(c).y, 300.0f);
}

TEST_F(Touch, DownWhileTheListIsClosedDefersOrAdds) {
    // Closed and holding a drop: defer to the next update.
    c.addDrop(1, 1, 10, true);
    P::dropListOpen(c) = false;
    // No draw happens here: the mask is not chosen while the drop is only pending.
    EXPECT_EQ(randDraws([&] { touch(kDown, 40, 50); }), 0);
    EXPECT_EQ(drops().size(), 1u);
    EXPECT_TRUE(P::pendingDrop(c));
    EXPECT_TRUE(P::isTouching(c));
    EXPECT_EQ(P::downPoint(c).x, 40.0f);

    // A move is ignored while the drop is pending; a touch up forgets it.
    P::dropListOpen(c) = true;
    // The list is open again and 860 pixels is far over the 25-pixel limit, so only the pending
    // flag can hold this move back.
    touch(kMove, 900, 50);
    EXPECT_EQ(drops().size(), 1u);
    EXPECT_EQ(P::lastPoint(c).x, 40.0f);
    touch(kUp, 40, 50);
    EXPECT_FALSE(P::pendingDrop(c));
    EXPECT_FALSE(P::isTouching(c));
    // One drop from addDrop and one added at the touch up. The pending touch down does not show up
    // as a third.
    EXPECT_EQ(drops().size(), 2u);

    // Closed but empty: the drop goes in at once.
    WaterColorComponent empty(true, 3);
    P::setSurface(empty, 1000, 800);
    empty.resetScene();
    P::dropListOpen(empty) = false;
    empty.touchEvent(kDown, 40, 50);
    EXPECT_EQ(P::drops(empty).size(), 1u);
    EXPECT_FALSE(P::pendingDrop(empty));
}

// Covers both ways of having no touch: none so far, and one that has already ended. The second
// part also counts draws, so a move that used up a random number without painting would be
// noticed.
TEST_F(Touch, MoveWithoutATouchDownDoesNothing) {
    auto before = P::snapshot(c);
    touch(kMove, 500, 500);
    EXPECT_TRUE(P::snapshot(c) == before);

    touch(kDown, 10, 10);
    touch(kUp, 10, 10);
    before = P::snapshot(c);
    EXPECT_EQ(randDraws([&] { touch(kMove, 600, 600); }), 0);
    EXPECT_TRUE(P::snapshot(c) == before);
}

struct StrokeCase {
    int dx, dy;
    int n;  // sub-intervals; n - 1 drops, 0 when the move is too short
};

// With W = 1000 a move shorter than 25 is dropped; 25 itself passes. The count starts at 2 and
// grows by one for each 50 taken off the length while more than 100 is left: 320, 270, 220, 170,
// 120, 70 makes five steps, so n = 7. 1050 comes down to exactly 100 and stops at 21, while 1051
// needs one step more. The count ends at 101 however long the move is.
TEST_F(Touch, StrokeFillsTheSegmentEvenly) {
    const StrokeCase cases[] = {
        {24, 0, 0},    {0, -24, 0},   {25, 0, 2},     {15, 20, 2},          {100, 0, 2},
        {101, 0, 3},   {320, 0, 7},   {0, 320, 7},    {1100, 0, 22},        {1051, 0, 22},
        {1050, 0, 21}, {2000, 0, 40}, {6000, 0, 101}, {-90000, 90000, 101},
    };
    for (const StrokeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "move by (" << k.dx << ", " << k.dy << ")");
        WaterColorComponent comp(true, 3);
        P::setSurface(comp, 1000, 800);
        comp.resetScene();
        comp.touchEvent(kDown, 200, 300);
        // Counted after the touch down, so that its own drop is left out of the stroke.
        const size_t start = P::drops(comp).size();
        const int draws = randDraws([&] { comp.touchEvent(kMove, 200 + k.dx, 300 + k.dy); });
        const auto& d = P::drops(comp);
        if (k.n == 0) {
            EXPECT_EQ(d.size(), start);
            EXPECT_EQ(draws, 0);
            // A move that is too short must leave the last point alone; otherwise a slow drag
            // would never add up to a long enough one.
            EXPECT_EQ(P::lastPoint(comp).x, 200.0f);
            EXPECT_EQ(P::lastPoint(comp).y, 300.0f);
            continue;
        }
        // n intervals have n - 1 inner points. The end point gets no drop in this move, but it
        // becomes the start of the next one.
        ASSERT_EQ(int(d.size() - start), k.n - 1);
        EXPECT_EQ(draws, k.n - 1) << "one size draw per stroke drop, no mask draw";
        EXPECT_EQ(P::lastPoint(comp).x, float(200 + k.dx));
        EXPECT_EQ(P::lastPoint(comp).y, float(300 + k.dy));
        const float step = std::hypot(float(k.dx), float(k.dy)) / float(k.n);
        for (int i = 1; i < k.n; ++i) {
            const Drop& s = d[start + i - 1];
            EXPECT_TRUE(s.fixedMask);
            EXPECT_EQ(s.maskIndex, 0u);
            // Between the end points, in drop coordinates (y upwards).
            EXPECT_NEAR(s.x, 200.0f + float(i * k.dx) / float(k.n), 0.05f);
            EXPECT_NEAR(s.y, 500.0f - float(i * k.dy) / float(k.n), 0.05f);
            // The first stroke drop is skipped, as it has no stroke drop before it to measure
            // from.
            if (i > 1) {
                const Drop& p = d[start + i - 2];
                EXPECT_NEAR(std::hypot(s.x - p.x, s.y - p.y), step, 0.05f);
            }
        }
    }
}

// Single-precision steps with one rounding each. The volatile store keeps
// the compiler from fusing a product into the following sum, so these are
// the values of the order of operations written out, on any machine.
float mul(float a, float b) {
    volatile float r = a * b;
    return r;
}
float add(float a, float b) {
    volatile float r = a + b;
    return r;
}
float sub(float a, float b) {
    volatile float r = a - b;
    return r;
}
float quotient(float a, float b) {
    volatile float r = a / b;
    return r;
}
// Compares bit patterns instead of values, so a difference in the last place, or between 0.0 and
// -0.0, counts. Copying with memcpy avoids reading a float through a pointer of another type.
uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST_F(Touch, StrokeDropsTakeTheExactValuesOfTheirOrderOfOperations) {
    // Centre x = Lx + i sx and y = (H - Ly) - i sy, size = (s B) f with
    // f = 0.55 + r 2^-33, the count from e -= 0.05 W while e > 0.1 W. Each
    // case is one where a fused multiply-add, or another grouping, gives
    // other bits; the guards below make sure of that.
    struct Case {
        const char* what;
        int width, height;
        int lastX, lastY, toX, toY;
        int intervals;
    };
    const Case cases[] = {
        {"long diagonal on a phone", 1080, 1920, 997, 1500, 13, 13, 34},
        // A fused e - 0.05 W stops one interval early here.
        {"count at the edge of a step", 4166, 2000, 2000, 1500, 634, 990, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WaterColorComponent comp(true, 3);
        P::setSurface(comp, k.width, k.height);
        comp.resetScene();
        comp.touchEvent(kDown, k.lastX, k.lastY);
        // Removes the drop of the touch down but not the last point, so stroke drop i is found at
        // index i - 1.
        P::drops(comp).clear();
        const float W = float(k.width), H = float(k.height), B = P::baseDropSize(comp);
        const float lx = float(k.lastX), ly = float(k.lastY);
        const float dx = sub(float(k.toX), lx), dy = sub(float(k.toY), ly);
        const float d = std::sqrt(add(mul(dx, dx), mul(dy, dy)));
        // The same test as for a move that is too short, to make sure that the case really paints.
        ASSERT_FALSE(mul(mul(1.0f, 0.025f), W) > d);
        int n = 2;
        // Counts the intervals a second time with a fused step. In the 8-interval case W is 4166
        // and the length about 1458.1; five steps of 208.3 leave about 416.6, right at the limit
        // of 0.1 W, so the rounding alone decides whether a sixth step follows.
        bool fusedCountDiffers = false;
        {
            float e = d, fused = d;
            int fusedN = 2;
            while (n < 101 && e > mul(0.1f, W)) e = sub(e, mul(0.05f, W)), ++n;
            while (fusedN < 101 && fused > mul(0.1f, W))
                fused = std::fma(-0.05f, W, fused), ++fusedN;
            fusedCountDiffers = fusedN != n;
        }
        ASSERT_EQ(n, k.intervals);
        const float sx = quotient(dx, float(n)), sy = quotient(dy, float(n));

        const unsigned seed = 4242u;
        std::srand(seed);
        std::vector<int> r(n - 1);
        // Notes the values the stroke will draw, one for each drop. Seeding again below makes the
        // component receive the same sequence.
        for (int& v : r) v = std::rand();
        std::srand(seed);
        comp.touchEvent(kMove, k.toX, k.toY);
        const std::vector<Drop>& d2 = P::drops(comp);
        ASSERT_EQ(int(d2.size()), n - 1);

        float scale = 1.0f;
        int fusedX = 0, fusedY = 0, regroupedY = 0, regroupedSize = 0;
        for (int i = 1; i < n; ++i) {
            SCOPED_TRACE(i);
            // The scale steps before the drop is sized, so the first drop already has 0.975 and
            // not 1.
            if (scale > 0.5f) scale = sub(scale, 0.025f);
            const float fi = float(i);
            const float x = add(lx, mul(fi, sx));
            const float y = sub(sub(H, ly), mul(fi, sy));
            // With r below 2^31 the product stays under 0.25, so f lies between 0.55 and about
            // 0.8.
            const float f = add(0.55f, mul(float(r[i - 1]), 0x1p-33f));
            const float size = mul(mul(scale, B), f);
            const Drop& drop = d2[i - 1];
            EXPECT_EQ(bitsOf(drop.x), bitsOf(x)) << drop.x << " vs " << x;
            EXPECT_EQ(bitsOf(drop.y), bitsOf(y)) << drop.y << " vs " << y;
            EXPECT_EQ(bitsOf(drop.baseSize), bitsOf(size)) << drop.baseSize << " vs " << size;
            EXPECT_EQ(bitsOf(drop.radius), bitsOf(size));
            // Counts the drops for which another order of operations gives other bits. If a count
            // stayed at zero, the comparisons above would pass for that order too and prove
            // nothing about it.
            fusedX += std::fma(fi, sx, lx) != x;
            fusedY += std::fma(-fi, sy, sub(H, ly)) != y;
            regroupedY += sub(H, add(ly, mul(fi, sy))) != y;
            regroupedSize += mul(scale, mul(B, f)) != size;
        }
        EXPECT_EQ(bitsOf(P::strokeScale(comp)), bitsOf(scale));
        // The case tells the orders apart.
        if (k.intervals == 8) {
            EXPECT_TRUE(fusedCountDiffers);
        } else {
            EXPECT_GT(fusedX, 0);
            EXPECT_GT(fusedY, 0);
            EXPECT_GT(regroupedY, 0);
            EXPECT_GT(regroupedSize, 0);
        }
    }
}

// A 25-pixel move is just long enough and gives two intervals, so the only stroke drop lies
// halfway, at 112.5.
TEST_F(Touch, MiddleDropOfAShortStroke) {
    touch(kDown, 100, 100);
    touch(kMove, 125, 100);
    ASSERT_EQ(drops().size(), 2u);
    EXPECT_EQ(drops()[1].x, 112.5f);
    EXPECT_EQ(drops()[1].y, 700.0f);
}

// The distance runs from the last accepted point, not from the previous event. The moves to 110,
// 120 and 124 are at most 24 away from 100, and the one to 130 is 30 away and paints at the
// middle, 115. Measured from event to event, the steps of 10, 10, 4 and 6 would never paint.
TEST_F(Touch, SlowDragAccumulatesUntilItPassesTheThreshold) {
    touch(kDown, 100, 100);
    for (int x : {110, 120, 124}) {
        touch(kMove, x, 100);
        EXPECT_EQ(drops().size(), 1u) << "x " << x;
        EXPECT_EQ(P::lastPoint(c).x, 100.0f) << "x " << x;
    }
    touch(kMove, 130, 100);
    ASSERT_EQ(drops().size(), 2u);
    EXPECT_EQ(drops()[1].x, 115.0f);
    EXPECT_EQ(P::lastPoint(c).x, 130.0f);
}

TEST_F(Touch, StrokeUsesTheEngineSurfaceWidth) {
    // The component's own copy is not what the touch code reads.
    P::surfaceWidth(c) = 100;
    touch(kDown, 100, 100);
    touch(kMove, 120, 100);  // 2 % of 1000 is too short; 2 % of 100 would not be
    EXPECT_EQ(drops().size(), 1u);
}

TEST_F(Touch, ThinningStepsBeforeEachDropAndRecoversPastOne) {
    // A 1100-pixel move gives n = 22: 21 stroke drops.
    touch(kDown, 0, 400);
    std::srand(99);
    std::vector<int> r(21);
    for (int& v : r) v = std::rand();
    std::srand(99);
    touch(kMove, 1100, 400);
    ASSERT_EQ(drops().size(), 22u);

    // Drop k is sized with the scale after its own step.
    const struct {
        // In exact arithmetic twenty steps of 0.025 end at 0.5 and the stepping stops there. The
        // rounded float sum stays just above 0.5, so drop 21 steps once more, to 0.475.
        int drop;
        float scale;
    } steps[] = {{1, 0.975f}, {2, 0.95f}, {10, 0.75f}, {20, 0.5f}, {21, 0.475f}};
    for (const auto& k : steps) {
        const Drop& d = drops()[k.drop];
        // Divides out the base size and the random factor, which leaves only the scale used for
        // that drop.
        EXPECT_NEAR(d.baseSize / (kBase * strokeSizeFactor(r[k.drop - 1])), k.scale, 1e-5f)
            << "stroke drop " << k.drop;
    }
    EXPECT_NEAR(P::strokeScale(c), 0.475f, 1e-6f);

    // Below 0.5 it steps no further.
    touch(kMove, 0, 400);
    EXPECT_NEAR(P::strokeScale(c), 0.475f, 1e-6f);

    // A touch up leaves a drop of the thinned size.
    touch(kUp, 0, 400);
    // The touch up uses the scale without a random factor: 0.475 x 224 = 106.4.
    EXPECT_NEAR(drops().back().baseSize, 0.475f * kBase, 1e-3f);

    // Recovery by 0.02 per update while below 1.0, with no clamp.
    const struct {
        // After 26 updates the scale is 0.475 + 26 x 0.02 = 0.995, still below 1, so the next
        // update adds a full step and ends at 1.015. From there it stays.
        int updates;
        float scale;
    } recovery[] = {{1, 0.495f}, {26, 0.995f}, {27, 1.015f}, {60, 1.015f}};
    // The update counts in the table are totals, so done carries over from one row to the next.
    int done = 0;
    for (const auto& k : recovery) {
        for (; done < k.updates; ++done) c.updateScene();
        EXPECT_NEAR(P::strokeScale(c), k.scale, 1e-5f) << "after " << k.updates << " updates";
    }
    EXPECT_GT(P::strokeScale(c), 1.0f);
}

// The mask is given as index 0, so nothing is drawn at random. The button does not count as a
// touch, which means that moves after it paint no stroke.
TEST_F(Touch, ButtonAddsADoubleDropWithTheFirstMask) {
    const int draws = randDraws([&] { touch(kButton, 30, 700); });
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(drops()[0].baseSize, 2.0f * kBase);
    EXPECT_EQ(drops()[0].maskIndex, 0u);
    EXPECT_EQ(drops()[0].x, 30.0f);
    EXPECT_EQ(drops()[0].y, 100.0f);
    EXPECT_FALSE(P::isTouching(c));
}

// The hover limit is 15 pixels here: 14 is ignored and 15 accepted. An accepted hover move adds a
// single drop however far it goes, without filling the way between as a drag does.
TEST_F(Touch, HoverEnterArmsMovesPaintExitDisarms) {
    touch(kHoverEnter, 500, 500);
    EXPECT_TRUE(drops().empty());
    EXPECT_TRUE(P::hovering(c));
    EXPECT_EQ(P::hoverCountdown(c), 30.0f);
    EXPECT_EQ(P::lastPoint(c).x, 500.0f);

    // Less than 1.5 % of W: nothing at all, not even the countdown.
    P::hoverCountdown(c) = 4.0f;
    auto before = P::snapshot(c);
    EXPECT_EQ(randDraws([&] { touch(kHoverMove, 514, 500); }), 0);
    EXPECT_TRUE(P::snapshot(c) == before);

    std::srand(5);
    const int r = std::rand();
    std::srand(5);
    // Cleared by hand to show that the move switches the hold on itself, without a new hover
    // enter.
    P::hovering(c) = false;
    touch(kHoverMove, 500, 515);
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(drops()[0].baseSize, hoverSizeFactor(r) * kBase);
    EXPECT_TRUE(drops()[0].fixedMask);
    EXPECT_EQ(drops()[0].y, 285.0f);
    EXPECT_TRUE(P::hovering(c)) << "an accepted move switches the hover hold on";
    EXPECT_EQ(P::hoverCountdown(c), 30.0f);
    EXPECT_EQ(P::lastPoint(c).y, 515.0f);
    // About 576 pixels away, yet one draw and one drop: the total after the exit is 2.
    EXPECT_EQ(randDraws([&] { touch(kHoverMove, 100, 100); }), 1);

    touch(kHoverExit, 0, 0);
    EXPECT_FALSE(P::hovering(c));
    EXPECT_EQ(drops().size(), 2u);
}

// While the level is above zero, even 0.01, a touch down is ignored like the other codes. At zero
// it becomes the one event that starts the scene again, and the last point ends at 0, not at the
// touched 700.
TEST_F(Touch, FadeOutIgnoresEveryCodeUntilTheLevelIsDown) {
    touch(kDown, 100, 100);
    touch(kHoverEnter, 100, 100);
    c.startFadeOut();
    P::fadeLevel(c) = 0.01f;
    for (int code : {kDown, kUp, kMove, kHoverMove, kHoverEnter, kHoverExit, kButton}) {
        const auto before = P::snapshot(c);
        EXPECT_EQ(randDraws([&] { touch(code, 700, 20); }), 0) << "code " << code;
        EXPECT_TRUE(P::snapshot(c) == before) << "code " << code;
    }

    P::fadeLevel(c) = 0.0f;
    for (int code : {kUp, kMove, kButton, kHoverMove}) {
        const auto before = P::snapshot(c);
        touch(code, 700, 20);
        EXPECT_TRUE(P::snapshot(c) == before) << "code " << code;
    }
    // A touch down now ends the fade-out with a reset and paints nothing.
    EXPECT_EQ(randDraws([&] { touch(kDown, 700, 20); }), 0);
    EXPECT_FALSE(P::fadingOut(c));
    EXPECT_TRUE(drops().empty());
    EXPECT_FALSE(P::isTouching(c));
    EXPECT_FALSE(P::hovering(c));
    EXPECT_EQ(P::fadeLevel(c), 1.0f);
    EXPECT_EQ(P::lastPoint(c).x, 0.0f);
}

// A touch is held here and the point is about 283 pixels from the last one, so a code wrongly
// taken for a move would paint and change the snapshot.
TEST_F(Touch, UnknownCodesChangeNothing) {
    touch(kDown, 100, 100);
    for (int code : {3, 4, 5, 6, 8, 12, 13, 255, -1, INT_MIN, INT_MAX}) {
        const auto before = P::snapshot(c);
        EXPECT_EQ(randDraws([&] { touch(code, 300, 300); }), 0) << "code " << code;
        EXPECT_TRUE(P::snapshot(c) == before) << "code " << code;
    }
}

bool allFinite(const std::vector<Drop>& drops) {
    for (const Drop& d : drops)
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.radius)) return false;
    return true;
}

// INT_MAX - INT_MIN does not fit an int, so a length worked out in int would overflow. The moves
// back to the first point keep the distances at these extremes while the touch is held.
TEST_F(Touch, CoordinatesFarOutsideTheSurfaceStayFiniteAndBounded) {
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {-5000, 90000, 3000, -70000},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1);
        WaterColorComponent comp(true, 3);
        P::setSurface(comp, 1000, 800);
        comp.resetScene();
        for (int code : {kDown, kMove, kMove, kUp, kHoverEnter, kHoverMove, kButton}) {
            const bool first = code == kDown || code == kHoverEnter;
            const size_t before = P::drops(comp).size();
            comp.touchEvent(code, first ? k.x0 : k.x1, first ? k.y0 : k.y1);
            // 101 intervals are the limit, hence at most 100 new drops for each event. The
            // subtraction is unsigned, so a list that became shorter would wrap to a huge number
            // and fail as well.
            EXPECT_LE(P::drops(comp).size() - before, 100u);
            comp.touchEvent(kMove, k.x0, k.y0);
        }
        EXPECT_TRUE(allFinite(P::drops(comp)));
        for (int i = 0; i < 80; ++i) comp.updateScene();
        EXPECT_TRUE(allFinite(P::drops(comp)));
    }
}

// The interval count relies on its bound here. With W = 0 each step takes off nothing; with W = 1
// a step is only 0.05, so 100 is still about 95 after 99 steps; with W = -50 the length grows.
// Each case stops at 101 intervals and uses 100 draws, even where a size of 0 adds no drop.
TEST_F(Touch, StrokeCountStaysBoundedOnDegenerateSurfaces) {
    const struct {
        int width, height;
        int draws;  // for a 100-pixel move
        int drops;  // drops the move adds
    } cases[] = {
        {0, 0, 100, 0},  // no width: the loop runs to its bound; size 0 paints nothing
        {1, 500, 100, 100},
        {-50, 40, 100, 0},  // a negative width counts as none for the size
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height);
        WaterColorComponent comp(true, 3);
        P::setSurface(comp, k.width, k.height);
        comp.resetScene();
        comp.touchEvent(kDown, 10, 10);
        const size_t before = P::drops(comp).size();
        EXPECT_EQ(randDraws([&] { comp.touchEvent(kMove, 110, 10); }), k.draws);
        EXPECT_EQ(int(P::drops(comp).size() - before), k.drops);
        EXPECT_TRUE(allFinite(P::drops(comp)));
    }
}

// Calls addStrokeDrops directly, since touchEvent takes integers and cannot carry these values. A
// comparison with NaN is false, so the test for a short move alone would let NaN through.
TEST_F(Touch, StrokeToAPointWithoutFiniteLengthIsNotFilled) {
    touch(kDown, 10, 10);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const Vec2f p : {Vec2f{kNaN, 0.0f}, Vec2f{kInf, 0.0f}, Vec2f{0.0f, -kInf}}) {
        EXPECT_EQ(randDraws([&] { EXPECT_FALSE(c.addStrokeDrops(p)); }), 0);
        EXPECT_EQ(drops().size(), 1u);
    }
}

}  // namespace
