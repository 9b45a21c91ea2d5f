// The per-frame update: spreading, drying, crowding and removal of drops,
// hover-hold and deferred drops, the advection scalars, the fade-out with its
// wash drops.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "component/WaterColorComponent.h"
#include "drops/DropLimits.h"
#include "testkit/ComponentProbe.h"

namespace {

using P = ComponentProbe;

// W = 1000, H = 800, base drop size 224, after a reset: as after the GL set-up.
class Update : public ::testing::Test {
protected:
    WaterColorComponent c{true, 3};
    // The canvas height matters to the expected positions: input y runs the other way from drop y,
    // so a touch at y = 200 on this surface becomes a drop at 800 - 200 = 600.
    void SetUp() override {
        P::setSurface(c, 1000, 800);
        c.resetScene();
    }
    std::vector<Drop>& drops() { return P::drops(c); }
    std::vector<Drop>& wash() { return P::washDrops(c); }
    void run(int updates) {
        for (int i = 0; i < updates; ++i) c.updateScene();
    }
    // Fresh drops told apart by x = their index.
    void addDrops(int count, float size = 10.0f) {
        // The list size is read before the drop is added, so numbering goes on from the drops
        // already there and starts again at 0 after a clear. The fixed mask keeps these drops from
        // drawing random values.
        for (int i = 0; i < count; ++i) c.addDrop(float(drops().size()), 0.0f, size, true);
    }
};

TEST_F(Update, LoneDropSpreadsDriesAndGoesOnItsSeventyFirst) {
    addDrops(1);
    const struct {
        int update;
        float growth;  // radius / size
        float alpha;
    } life[] = {
        {1, 1.075f, 0.0f},    {12, 2.3818f, 0.0f},    // 1.075^12, past 2.3
        {16, 2.6290f, 0.0f},                          // then 1.025^4, past 2.6
        {28, 2.7912f, 0.0f},  {29, 2.8051f, 0.025f},  // first alpha rise
        {70, 3.3721f, 1.05f},
    };
    int done = 0;
    for (const auto& k : life) {
        // The table holds absolute update numbers, so only the difference from the last row is
        // run.
        run(k.update - done);
        done = k.update;
        ASSERT_EQ(drops().size(), 1u) << "update " << k.update;
        EXPECT_NEAR(drops()[0].radius / 10.0f, k.growth, 1e-3f) << "update " << k.update;
        EXPECT_NEAR(drops()[0].alpha, k.alpha, 1e-5f) << "update " << k.update;
    }
    // On the 71st it would be 3.387 times its size, about 3.39.
    EXPECT_NEAR(drops()[0].radius * 1.0045f / 10.0f, 3.39f, 0.005f);
    run(1);
    EXPECT_TRUE(drops().empty()) << "removed on update 71";
}

// With 21 drops the oldest gets the crowding step of 0.025 from the first update. From update 29
// the normal drying adds another 0.025, so 28 single and 7 double steps reach 1.05 after 35
// updates, the same level a lone drop has after 70.
TEST_F(Update, CrowdedDropGoesOnItsThirtySixth) {
    addDrops(21);
    run(35);
    ASSERT_EQ(drops().size(), 21u);
    EXPECT_NEAR(drops()[0].alpha, 28 * 0.025f + 7 * 0.05f, 1e-4f);
    run(1);
    ASSERT_EQ(drops().size(), 20u);
    EXPECT_EQ(drops()[0].x, 1.0f) << "the oldest went; the others keep their order";
    EXPECT_EQ(drops()[19].x, 20.0f);
}

TEST_F(Update, OnlyTheDropsBeyondTwentyAgeTwice) {
    const struct {
        int count;
        int twice;
    } cases[] = {{1, 0}, {20, 0}, {21, 1}, {25, 5}, {40, 20}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << " drops");
        drops().clear();
        addDrops(k.count);
        // One update is too early for normal drying, which starts on the 29th, so any alpha seen
        // here comes from crowding alone.
        run(1);
        ASSERT_EQ(int(drops().size()), k.count);
        for (int i = 0; i < k.count; ++i)
            EXPECT_EQ(drops()[i].alpha, i < k.twice ? 0.025f : 0.0f) << "drop " << i;
    }
}

