/*
 * Checks the animation manager's frame clock and its passes over a list of borrowed animations.
 * Fake animations record a call and then run a hook, so a test can change the shared time or the
 * list in the middle of a pass and see whom the pass still reaches. An update takes the paused
 * time or reads the clock, publishes the result in a static, and then advances the listed
 * animations with it. The timer values are shared by the whole process, so the tests that change
 * them run in a fixture that puts them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Timer.h"
#include "scene/AnimationManager.h"

namespace {

// Comparing bit patterns catches a difference in the last bit and tells 0.0 from -0.0, which ==
// does not. The memcpy avoids reading a float through a pointer to another type, which is
// undefined.
uint32_t bits(float value) {
    uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// An animation that counts its calls and can run a hook inside them.
class FakeAnimation : public zo::Animation {
public:
    void start() override {}
    bool advance(float now) override {
        // Noted before the hook runs, so a hook that changes the published time or the list cannot
        // alter what this call was given.
        advanced.push_back(now);
        if (onAdvance) onAdvance();
        return true;
    }
    bool isActive() override {
        ++activeCalls;
        if (onIsActive) onIsActive();
        // Read after the hook, so a hook can still change the answer of the call it runs in.
        return active;
    }
    void stop() override {
        ++stopCalls;
        if (onStop) onStop();
    }

    bool active = false;
    int activeCalls = 0;
    int stopCalls = 0;
    std::vector<float> advanced;
    // An unset hook tests false; calling it would throw std::bad_function_call, hence the checks
    // before the calls.
    std::function<void()> onAdvance, onIsActive, onStop;
};

// Saves and restores the engine's timer statics around each test.
class AnimationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mPaused = zo::Timer::mIsPaused;
        mPausedTime = zo::Timer::mPausedTime;
        mStart = zo::Timer::mStartingCnt;
        mCurrent = zo::Timer::mCurrentCnt;
        mNow = zo::IAnimationManager::mNow;
    }
    void TearDown() override {
        zo::Timer::mIsPaused = mPaused;
        zo::Timer::mPausedTime = mPausedTime;
        zo::Timer::mStartingCnt = mStart;
        zo::Timer::mCurrentCnt = mCurrent;
        zo::IAnimationManager::mNow = mNow;
    }

    // Members are destroyed in reverse order, so the animations go before the manager, whose list
    // may still point at them. Its destructor must therefore leave the entries alone.
    AnimationManager manager;
    FakeAnimation a, b, c;

private:
    bool mPaused;
    float mPausedTime;
    timespec mStart, mCurrent;
    float mNow;
};

// The seconds arrive as long long so that a case can pass 2^32 + 3 even where long has 32 bits.
timespec at(long long seconds, long nanoseconds) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = nanoseconds;
    return t;
}

// Seconds and nanoseconds are subtracted separately and then combined. In the first case S = 12 -
// 10 = 2 and N = 100000000 - 900000000 = -800000000, which gives 2 - 0.8 = 1.2; N has to stay
// signed for that.
TEST(FrameClock, CombinesSigned32BitDifferencesInSinglePrecision) {
    struct Case {
        timespec start, current;
        uint32_t expected;
    };
    // Each expectation was worked out with float32 products and sums; the
    // second and third differ in the last bit from a double computation.
    const Case cases[] = {
        {at(10, 900000000), at(12, 100000000), 0x3f99999au},  // 1.2000000
        {at(0, 999789542), at(2, 0), 0x3f8006e6u},            // S = 2, N < 0
        {at(5, 0), at(1005, 608428982), 0x447a26f0u},         // 1000.6084
        {at(0, 0), at(0, 0), 0x00000000u},
        {at(0, 0), at((1LL << 32) + 3, 0), 0x40400000u},  // seconds wrap at 32 bits
        {at(7, 500000000), at(6, 0), 0xbfc00000u},        // clock went back: -1.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bits(AnimationManager::frameTime(c.start, c.current)), c.expected)
            << "start " << c.start.tv_sec << "." << c.start.tv_nsec << " current "
            << c.current.tv_sec << "." << c.current.tv_nsec;
    }
}

TEST_F(AnimationManagerTest, UpdateReadsTheRealTimeClockAndPublishesTheFrameTime) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    zo::Timer::mIsPaused = false;
    // Three seconds back with the same nanoseconds: a clock read at this very instant would give
    // exactly 3.0.
    zo::Timer::mStartingCnt = at(static_cast<long long>(now.tv_sec) - 3, now.tv_nsec);
    zo::Timer::mCurrentCnt = at(1, 1);
    zo::IAnimationManager::mNow = -1.0f;

    manager.update();  // empty list: the time is published all the same

    EXPECT_GE(static_cast<long long>(zo::Timer::mCurrentCnt.tv_sec),
              static_cast<long long>(now.tv_sec));
    // Worked out again from the stored statics, so the published time must come from the same
    // clock reading that was stored.
    EXPECT_EQ(bits(zo::IAnimationManager::mNow),
              bits(AnimationManager::frameTime(zo::Timer::mStartingCnt, zo::Timer::mCurrentCnt)));
    EXPECT_GE(zo::IAnimationManager::mNow, 3.0f);
    // Leaves one second between the two clock readings; a longer stall would fail the test.
    EXPECT_LT(zo::IAnimationManager::mNow, 4.0f);
}

TEST_F(AnimationManagerTest, PausedUpdateTakesThePausedTimeWithoutReadingTheClock) {
    zo::Timer::mIsPaused = true;
    zo::Timer::mPausedTime = 7.25f;
    // A marker no current clock reading would produce: if the paused update read the clock, the
    // marker would be overwritten.
    zo::Timer::mCurrentCnt = at(1, 1);
    manager.mAnimations = {&a, &b};

    manager.update();

    EXPECT_EQ(zo::IAnimationManager::mNow, 7.25f);
    EXPECT_EQ(zo::Timer::mCurrentCnt.tv_sec, 1);
    EXPECT_EQ(zo::Timer::mCurrentCnt.tv_nsec, 1);
    EXPECT_EQ(a.advanced, std::vector<float>{7.25f});
    EXPECT_EQ(b.advanced, std::vector<float>{7.25f});
}

TEST_F(AnimationManagerTest, EachAdvanceReadsThePublishedTimeAfresh) {
    zo::Timer::mIsPaused = true;
    zo::Timer::mPausedTime = 2.0f;
    // Runs after the first animation has recorded 2.0, so the second sees 5.0 only if the update
    // reads the static again for each call instead of keeping a local copy.
    a.onAdvance = [] { zo::IAnimationManager::mNow = 5.0f; };
    manager.mAnimations = {&a, &b};

    manager.update();

    EXPECT_EQ(a.advanced, std::vector<float>{2.0f});
    EXPECT_EQ(b.advanced, std::vector<float>{5.0f});
}

TEST_F(AnimationManagerTest, AnyActiveStopsAskingAtTheFirstActiveAnimation) {
    a.active = false;
    b.active = true;
    c.active = true;
    manager.mAnimations = {&a, &b, &c};
    EXPECT_TRUE(manager.anyActive());
    EXPECT_EQ(a.activeCalls, 1);
    EXPECT_EQ(b.activeCalls, 1);
    EXPECT_EQ(c.activeCalls, 0);

    // With nobody active the pass has to ask all three, so the third animation's count goes from 0
    // to 1.
    b.active = false;
    c.active = false;
    EXPECT_FALSE(manager.anyActive());
    EXPECT_EQ(c.activeCalls, 1);

    manager.mAnimations.clear();
    EXPECT_FALSE(manager.anyActive());
}

TEST_F(AnimationManagerTest, StopAllStopsEveryAnimationOnce) {
    manager.stopAll();  // empty list: nothing to do
    manager.mAnimations = {&a, &b, &c};
    manager.stopAll();
    EXPECT_EQ(a.stopCalls, 1);
    EXPECT_EQ(b.stopCalls, 1);
    EXPECT_EQ(c.stopCalls, 1);
}

TEST_F(AnimationManagerTest, APassSkipsAnimationsAppendedDuringIt) {
    FakeAnimation late;
    a.onStop = [&] {
        // Enough entries to force the list to move its storage.
        for (int i = 0; i < 64; ++i) manager.mAnimations.push_back(&late);
    };
    manager.mAnimations = {&a, &b};
    // Asks for a capacity of two, so that the hook's appends reallocate during the pass. A pass
    // that held an iterator or pointer into the list would then read freed storage. The second
    // animation must still be reached at its old index.
    manager.mAnimations.shrink_to_fit();
    manager.stopAll();
    EXPECT_EQ(a.stopCalls, 1);
    EXPECT_EQ(b.stopCalls, 1);
    EXPECT_EQ(late.stopCalls, 0);
}

// An animation that takes entries out of the list in the middle of a pass:
// the pass must end at the list's current end, never visit what is gone.
TEST_F(AnimationManagerTest, APassEndsWhereTheShortenedListEnds) {
    zo::Timer::mIsPaused = true;
    struct Operation {
        const char* name;
        std::function<void(FakeAnimation&, std::function<void()>)> setHook;
        std::function<void(AnimationManager&)> run;
        std::function<int(const FakeAnimation&)> calls;
    };
    // One row for each kind of pass, so that the two removal scenarios below run against all
    // three. The animations stay inactive, because an active one would end anyActive early and
    // hide where the pass stops.
    const Operation operations[] = {
        {"update", [](FakeAnimation& x, std::function<void()> h) { x.onAdvance = h; },
         [](AnimationManager& m) { m.update(); },
         [](const FakeAnimation& x) { return static_cast<int>(x.advanced.size()); }},
        {"anyActive", [](FakeAnimation& x, std::function<void()> h) { x.onIsActive = h; },
         [](AnimationManager& m) { EXPECT_FALSE(m.anyActive()); },
         [](const FakeAnimation& x) { return x.activeCalls; }},
        {"stopAll", [](FakeAnimation& x, std::function<void()> h) { x.onStop = h; },
         [](AnimationManager& m) { m.stopAll(); },
         [](const FakeAnimation& x) { return x.stopCalls; }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        {
            // The first animation removes the two after it.
            AnimationManager m;
            FakeAnimation first, second, third;
            m.mAnimations = {&first, &second, &third};
            op.setHook(first, [&] { m.mAnimations.resize(1); });
            op.run(m);
            EXPECT_EQ(op.calls(first), 1);
            EXPECT_EQ(op.calls(second), 0);
            EXPECT_EQ(op.calls(third), 0);
        }
        {
            // The second animation removes itself: the third moves into the
            // visited position and the pass ends at the new size.
            AnimationManager m;
            FakeAnimation first, second, third;
            m.mAnimations = {&first, &second, &third};
            // After the erase the list is first, third, and the third sits at index 1, which has
            // just been visited. The next index, 2, equals the new size, so the pass ends and the
            // third is left out of this pass.
            op.setHook(second, [&] { m.mAnimations.erase(m.mAnimations.begin() + 1); });
            op.run(m);
            EXPECT_EQ(op.calls(first), 1);
            EXPECT_EQ(op.calls(second), 1);
            EXPECT_EQ(op.calls(third), 0);
        }
    }
}

TEST_F(AnimationManagerTest, DestroyingAManagerStopsNothing) {
    {
        // The inner scope ends the manager's life before the counts are read, while the
        // animations, being fixture members, live on.
        AnimationManager local;
        local.mAnimations = {&a, &b};
    }
    EXPECT_EQ(a.stopCalls, 0);
    EXPECT_EQ(b.stopCalls, 0);
}

}  // namespace
