// The automatic painter's plans, read without a scene: what they lay where,
// and that they are gestures the scene takes as meant.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/AutoPainter.h"
#include "host/tests/TestLandscape.h"

namespace {

using host::AutoPlan;
using host::AutoStyle;
using host::GestureKind;
using host::StrokeKind;

struct Named {
    const char* name;
    host::Image picture;
};

// The pictures are made anew on each call, so a test can't change what another gets. They range
// from busy to quite empty, and from landscape through square to portrait, because a rule tied to
// the width alone would show up only when the shape changes.
std::vector<Named> pictures() {
    host::Image grey(200, 120);
    // Every fourth byte is alpha: bytes 0, 1 and 2 of a pixel get 128 and byte 3 gets 255, which
    // makes an opaque grey with no edge anywhere.
    for (size_t i = 0; i < grey.rgba.size(); ++i) grey.rgba[i] = (i % 4 == 3) ? 255 : 128;
    return {{"landscape", hosttest::landscape(320, 200)},
            {"portrait landscape", hosttest::landscape(180, 320)},
            {"flat and busy", hosttest::flatAndBusy(300, 200)},
            {"two colours", hosttest::twoColours(256, 256, 30.0)},
            {"grey", grey}};
}

const AutoStyle kStyles[] = {AutoStyle::Loose, AutoStyle::Detailed};

// Makes a plan in two steps: the style gives a drop-size factor for this picture, and the factor
// gives the base drop in pixels that the planner works from. For Detailed at 320 by 200 the factor
// is 0.5, so the drop is 0.5 x 0.175 x 320 = 28 pixels. A factor of 0 leaves the size to the
// scene's own rule.
AutoPlan plan(const host::Image& picture, AutoStyle style, unsigned seed) {
    const double factor = host::autoStyleDropSize(style, picture.width, picture.height);
    return host::planPainting(picture, host::baseDropPixels(picture.width, picture.height, factor),
                              style, seed);
}

// Joins the formatted events into one string, one a line, so that two plans can be compared whole.
// It covers the script only; a difference found just in the list of strokes would not show here.
std::string describe(const AutoPlan& plan) {
    std::string text;
    for (const auto& e : plan.script.events) text += host::formatGesture(e) + "\n";
    return text;
}

TEST(AutoPlan, SameSeedGivesTheSamePlanAnotherSeedAnother) {
    for (const Named& p : pictures()) {
        for (AutoStyle style : kStyles) {
            SCOPED_TRACE(std::string(p.name) + ", " + host::autoStyleName(style));
            const std::string first = describe(plan(p.picture, style, 5));
            // Two empty plans would also be equal, so the comparison below means something only
            // once this holds.
            EXPECT_FALSE(first.empty());
            EXPECT_EQ(describe(plan(p.picture, style, 5)), first);
            EXPECT_NE(describe(plan(p.picture, style, 6)), first);
        }
    }
}

// Each gesture as the scene reads it: a finger goes down, moves, comes up;
// a pen enters, moves, leaves; nothing overlaps; every move is long enough
// to lay its drop; frames never decrease; all on the surface.
TEST(AutoPlan, GesturesAreWellFormedAndReachMostOfThePicture) {
    for (const Named& p : pictures()) {
        for (AutoStyle style : kStyles) {
            SCOPED_TRACE(std::string(p.name) + ", " + host::autoStyleName(style));
            const AutoPlan a = plan(p.picture, style, 11);
            EXPECT_GE(a.expectedCoverage, 0.9);
            // Follows what is on the surface. Each kind of event is allowed from one state only,
            // and the state moves on even after a failed check, so one misplaced event does not
            // make all the later ones fail.
            enum { Idle, Touching, Hovering } state = Idle;
            long frame = 0;
            float lastX = 0, lastY = 0;
            for (const auto& e : a.script.events) {
                SCOPED_TRACE(host::formatGesture(e));
                // Equal frames pass: several events may share a frame, as long as none goes back.
                EXPECT_GE(e.frame, frame);
                frame = e.frame;
                EXPECT_TRUE(e.x >= 0.0f && e.x <= 1.0f && e.y >= 0.0f && e.y <= 1.0f);
                // Distances in surface widths, as the scene measures them.
                const float d = std::hypot(
                    (e.x - lastX), (e.y - lastY) * float(p.picture.height) / p.picture.width);
                switch (e.kind) {
                    case GestureKind::Down:
                        EXPECT_EQ(state, Idle);
                        state = Touching;
                        break;
                    case GestureKind::Move:
                        EXPECT_EQ(state, Touching);
                        // The least length is a fraction of the width: on the 320 pixel landscape
                        // a finger has to travel more than 0.026 x 320 = 8.32 pixels.
                        EXPECT_GT(d, 0.026f);
                        break;
                    case GestureKind::Up:
                        EXPECT_EQ(state, Touching);
                        state = Idle;
                        break;
                    case GestureKind::HoverEnter:
                        EXPECT_EQ(state, Idle);
                        state = Hovering;
                        break;
                    case GestureKind::HoverMove:
                        EXPECT_EQ(state, Hovering);
                        // A pen's moves may be shorter than a finger's: 0.016 x 320 = 5.12 pixels
                        // on the same picture.
                        EXPECT_GT(d, 0.016f);
                        break;
                    case GestureKind::HoverExit:
                        EXPECT_EQ(state, Hovering);
                        state = Idle;
                        break;
                    default:
                        // Second-finger events, resets, fades and brush changes end here: a plan
                        // may hold only the six kinds above.
                        ADD_FAILURE() << "not a gesture of the painter";
                }
                // Kept for every event, not just moves, so the first move of a gesture is measured
                // from where it went down or entered. The jump from one gesture to the next is not
                // checked, since those two cases don't look at d.
                lastX = e.x;
                lastY = e.y;
            }
            // The last gesture has to be finished too; the loop alone would accept a plan that
            // ends with a finger down or a pen hovering.
            EXPECT_EQ(state, Idle);
        }
    }
}

// The distance of (x, y), fractions of a square surface, from the line
// through the centre at angle degrees, and the angle between a segment and
// that line.
double offLine(double x, double y, double angle) {
    // The line's normal is (-sin, cos), so the distance is the size of the dot product with it. At
    // angle 0 the point (0.2, 0.53) gives 0.03, whatever its x. This holds for a square only,
    // where a fraction of the width and one of the height are the same length.
    const double a = angle * M_PI / 180.0;
    return std::fabs(-(x - 0.5) * std::sin(a) + (y - 0.5) * std::cos(a));
}
double turnFromLine(double dx, double dy, double angle) {
    const double a = angle * M_PI / 180.0;
    // The absolute value makes a stroke drawn backwards along the line count as parallel. A
    // segment (1, 1) against a line at 0 degrees gives 0.707, which is 45 degrees.
    const double c = std::fabs(dx * std::cos(a) + dy * std::sin(a)) / std::hypot(dx, dy);
    // Rounding can leave the cosine just above 1, where acos would return NaN, hence the limit.
    return std::acos(std::min(1.0, c)) * 180.0 / M_PI;
}

TEST(AutoPlan, StrokesFollowTheEdge) {
    for (double angle : {0.0, 30.0, 90.0, 135.0}) {
        for (AutoStyle style : kStyles) {
            SCOPED_TRACE("edge at " + std::to_string(angle) + " degrees, " +
                         host::autoStyleName(style));
            const AutoPlan a = plan(hosttest::twoColours(256, 256, angle), style, 3);
            // Counted so that a plan without edge strokes fails at the end instead of passing
            // because nothing was looked at.
            int strokes = 0;
            for (const auto& s : a.strokes) {
                if (s.kind != StrokeKind::Edge) continue;
                ++strokes;
                // Points are stored flat as x, y, x, y, so the index goes up by two. A stroke of
                // three points has six numbers: points start at 0, 2 and 4, and segments at 0 and
                // 2, the last point having no successor.
                for (size_t i = 0; i + 1 < s.points.size(); i += 2) {
                    // On 256 pixels 0.03 is about 7.7 pixels to either side of the edge.
                    EXPECT_LT(offLine(s.points[i], s.points[i + 1], angle), 0.03)
                        << "point " << i / 2;
                    if (i + 3 < s.points.size()) {
                        EXPECT_LT(turnFromLine(s.points[i + 2] - s.points[i],
                                               s.points[i + 3] - s.points[i + 1], angle),
                                  15.0)
                            << "segment " << i / 2;
                    }
                }
            }
            EXPECT_GE(strokes, 1);
        }
    }
}

TEST(AutoPlan, WashesGoOnFlatPartsStrokesAndDabsOnDetail) {
    for (AutoStyle style : kStyles) {
        SCOPED_TRACE(host::autoStyleName(style));
        const AutoPlan a = plan(hosttest::flatAndBusy(300, 200), style, 9);
        int flatWashes = 0, busyWashes = 0, dabs = 0;
        for (const auto& s : a.strokes) {
            // The conditional picks one of the two counters and the ++ applies to the one picked.
            // A wash belongs to the half where its first point lies; the stripes begin at x 150 of
            // 300, which is 0.5.
            if (s.kind == StrokeKind::Wash) (s.points[0] < 0.5f ? flatWashes : busyWashes)++;
            if (s.kind == StrokeKind::Dab) ++dabs;
            // A dab starts on the stripes; strokes keep to them and their border.
            if (s.kind != StrokeKind::Wash) {
                // The limit is pixel 135 of 300, which leaves 15 pixels on the flat side for paint
                // that follows the border.
                EXPECT_GT(s.points[0], 0.45f);
            }
            if (s.kind == StrokeKind::Edge) {
                // Only the even entries are x positions; y is free, since the stripes run the full
                // height.
                for (size_t i = 0; i < s.points.size(); i += 2) EXPECT_GT(s.points[i], 0.45f);
            }
        }
        EXPECT_GT(flatWashes, busyWashes);
        EXPECT_GE(dabs, 1);
    }
    // A picture with no structure gets washes only.
    host::Image grey(200, 120);
    for (size_t i = 0; i < grey.rgba.size(); ++i) grey.rgba[i] = (i % 4 == 3) ? 255 : 128;
    for (const auto& s : plan(grey, AutoStyle::Detailed, 1).strokes)
        EXPECT_EQ(s.kind, StrokeKind::Wash);
}

TEST(AutoPlan, DetailedLaysMoreAndSmallerPaintThanLoose) {
    const host::Image picture = hosttest::landscape(320, 200);
    // Each comparison adds 0 or 1, so n is the number of strokes of that kind.
    auto count = [](const AutoPlan& a, StrokeKind kind) {
        int n = 0;
        for (const auto& s : a.strokes) n += s.kind == kind;
        return n;
    };
    // Picture and seed are the same for both, so the style alone accounts for any difference in
    // the counts.
    const AutoPlan loose = plan(picture, AutoStyle::Loose, 4),
                   detailed = plan(picture, AutoStyle::Detailed, 4);
    EXPECT_GT(count(detailed, StrokeKind::Wash), count(loose, StrokeKind::Wash));
    EXPECT_GT(count(detailed, StrokeKind::Edge), count(loose, StrokeKind::Edge));
    EXPECT_GT(count(detailed, StrokeKind::Dab), count(loose, StrokeKind::Dab));
    EXPECT_EQ(host::autoStyleDropSize(AutoStyle::Loose, 320, 200), 0.0);
    // Half the scene's own drop of 0.28 x 200 pixels, as a factor of 0.175 x 320.
    EXPECT_NEAR(host::autoStyleDropSize(AutoStyle::Detailed, 320, 200), 0.5, 1e-9);
}

// The factors behind the expected sizes: 0.28 x 1080 = 302.4 for both orientations, 0.28 x 1000 x
// 9/16 = 157.5 on the square, and 3 x 0.175 x 1080 = 567 once a factor is given.
TEST(AutoPlan, BaseDropFollowsTheScenesSizeRule) {
    struct Case {
        int width, height;
        double factor;
        float pixels;
    } const cases[] = {
        {1080, 1920, 0.0, 302.4f},  // the shorter side
        {1920, 1080, 0.0, 302.4f},
        {1000, 1000, 0.0, 157.5f},  // 9/16 on a square
        {1080, 1920, 3.0, 567.0f},  // the drop-size control: of the width
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(host::baseDropPixels(c.width, c.height, c.factor), c.pixels, 0.01f)
            << c.width << "x" << c.height << " factor " << c.factor;
    }
}

TEST(AutoStyleWords, NamesReadBackAndOthersAreRefused) {
    for (AutoStyle style : kStyles) {
        // Starts as the other style, so a parser that returned true without storing its answer
        // would be caught.
        AutoStyle read = style == AutoStyle::Loose ? AutoStyle::Detailed : AutoStyle::Loose;
        EXPECT_TRUE(host::parseAutoStyle(host::autoStyleName(style), read));
        EXPECT_EQ(read, style);
    }
    // Names have to match exactly: a capital, a shortened word or a blank at the end is enough to
    // be refused.
    for (const char* word : {"", "Loose", "detail", "loose "}) {
        AutoStyle read = AutoStyle::Loose;
        EXPECT_FALSE(host::parseAutoStyle(word, read)) << "'" << word << "'";
    }
}

}  // namespace