// Of 25 drops the oldest five take the crowding step. Former drops 0 and 2 go during that update,
// yet 1, 3 and 4 still get their step and 5 and 6 do not. If positions were counted afresh after
// each removal, drop 5 would slide among the first five and age too early.
TEST_F(Update, RemovalDoesNotShiftWhichDropsCountAsOldest) {
    addDrops(25);
    drops()[0].alpha = 1.04f;  // its crowding step takes it to 1.065
    drops()[2].alpha = 1.04f;
    run(1);
    ASSERT_EQ(drops().size(), 23u);
    const float expected[] = {0.025f, 0.025f, 0.025f, 0.0f, 0.0f};
    const float xs[] = {1.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drops()[i].x, xs[i]);
        EXPECT_EQ(drops()[i].alpha, expected[i]) << "former drop " << xs[i];
    }
}

// The state is loaded with everything an update would normally move: a hover countdown about to
// run out, a deferred drop, a fade-out and two brush parameters. In background-only mode five
// updates must leave all of it as it was.
TEST_F(Update, BackgroundOnlyRunsNothingButARequestedReset) {
    addDrops(3);
    P::hovering(c) = true;
    P::hoverCountdown(c) = 1.0f;
    P::pendingDrop(c) = true;
    P::strokeScale(c) = 0.6f;
    c.startFadeOut();
    c.setParameter(3, 7.0f);
    c.setParameter(4, 8.0f);
    P::backgroundOnly(c) = true;

    const auto before = P::snapshot(c);
    run(5);
    EXPECT_TRUE(P::snapshot(c) == before);
    // A normal update overwrites both scalars with fixed values, so finding the parameters still
    // in place shows that this step was skipped too.
    EXPECT_EQ(P::advectBrush(c).settings().radialVectorScalar, 7.0f);
    EXPECT_EQ(P::advectBrush(c).settings().noiseVectorScalar, 8.0f);

    c.requestReset();
    run(1);
    EXPECT_FALSE(P::resetRequested(c));
    EXPECT_TRUE(drops().empty());
    EXPECT_FALSE(P::fadingOut(c));
    // The reset has emptied the canvas, so a full update would have put the deferred drop in and
    // cleared the flag.
    EXPECT_TRUE(P::pendingDrop(c)) << "the update stopped before the deferred drop";
    EXPECT_TRUE(P::dropListOpen(c));
}

// The reset must clear the fade-out before the fade step is reached. Otherwise that step would
// find an empty canvas still fading and make four wash drops.
TEST_F(Update, RequestedResetRunsBeforeTheRest) {
    addDrops(2);
    c.startFadeOut();
    c.requestReset();
    run(1);
    EXPECT_FALSE(P::resetRequested(c));
    EXPECT_FALSE(P::fadingOut(c));
    EXPECT_TRUE(drops().empty());
    EXPECT_TRUE(wash().empty());
    EXPECT_EQ(P::fadeLevel(c), 1.0f);
}

TEST_F(Update, AdvectionScalarsAreSetEveryUpdate) {
    for (int i = 0; i < 3; ++i) {
        // New values every round, so a scalar set only on the first update would show up in the
        // later ones.
        c.setParameter(3, 9.0f + float(i));
        c.setParameter(4, 11.0f + float(i));
        run(1);
        EXPECT_EQ(P::advectBrush(c).settings().noiseVectorScalar, 3.4f);
        EXPECT_EQ(P::advectBrush(c).settings().radialVectorScalar, 3.6f);
    }
}

