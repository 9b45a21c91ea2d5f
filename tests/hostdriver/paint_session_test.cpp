// The live painting's steps back and forward, its history and its pacing:
// a step back must leave exactly the picture of the session without that
// step, frame for frame, as a plain run of the remaining events paints it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/LMTextureManager.h"
#include "hostdriver/FramePacer.h"
#include "hostdriver/PaintSession.h"
#include "hostdriver/UndoHistory.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"
#include "support/HeadlessGL.h"

namespace {

using hostkit::FramePacer;
using hostkit::GestureEvent;
using hostkit::GestureKind;
using hostkit::UndoHistory;

GestureEvent event(GestureKind kind, float x = 0.5f, float y = 0.5f) {
    GestureEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// Kinds by a letter each, for the tables: d m u down/move/up, D M U the
// other set, e h x hover enter/move/exit, f fade-out, r reset, p a
// parameter, c a lost context.
GestureKind kindOf(char letter) {
    switch (letter) {
        case 'd':
            return GestureKind::Down;
        case 'm':
            return GestureKind::Move;
        case 'u':
            return GestureKind::Up;
        case 'D':
            return GestureKind::AltDown;
        case 'M':
            return GestureKind::AltMove;
        case 'U':
            return GestureKind::AltUp;
        case 'e':
            return GestureKind::HoverEnter;
        case 'h':
            return GestureKind::HoverMove;
        case 'x':
            return GestureKind::HoverExit;
        case 'f':
            return GestureKind::FadeOut;
        case 'r':
            return GestureKind::Reset;
        case 'p':
            return GestureKind::Parameter;
        default:
            return GestureKind::ContextLost;
    }
}

char letterOf(GestureKind kind) {
    for (char c : std::string("dmuDMUehxfrpc")) {
        if (kindOf(c) == kind) return c;
    }
    return '?';
}

TEST(UndoHistory, TakesBackAndBringsBackWholeSteps) {
    // Recorded events and "<" undo, ">" redo; what the session is after,
    // and whether the last undo or redo did anything.
    struct Case {
        const char* name;
        const char* script;
        const char* remains;
        bool lastDone;
    };
    const Case cases[] = {
        {"a touch from down to up", "dmmu dmu <", "dmmu", true},
        {"brought back", "dmmu dmu < >", "dmmudmu", true},
        {"back to nothing, and no further", "du du < < <", "", false},
        {"either set of touches", "du DMU <", "du", true},
        {"a hover pass", "du ehhx <", "du", true},
        {"a fade-out and a reset are steps alone", "du f r < <", "du", true},
        {"a brush change is no step and stays", "du p du < <", "p", true},
        {"a lost context is no step and stays", "du c < ", "c", true},
        {"a new step forgets what was taken back", "du du < du >", "dudu", false},
        {"a brush change does not", "du du < p >", "dudup", true},
        {"the latest taken back comes first", "du eh x f < < >", "duehx", true},
        {"a stroke not yet ended is not taken back", "du dm <", "dudm", false},
        {"a move with no start belongs to no step", "hx du <", "hx", true},
        {"a step begun ends the one still open", "dm f <", "dm", true},
    };
    for (const Case& c : cases) {
        UndoHistory history;
        bool done = false;
        for (char letter : std::string(c.script)) {
            if (letter == ' ') continue;
            if (letter == '<')
                done = history.undo();
            else if (letter == '>')
                done = history.redo();
            else
                history.record(event(kindOf(letter)));
        }
        std::string remains;
        for (const GestureEvent& e : history.events()) remains += letterOf(e.kind);
        EXPECT_EQ(remains, c.remains) << c.name;
        EXPECT_EQ(done, c.lastDone) << c.name;
    }
}

TEST(UndoHistory, OpenStrokeEndsWhereItLastWas) {
    struct Case {
        const char* name;
        std::vector<GestureEvent> events;
        GestureKind ending;
    };
    const Case cases[] = {
        {"touch",
         {event(GestureKind::Down, 0.1f, 0.2f), event(GestureKind::Move, 0.3f, 0.4f)},
         GestureKind::Up},
        {"other set", {event(GestureKind::AltDown, 0.3f, 0.4f)}, GestureKind::AltUp},
        {"hover",
         {event(GestureKind::HoverEnter, 0.0f, 0.0f), event(GestureKind::HoverMove, 0.3f, 0.4f)},
         GestureKind::HoverExit},
    };
    for (const Case& c : cases) {
        UndoHistory history;
        for (const GestureEvent& e : c.events) history.record(e);
        ASSERT_TRUE(history.stepOpen()) << c.name;
        const GestureEvent closing = history.closingEvent(77);
        EXPECT_EQ(closing.kind, c.ending) << c.name;
        EXPECT_EQ(closing.frame, 77) << c.name;
        EXPECT_FLOAT_EQ(closing.x, 0.3f) << c.name;
        EXPECT_FLOAT_EQ(closing.y, 0.4f) << c.name;
        history.record(closing);
        EXPECT_FALSE(history.stepOpen()) << c.name;
        EXPECT_TRUE(history.undo()) << c.name;
        EXPECT_TRUE(history.events().empty()) << c.name;
    }
}

// Steps of the pacer over refreshes at a rate, from 0 for one second
// (both ends included), with the refresh times off by jitter milliseconds
// alternately early and late.
struct PacedSecond {
    int steps = 0;
    int mostAtOnce = 0;
};
PacedSecond paceOneSecond(double hertz, double jitter) {
    FramePacer pacer;
    PacedSecond out;
    const int refreshes = int(hertz + 0.5);
    for (int k = 0; k <= refreshes; ++k) {
        const double wobble = (k == 0 || k == refreshes) ? 0.0 : (k % 2 ? jitter : -jitter);
        const int steps = pacer.stepsDue(k * 1000.0 / hertz + wobble);
        out.steps += steps;
        out.mostAtOnce = std::max(out.mostAtOnce, steps);
    }
    return out;
}

TEST(FramePacer, StepsSixtyTimesASecondAtAnyRefreshRate) {
    // 61: the steps at 0 ms and at 1000 ms both count.
    struct Case {
        double hertz;
        double jitter;
        int steps;
        int mostAtOnce;
    };
    const Case cases[] = {
        {60, 0, 61, 1},  {60, 2, 61, 1},  {120, 0, 61, 1}, {120, 1, 61, 1}, {144, 0, 61, 1},
        {144, 1, 61, 1}, {240, 0, 61, 1}, {30, 0, 61, 2},  {30, 3, 61, 2},  {20, 0, 61, 3},
    };
    for (const Case& c : cases) {
        const PacedSecond paced = paceOneSecond(c.hertz, c.jitter);
        EXPECT_EQ(paced.steps, c.steps) << c.hertz << " Hz, jitter " << c.jitter << " ms";
        EXPECT_EQ(paced.mostAtOnce, c.mostAtOnce) << c.hertz << " Hz, jitter " << c.jitter << " ms";
    }
}

TEST(FramePacer, RestAndStallStartTheStepsAfresh) {
    FramePacer pacer;
    EXPECT_EQ(pacer.stepsDue(0.0), 1);
    EXPECT_EQ(pacer.stepsDue(5.0), 0);
    EXPECT_NEAR(pacer.millisecondsToNextStep(5.0), FramePacer::kStepMilliseconds * 0.75 - 5.0,
                1e-9);
    // Woken after a rest, the first step comes at once, not a backlog.
    pacer.rest();
    EXPECT_EQ(pacer.millisecondsToNextStep(9000.0), 0.0);
    EXPECT_EQ(pacer.stepsDue(9000.0), 1);
    EXPECT_EQ(pacer.stepsDue(9000.0 + FramePacer::kStepMilliseconds), 1);
    // A stall of a second: a few steps, then the grid starts from there.
    const double late = 10000.0;
    EXPECT_EQ(pacer.stepsDue(late), FramePacer::kMostStepsAtOnce);
    EXPECT_EQ(pacer.stepsDue(late + 1.0), 0);
    EXPECT_EQ(pacer.stepsDue(late + FramePacer::kStepMilliseconds), 1);
}

constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr unsigned kSeed = 5;

// Runs a script on a live session: "d X Y" "m X Y" "u X Y" touches, "z V"
// the drop size, "n N" N frames, "<" undo, ">" redo; then the screen.
class PaintSessionReplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.create(kWidth, kHeight)) << gl.error(); }
    void TearDown() override { Lumora::LMTextureManager::ReleaseInstance(); }

    // restarts: how often the scene was started, the first start included.
    std::vector<uint8_t> run(const std::string& script, bool* lastDone = nullptr,
                             int* restarts = nullptr) {
        hostkit::SceneDriver driver;
        driver.holdEventsDuringSetUp(true);
        const hostkit::Plugin& plugin = hostkit::Plugin::instance();
        std::string error;
        // As at the start: without the brush changes made since, which the
        // replay makes again at their frames.
        int starts = 0;
        auto restart = [&](std::string& problem) {
            ++starts;
            if (!driver.start(plugin, pictures, kWidth, kHeight, &kSeed, problem)) return false;
            driver.keepComponentParameters({});
            return true;
        };
        EXPECT_TRUE(restart(error)) << error;
        hostkit::PaintSession session(driver, restart);
        std::istringstream words(script);
        std::string word;
        while (words >> word) {
            if (word == "<" || word == ">") {
                const bool done = word == "<" ? session.undo() : session.redo();
                if (lastDone) *lastDone = done;
            } else if (word == "n") {
                // As a host does before it draws.
                session.catchUp(error);
                EXPECT_TRUE(error.empty()) << error;
                int frames = 0;
                words >> frames;
                for (int k = 0; k < frames; ++k) session.drawFrame();
            } else if (word == "z") {
                GestureEvent e = event(GestureKind::Parameter);
                e.parameter = 5;
                words >> e.value;
                session.deliver(e);
            } else {
                GestureEvent e = event(kindOf(word[0]));
                words >> e.x >> e.y;
                session.deliver(e);
            }
        }
        // The frame after the last is what the window shows next.
        session.catchUp(error);
        EXPECT_TRUE(error.empty()) << error;
        session.drawFrame();
        std::vector<uint8_t> screen = testsupport::readPixels(0, 0, kWidth, kHeight);
        driver.stop();
        if (restarts) *restarts = starts;
        return screen;
    }

    testsupport::HeadlessGL gl{kWidth, kHeight};
    hostkit::GeneratedPictures pictures;
};

