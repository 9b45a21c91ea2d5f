/*
 * Checks the engine's small base classes without a GL context. A recording subclass of
 * LMISceneComponent logs what arrives when the host's on... entries are called, which shows the
 * order, the arguments and the touches that are dropped. The remaining tests cover the defaults of
 * the bare component and renderer, and the engine's static clock and matrices.
 */
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Drawable.h"
#include "engine/LMIRenderer.h"
#include "engine/LMISceneComponent.h"
#include "engine/Timer.h"

namespace {

// One logged call; arguments a slot does not have are 0, so that whole logs can be compared.
struct Call {
    const char* what;
    int a, b, c;
    // The text is compared, not the pointers, because equal literals need not share an address.
    bool operator==(const Call& o) const {
        return std::string(what) == o.what && a == o.a && b == o.b && c == o.c;
    }
};

// GoogleTest prints a failed comparison through this; without it the calls would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.what << "(" << c.a << ", " << c.b << ", " << c.c << ")";
}

class RecordingComponent : public Lumora::LMISceneComponent {
public:
    std::vector<Call> calls;
    bool empty = false;

    // The fourth value packs the stored size into one number: 320 and 240 give 3200240, while a
    // size not yet stored would give something else.
    void initSize(int width, int height) override {
        // The size is already stored when initSize runs.
        calls.push_back({"initSize", width, height, mWidth * 10000 + mHeight});
    }
    void updateScene() override { calls.push_back({"updateScene", 0, 0, 0}); }
    void drawScene() override { calls.push_back({"drawScene", 0, 0, 0}); }
    void touchEvent(int action, int x, int y) override {
        calls.push_back({"touchEvent", action, x, y});
    }
    bool isSceneEmpty() override { return empty; }
};

TEST(SceneComponent, EntriesReachTheirSlots) {
    RecordingComponent component;
    component.onInitScene(320, 240);
    component.onUpdateScene();
    component.onDrawScene();
    int x[] = {17, 99};
    int y[] = {23, 98};
    // Two pointers are down, but only the first, (17, 23), is passed on; 99 and 98 must not turn
    // up in the log.
    component.onTouchEvent(0, 2, 2, x, y);
    EXPECT_FALSE(component.isEmpty());
    component.empty = true;
    EXPECT_TRUE(component.isEmpty());

    const std::vector<Call> expected = {
        {"initSize", 320, 240, 320 * 10000 + 240},
        {"updateScene", 0, 0, 0},
        {"drawScene", 0, 0, 0},
        {"touchEvent", 2, 17, 23},
    };
    EXPECT_EQ(component.calls, expected);
}

// A pointer count of 0, or either coordinate array missing, must stop the event before the arrays
// are read.
TEST(SceneComponent, TouchWithoutAPointerIsDropped) {
    RecordingComponent component;
    int x[] = {5};
    int y[] = {6};
    component.onTouchEvent(0, 0, 1, x, y);
    component.onTouchEvent(0, 1, 1, nullptr, y);
    component.onTouchEvent(0, 1, 1, x, nullptr);
    EXPECT_TRUE(component.calls.empty());
}

// An unextended component takes every entry without a crash and counts as empty.
TEST(SceneComponent, DefaultSlotsDoNothingAndReportEmpty) {
    Lumora::LMISceneComponent component;
    component.onInitScene(8, 9);
    component.onUpdateScene();
    component.onDrawScene();
    int x[] = {1}, y[] = {2};
    component.onTouchEvent(0, 1, 0, x, y);
    EXPECT_TRUE(component.isEmpty());
}

TEST(Renderer, InitializeStoresSizeAndDrawCounts) {
    Lumora::LMIRenderer renderer;
    renderer.initialize(64.0f, 48.0f);
    renderer.draw();
    renderer.draw();
    EXPECT_FLOAT_EQ(renderer.width(), 64.0f);
    EXPECT_FLOAT_EQ(renderer.height(), 48.0f);
    EXPECT_EQ(renderer.drawCount(), 2);
}

TEST(EngineStatics, StartWithTheClockAndIdentityMatrices) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    EXPECT_GT(zo::Timer::mStartingCnt.tv_sec, 0);
    EXPECT_LE(zo::Timer::mStartingCnt.tv_sec, now.tv_sec);
    // The starting time must be less than ten minutes old, which tells a real clock reading from a
    // leftover constant.
    EXPECT_GT(zo::Timer::mStartingCnt.tv_sec, now.tv_sec - 600);
    EXPECT_FALSE(zo::Timer::mIsPaused);
    for (int i = 0; i < 16; ++i) {
        // In a 4 x 4 matrix of 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        const float expected = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(zo::Drawable::mIdentityMatrix[i], expected) << i;
        EXPECT_EQ(zo::Drawable::mProjectionMatrix[i], expected) << i;
        EXPECT_EQ(zo::Drawable::mViewMatrix[i], expected) << i;
    }
}

}  // namespace