// The countdown loses 1 per update and starts again at 30 whether or not the drop was admitted, as
// updates 60 and 90 show. The drop from update 30 already ages in that update, so its 71st falls
// on update 100. The canvas is then empty, but the next drop has to wait for the countdown to end
// at 120.
TEST_F(Update, HoverHoldPaintsOnlyOntoAnEmptyCanvas) {
    P::hovering(c) = true;
    P::hoverCountdown(c) = 30.0f;
    P::lastPoint(c) = {200.0f, 300.0f};
    // Update number -> drops after it.
    const struct {
        int update;
        size_t drops;
        float countdown;
    } timeline[] = {
        {29, 0, 1.0f},  {30, 1, 30.0f},                    // added, and aged in the same update
        {59, 1, 1.0f},  {60, 1, 30.0f},                    // refused: the list is not empty
        {90, 1, 30.0f}, {99, 1, 21.0f},  {100, 0, 20.0f},  // the drop's 71st update
        {119, 0, 1.0f}, {120, 1, 30.0f},
    };
    int done = 0;
    int draws = 0;
    for (const auto& k : timeline) {
        draws = randDraws([&] { run(k.update - done); });
        done = k.update;
        EXPECT_EQ(drops().size(), k.drops) << "after update " << k.update;
        EXPECT_EQ(P::hoverCountdown(c), k.countdown) << "after update " << k.update;
        const bool added = k.update == 30 || k.update == 120;
        // The single draw is for the mask: the size is a fixed 0.35 of the base size. Refused
        // attempts at 60 and 90 draw nothing.
        EXPECT_EQ(draws, added ? 1 : 0) << "updates up to " << k.update;
        if (added) {
            ASSERT_FALSE(drops().empty());
            EXPECT_EQ(drops()[0].x, 200.0f);
            EXPECT_EQ(drops()[0].y, 500.0f);
            EXPECT_EQ(drops()[0].baseSize, 0.35f * 224.0f);
            EXPECT_FALSE(drops()[0].fixedMask);
        }
    }
}

// The flag is cleared even when the drop is refused, so an old touch cannot turn up later once the
// canvas has dried.
TEST_F(Update, DeferredDropGoesInOnlyOntoAnEmptyCanvas) {
    const struct {
        int present;
        size_t after;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.present << " drops present");
        drops().clear();
        addDrops(k.present);
        P::pendingDrop(c) = true;
        P::downPoint(c) = {50.0f, 60.0f};
        run(1);
        EXPECT_FALSE(P::pendingDrop(c)) << "forgotten whether or not it went in";
        ASSERT_EQ(drops().size(), k.after);
        if (k.present == 0) {
            EXPECT_EQ(drops()[0].x, 50.0f);
            // Flipped from the touch's y: 800 - 60.
            EXPECT_EQ(drops()[0].y, 740.0f);
            EXPECT_EQ(drops()[0].baseSize, 224.0f);
        }
        // The list must be open again after the update, or later touches on a painted canvas would
        // be refused.
        EXPECT_TRUE(P::dropListOpen(c));
    }
}

TEST_F(Update, DeferredTouchDownReachesTheCanvasOnItsNextUpdate) {
    addDrops(1);
    // The drop added above matters as well: a closed but empty list would take the touch at once
    // and leave nothing to defer.
    P::dropListOpen(c) = false;  // as if the touch came in during an update
    c.touchEvent(0, 300, 200);
    P::dropListOpen(c) = true;
    ASSERT_TRUE(P::pendingDrop(c));
    // A deferred drop goes in only onto an empty canvas.
    drops().clear();
    run(1);
    ASSERT_EQ(drops().size(), 1u);
    EXPECT_EQ(drops()[0].x, 300.0f);
    EXPECT_EQ(drops()[0].y, 600.0f);
}

// The delay of 30 is counted down first, and the level falls by 0.06 only from update 31. After 16
// falls it is 1 - 0.96 = 0.04, and the 17th takes it to -0.02 on update 47. The delay keeps
// counting below zero, and the fade-out stays on after the level has passed zero.
TEST_F(Update, FadeLevelHoldsForTheDelayThenFalls) {
    c.startFadeOut();
    const struct {
        int update;
        float level;
        int32_t delay;
    } table[] = {
        {1, 1.0f, 29}, {30, 1.0f, 0}, {31, 0.94f, -1}, {46, 0.04f, -16}, {47, -0.02f, -17},
    };
    int done = 0;
    int firstAtOrBelowZero = 0;
    for (const auto& k : table) {
        for (; done < k.update; ++done) {
            c.updateScene();
            if (firstAtOrBelowZero == 0 && P::fadeLevel(c) <= 0.0f) firstAtOrBelowZero = done + 1;
        }
        EXPECT_NEAR(P::fadeLevel(c), k.level, 1e-5f) << "update " << k.update;
        EXPECT_EQ(P::fadeDelay(c), k.delay) << "update " << k.update;
    }
    EXPECT_EQ(firstAtOrBelowZero, 47);
    EXPECT_TRUE(P::fadingOut(c));
}