TEST_F(PaintSessionReplay, StepBackPaintsTheSessionWithoutTheStep) {
    // The live session with its steps, and the same frames without them.
    // restarts: the scene's starts in the live run, the first included.
    struct Case {
        const char* name;
        const char* live;
        const char* plain;
        bool lastDone;
        int restarts;
    };
    const Case cases[] = {
        {"the second of two taps", "d .3 .4 n 4 u .3 .4 n 60 d .7 .5 n 4 u .7 .5 n 30 <",
         "d .3 .4 n 4 u .3 .4 n 60 n 4 n 30", true, 2},
        {"brought back", "d .3 .4 n 4 u .3 .4 n 60 d .7 .5 n 4 u .7 .5 n 30 < n 10 >",
         "d .3 .4 n 4 u .3 .4 n 60 d .7 .5 n 4 u .7 .5 n 30 n 10", true, 3},
        {"taken back while the paint is wet", "d .3 .4 n 4 u .3 .4 n 3 d .7 .5 n 2 u .7 .5 n 2 <",
         "d .3 .4 n 4 u .3 .4 n 3 n 2 n 2", true, 2},
        {"a stroke still held ends and goes", "d .3 .4 n 4 u .3 .4 n 20 d .5 .5 n 3 m .6 .6 n 3 <",
         "d .3 .4 n 4 u .3 .4 n 20 n 3 n 3", true, 2},
        {"a brush change before the step stays",
         "d .3 .4 n 4 u .3 .4 n 20 z 0.3 n 5 d .7 .5 n 4 u .7 .5 n 30 <",
         "d .3 .4 n 4 u .3 .4 n 20 z 0.3 n 5 n 4 n 30", true, 2},
        {"a new tap forgets the step taken back",
         "d .3 .4 n 4 u .3 .4 n 20 d .7 .5 n 4 u .7 .5 n 10 < d .5 .2 n 4 u .5 .2 n 5 >",
         "d .3 .4 n 4 u .3 .4 n 20 n 4 n 10 d .5 .2 n 4 u .5 .2 n 5", false, 2},
        {"steps taken together replay once",
         "d .3 .4 n 4 u .3 .4 n 20 d .7 .5 n 4 u .7 .5 n 10 < < > n 3",
         "d .3 .4 n 4 u .3 .4 n 20 n 4 n 10 n 3", true, 2},
    };
    for (const Case& c : cases) {
        bool done = !c.lastDone;
        int restarts = 0;
        const std::vector<uint8_t> live = run(c.live, &done, &restarts);
        const std::vector<uint8_t> plain = run(c.plain);
        EXPECT_EQ(done, c.lastDone) << c.name;
        EXPECT_EQ(restarts, c.restarts) << c.name;
        ASSERT_EQ(live.size(), plain.size());
        size_t differing = 0;
        for (size_t i = 0; i < live.size(); ++i) differing += live[i] != plain[i];
        EXPECT_EQ(differing, 0u) << c.name;
    }
}

}  // namespace