// Half a second gives 10 steady updates, or 20 to the second, so 0.04 s is 0.8 of an update and is
// cut to none. A negative delay acts like zero.
TEST_F(Update, FadeDelaySetFromParameterCounts) {
    const struct {
        float seconds;
        int steady;  // updates at level 1.0
    } cases[] = {{0.0f, 0}, {0.04f, 0}, {0.5f, 10}, {-1.0f, 0}};
    for (const auto& k : cases) {
        // Ends the fade-out of the previous case and brings the level back to 1.
        c.resetScene();
        c.setParameter(0, k.seconds);
        c.startFadeOut();
        run(k.steady);
        EXPECT_EQ(P::fadeLevel(c), 1.0f) << k.seconds << " s";
        run(1);
        EXPECT_LT(P::fadeLevel(c), 1.0f) << k.seconds << " s";
    }
}

// The delay normally drops by 1 each update, and taking 1 from INT32_MIN is signed overflow,
// undefined in C++. It must therefore stay put, while the level falls from the first update as
// with any delay that has run out.
TEST_F(Update, FadeDelayAtTheEndOfItsRangeDoesNotOverflow) {
    c.setParameter(0, -std::numeric_limits<float>::infinity());
    ASSERT_EQ(P::fadeDelay(c), INT32_MIN);
    c.startFadeOut();
    run(3);
    EXPECT_EQ(P::fadeDelay(c), INT32_MIN);
    EXPECT_NEAR(P::fadeLevel(c), 1.0f - 3 * 0.06f, 1e-5f);
}

// The first wash drop copies the oldest drop; the other three copy the newest, the one before it
// and the one before that, stopping at index 0. With 3 drops that gives 0, 2, 1, 0. Each source
// has its own size, so the radius also tells which drop was copied.
TEST_F(Update, WashDropsCopyTheOldestAndTheNewest) {
    const struct {
        int count;
        float copies[4];  // x, which is the source drop's index
    } cases[] = {
        {1, {0, 0, 0, 0}}, {2, {0, 1, 0, 0}}, {3, {0, 2, 1, 0}},
        {4, {0, 3, 2, 1}}, {6, {0, 5, 4, 3}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << " drops");
        c.resetScene();
        for (int i = 0; i < k.count; ++i) c.addDrop(float(i), 0.0f, 10.0f + float(i), true);
        c.startFadeOut();
        run(1);
        ASSERT_EQ(wash().size(), 4u);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(wash()[j].x, k.copies[j]) << "wash drop " << j;
            // Copied before the drops aged, then swollen once.
            EXPECT_FLOAT_EQ(wash()[j].radius, (10.0f + k.copies[j]) * 1.1f) << "wash drop " << j;
            EXPECT_EQ(wash()[j].alpha, 0.5f);
        }
        // Four drops again after a second update: the copies are made once and then only swell.
        run(1);
        EXPECT_EQ(wash().size(), 4u) << "made once";
        EXPECT_FLOAT_EQ(wash()[0].radius, 10.0f * 1.1f * 1.1f);
    }
}

TEST_F(Update, FadeOutOfADriedPaintingWashesFromTheMiddle) {
    // Nothing to copy: four washes of the base size from the canvas's
    // middle, made on the first fade-out update and swollen in it.
    const float base = P::baseDropSize(c);
    c.startFadeOut();
    run(1);
    ASSERT_EQ(wash().size(), 4u);
    for (const Drop& w : wash()) {
        EXPECT_EQ(w.x, 500.0f);
        EXPECT_EQ(w.y, 400.0f);
        EXPECT_EQ(w.baseSize, base);
        EXPECT_EQ(w.startSize, base);
        EXPECT_EQ(w.radius, base * 1.1f);
        EXPECT_EQ(w.alpha, 0.5f);
        EXPECT_EQ(w.maskIndex, 0u);
    }
    EXPECT_TRUE(drops().empty());
    // Drops that come later change the wash no more.
    addDrops(1);
    run(1);
    ASSERT_EQ(wash().size(), 4u);
    // The added drop sits at x = 0, so copying it would have moved this wash drop.
    EXPECT_EQ(wash()[0].x, 500.0f);
}

TEST_F(Update, FadeKeepsTheSceneAwakeUntilTheLevelFallsThenCleansTheCanvas) {
    // With the GL set-up done, an empty canvas rests; a fade-out keeps it
    // awake through the delay and the fall of the level (30 + 17 updates),
    // and the update that ends it asks for the canvas to be primed afresh.
    P::glReady(c) = true;
    EXPECT_TRUE(c.isSceneEmpty());
    // Set by hand so that the moment the update clears it can be seen.
    P::advectPrimed(c) = true;
    c.startFadeOut();
    int updates = 0;
    // The limit turns a scene that never comes to rest into a failed count instead of an endless
    // loop.
    while (!c.isSceneEmpty() && updates < 1000) {
        EXPECT_TRUE(P::advectPrimed(c)) << "update " << updates;
        c.updateScene();
        ++updates;
    }
    EXPECT_EQ(updates, 47);
    EXPECT_LE(P::fadeLevel(c), 0.0f);
    EXPECT_FALSE(P::advectPrimed(c));
    // Later updates leave the canvas alone.
    P::advectPrimed(c) = true;
    // The fade-out is still on with its level at or below zero, so this shows that the request for
    // priming is made once and not on every later update.
    run(5);
    EXPECT_TRUE(P::advectPrimed(c));
    EXPECT_TRUE(c.isSceneEmpty());
    // A drop still alive keeps the answer as always.
    addDrops(1);
    // A finished fade-out does not make the scene count as empty while paint is left.
    EXPECT_FALSE(c.isSceneEmpty());
}

TEST_F(Update, WashDropsSwellOnlyUpToTheCap) {
    addDrops(1, 300.0f);
    c.startFadeOut();
    // Unbounded, 1.1 per update would pass the float range after some 900.
    bool capped = false;
    for (int i = 0; i < 2000; ++i) {
        c.updateScene();
        for (const Drop& w : wash()) {
            ASSERT_TRUE(std::isfinite(w.radius)) << "update " << i + 1;
            ASSERT_LE(w.radius, kMaxPaintSize) << "update " << i + 1;
        }
        // Exact comparison works because the radius is set to the cap itself when it would pass
        // it. The flag keeps the update number check to the first time.
        if (!capped && wash()[0].radius == kMaxPaintSize) {
            capped = true;
            // 300 x 1.1^86 is just past the cap, 1.1^85 below it.
            EXPECT_EQ(i + 1, 86);
        }
    }
    EXPECT_TRUE(capped);
    for (const Drop& w : wash()) EXPECT_EQ(w.radius, kMaxPaintSize);
    EXPECT_TRUE(drops().empty()) << "the drop itself dried as usual";
    EXPECT_TRUE(std::isfinite(P::fadeLevel(c)));
}

TEST_F(Update, WashDropsSwellOutsideTheFadeOutToo) {
    // Put in directly with no fade-out started. None of the values given is 0.5, so the alpha
    // found below was set by the update.
    P::washDrops(c).push_back(Drop{5.0f, 5.0f, 5.0f, 0.1f, 0.0f, 0.0f, true, 0});
    run(2);
    EXPECT_FLOAT_EQ(wash()[0].radius, 5.0f * 1.1f * 1.1f);
    EXPECT_EQ(wash()[0].alpha, 0.5f);
}

}  // namespace
