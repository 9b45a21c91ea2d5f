// What a painter sees on the pictures people have: the whole component on
// a real context, painting over plain and generated pictures, with the
// paint measured on the screen it leaves.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "hostkit/GeneratedPictures.h"
#include "support/HeadlessGL.h"
#include "testkit/ComponentSession.h"

namespace {

using hostkit::ComponentSession;
using hostkit::Picture;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
// A channel further than this from the picture counts as paint.
constexpr int kPaintThreshold = 14;

Picture plain(uint8_t r, uint8_t g, uint8_t b) {
    Picture p(kWidth, kHeight);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = 255;
    }
    return p;
}

// The generated picture with every channel scaled: 0.25 makes a dark
// picture of the same shapes and colours.
Picture scaled(float factor) {
    Picture p = hostkit::makeBackground(kWidth, kHeight);
    for (size_t i = 0; i < p.rgba.size(); ++i) {
        if (i % 4 != 3) p.rgba[i] = static_cast<uint8_t>(std::lround(p.rgba[i] * factor));
    }
    return p;
}

// RGBA bytes of the screen, bottom row first.
using Screen = std::vector<uint8_t>;

int luminance(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000; }
int chroma(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

// A component on a picture of its own; the first frame shows the picture
// alone and is kept as what the paint is measured against.
class Canvas {
public:
    explicit Canvas(const Picture& picture, unsigned seed = 7u) : session(picture) {
        session.frame();
        bare = screen();
        session.frame();
        std::srand(seed);  // the same masks and stroke sizes in every run
    }
    static Screen screen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return testsupport::readPixels(0, 0, kWidth, kHeight);
    }
    const uint8_t* at(const Screen& s, int x, int y) const {
        return &s[(static_cast<size_t>(y) * kWidth + x) * 4];
    }
    int difference(const Screen& s, int x, int y) const {
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(at(s, x, y)[c] - at(bare, x, y)[c]));
        return most;
    }
    std::vector<bool> painted(const Screen& s) const {
        std::vector<bool> mask(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mask[static_cast<size_t>(y) * kWidth + x] = difference(s, x, y) > kPaintThreshold;
        return mask;
    }
    // A drag of steps moves, one a frame, from (x0, y0) to (x1, y1).
    void drag(float x0, float y0, float x1, float y1, int steps) {
        session.touch(0, x0, y0);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            session.touch(2, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            session.frame();
        }
        session.touch(1, x1, y1);
    }
    void rest() { ASSERT_LT(session.runUntilRest(1500), 1500) << "never came to rest"; }

    ComponentSession session;
    Screen bare;
};

int count(const std::vector<bool>& mask) {
    return static_cast<int>(std::count(mask.begin(), mask.end(), true));
}

int median(std::vector<int> values) {
    if (values.empty()) return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The mask grown (grow > 0) or shrunk (grow < 0) by |grow| pixels, over a
// square; beyond the screen counts as unpainted.
std::vector<bool> morph(const std::vector<bool>& mask, int grow) {
    const bool hit = grow > 0;  // growing: any painted; shrinking: any bare
    const int r = std::abs(grow);
    auto index = [](int x, int y) { return static_cast<size_t>(y) * kWidth + x; };
    auto pass = [&](const std::vector<bool>& in, bool across) {
        std::vector<bool> out(in.size());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool found = false;
                for (int d = -r; d <= r && !found; ++d) {
                    const int xx = across ? x + d : x, yy = across ? y : y + d;
                    const bool inside = xx >= 0 && xx < kWidth && yy >= 0 && yy < kHeight;
                    found = inside ? in[index(xx, yy)] == hit : !hit;
                }
                out[index(x, y)] = found ? hit : !hit;
            }
        return out;
    };
    return pass(pass(mask, true), false);
}

// Luminance minus its mean over the (2 radius + 1)-pixel square around:
// the fine texture of a screen.
std::vector<double> highPass(const Canvas& canvas, const Screen& s, int radius) {
    std::vector<double> out(static_cast<size_t>(kWidth) * kHeight, 0.0);
    for (int y = radius; y < kHeight - radius; ++y)
        for (int x = radius; x < kWidth - radius; ++x) {
            double sum = 0.0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    sum += luminance(canvas.at(s, x + dx, y + dy));
            const int n = (2 * radius + 1) * (2 * radius + 1);
            out[static_cast<size_t>(y) * kWidth + x] = luminance(canvas.at(s, x, y)) - sum / n;
        }
    return out;
}

// Cracks: pixels of runs much darker than their surroundings inside a
// wash, 8-connected and at least 20 pixels long. The paper's grain darkens
// specks of a few pixels; a line runs on.
int thinDarkLines(const Canvas& canvas, const Screen& s, const std::vector<bool>& inside) {
    const std::vector<double> fine = highPass(canvas, s, 5);
    std::vector<bool> dark(inside.size());
    for (size_t i = 0; i < inside.size(); ++i) dark[i] = inside[i] && fine[i] < -12.0;
    // Pixels in 8-connected runs of at least kLine pixels.
    constexpr int kLine = 20;
    int lines = 0;
    std::vector<bool> seen(dark.size());
    for (size_t start = 0; start < dark.size(); ++start) {
        if (!dark[start] || seen[start]) continue;
        std::vector<size_t> run{start}, todo{start};
        seen[start] = true;
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || xx >= kWidth || yy < 0 || yy >= kHeight) continue;
                    const size_t j = static_cast<size_t>(yy) * kWidth + xx;
                    if (dark[j] && !seen[j]) {
                        seen[j] = true;
                        run.push_back(j);
                        todo.push_back(j);
                    }
                }
        }
        if (static_cast<int>(run.size()) >= kLine) lines += static_cast<int>(run.size());
    }
    return lines;
}

class PaintOnPictures : public testsupport::GLTest {
protected:
    int surfaceWidth() const override { return kWidth; }
    int surfaceHeight() const override { return kHeight; }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        testsupport::GLTest::TearDown();
    }
};

// A wash of a tap and a drag across the middle, left to dry.
void paintWash(Canvas& canvas) {
    canvas.session.tap(0.35f, 0.4f);
    for (int i = 0; i < 10; ++i) canvas.session.frame();
    canvas.drag(0.2f, 0.6f, 0.8f, 0.5f, 20);
    canvas.rest();
}

TEST_F(PaintOnPictures, PaintTakesItsColourFromThePicture) {
    // Median over the painted pixels of the channels' spread, and of red
    // minus blue: the paint's colour where the paint is.
    struct Case {
        const char* what;
        uint8_t r, g, b;
        float saturation;  // below 0: the preset's
        int minChroma, maxChroma;
        int minWarmth, maxWarmth;  // red minus blue
    };
    const Case cases[] = {
        // A neutral picture gives neutral paint, light or dark.
        {"mid grey", 128, 128, 128, -1.0f, 0, 4, -4, 4},
        {"light grey", 200, 200, 200, -1.0f, 0, 4, -4, 4},
        {"dark grey", 60, 60, 60, -1.0f, 0, 4, -4, 4},
        // A light blue stays blue (it turned grey), a warm picture warm.
        {"light blue", 150, 190, 230, -1.0f, 40, 255, -255, -40},
        {"warm", 200, 130, 70, -1.0f, 60, 255, 60, 255},
        // Saturation 0 gives grey paint, on a coloured picture too.
        {"warm, saturation 0", 200, 130, 70, 0.0f, 0, 4, -4, 4},
        {"light blue, saturation 0", 150, 190, 230, 0.0f, 0, 4, -4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(plain(c.r, c.g, c.b));
        if (c.saturation >= 0.0f) canvas.session.component().setParameter(2, c.saturation);
        paintWash(canvas);
        const Screen s = Canvas::screen();
        const std::vector<bool> mask = canvas.painted(s);
        ASSERT_GT(count(mask), kWidth * kHeight / 10);
        std::vector<int> chromas, warmths;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!mask[static_cast<size_t>(y) * kWidth + x]) continue;
                const uint8_t* p = canvas.at(s, x, y);
                chromas.push_back(chroma(p));
                warmths.push_back(p[0] - p[2]);
            }
        }
        EXPECT_GE(median(chromas), c.minChroma);
        EXPECT_LE(median(chromas), c.maxChroma);
        EXPECT_GE(median(warmths), c.minWarmth);
        EXPECT_LE(median(warmths), c.maxWarmth);
    }
}

TEST_F(PaintOnPictures, PaintShowsOnADarkPictureAsOnABrightOneWithoutFoggingIt) {
    // The same wash on the generated picture and on a copy of it at a
    // quarter of its brightness, over where the bright picture was
    // painted. The change (mean channel difference) is taken against each
    // picture's own mean channel level: counted in levels alone, a quarter
    // of the brightness could only change as much as the bright picture by
    // a lift far above its own level, a pale fog (the dark picture's
    // lightness went from 26 to 40). Lighter the dark picture may not be.
    Canvas bright(scaled(1.0f));
    paintWash(bright);
    const Screen brightScreen = Canvas::screen();
    const std::vector<bool> mask = bright.painted(brightScreen);
    ASSERT_GT(count(mask), kWidth * kHeight / 10);
    // Mean channel difference from what, and mean lightness, under the mask.
    auto under = [&](const Canvas& canvas, const Screen& s, const Screen& from, double& lightness) {
        double sum = 0.0, light = 0.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!mask[static_cast<size_t>(y) * kWidth + x]) continue;
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(canvas.at(s, x, y)[c] - canvas.at(from, x, y)[c]);
                light += luminance(canvas.at(s, x, y));
            }
        lightness = light / count(mask);
        return sum / (3.0 * count(mask));
    };
    const Screen black(brightScreen.size(), 0);
    double brightLight = 0.0, brightBare = 0.0;
    const double onBright = under(bright, brightScreen, bright.bare, brightLight);
    const double brightLevel = under(bright, bright.bare, black, brightBare);

    Canvas dark(scaled(0.25f));
    paintWash(dark);
    const Screen darkScreen = Canvas::screen();
    double darkLight = 0.0, darkBare = 0.0;
    const double onDark = under(dark, darkScreen, dark.bare, darkLight);
    const double darkLevel = under(dark, dark.bare, black, darkBare);
    EXPECT_GT(onBright, 10.0);
    EXPECT_GT(onDark / darkLevel, 0.6 * onBright / brightLevel)
        << "bright " << onBright << " of " << brightLevel << ", dark " << onDark << " of "
        << darkLevel;
    EXPECT_LT(darkLight, 1.1 * darkBare) << "lightness " << darkBare << " to " << darkLight;
}

TEST_F(PaintOnPictures, GrainIsFixedToThePaperAndOnlyUnderPaint) {
    Canvas canvas(plain(110, 110, 110));
    canvas.session.tap(0.5f, 0.45f);
    for (int i = 0; i < 40; ++i) canvas.session.frame();
    const Screen early = Canvas::screen();
    for (int i = 0; i < 12; ++i) canvas.session.frame();
    const Screen later = Canvas::screen();
    canvas.rest();
    const Screen dry = Canvas::screen();

    // Inside the paint, away from its edge, in both frames.
    std::vector<bool> inside = morph(canvas.painted(early), -6);
    const std::vector<bool> laterInside = morph(canvas.painted(later), -6);
    for (size_t i = 0; i < inside.size(); ++i) inside[i] = inside[i] && laterInside[i];
    ASSERT_GT(count(inside), kWidth * kHeight / 40);
    const std::vector<double> a = highPass(canvas, early, 2), b = highPass(canvas, later, 2),
                              d = highPass(canvas, dry, 2);
    double aa = 0.0, bb = 0.0, ab = 0.0, dd = 0.0;
    for (size_t i = 0; i < inside.size(); ++i) {
        if (!inside[i]) continue;
        aa += a[i] * a[i];
        bb += b[i] * b[i];
        ab += a[i] * b[i];
        dd += d[i] * d[i];
    }
    const double n = count(inside);
    EXPECT_GT(std::sqrt(dd / n), 2.0) << "the grain shows in the dried wash";
    EXPECT_GT(std::sqrt(aa / n), 2.0) << "and in the wet one";
    EXPECT_GT(ab / std::sqrt(aa * bb), 0.8) << "the same grain while the paint moves";

    // Bare paper, beyond the faint reach of the paint's edge, is the plain
    // picture.
    const std::vector<bool> near = morph(canvas.painted(dry), 30);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!near[static_cast<size_t>(y) * kWidth + x])
                worst = std::max(worst, canvas.difference(dry, x, y));
    EXPECT_LE(worst, 1);
}

TEST_F(PaintOnPictures, DriedEdgeIsAContinuousBandDarkestAtItsOuterEdge) {
    // One tap, dried; along rays from its centre the paint's outer edge
    // is found and the lightness looked at just inside it.
    Canvas canvas(plain(150, 140, 120));
    const float cx = 0.5f * kWidth, cy = kHeight - 0.45f * kHeight;
    canvas.session.tap(0.5f, 0.45f);
    canvas.rest();
    const Screen s = Canvas::screen();
    const std::vector<bool> mask = canvas.painted(s);
    constexpr int kRays = 90;
    int banded = 0, outermost = 0, measured = 0;  // rays
    for (int k = 0; k < kRays; ++k) {
        const double angle = 2.0 * M_PI * k / kRays;
        const double dx = std::cos(angle), dy = std::sin(angle);
        auto pixel = [&](double r, int& x, int& y) {
            x = static_cast<int>(std::lround(cx + dx * r));
            y = static_cast<int>(std::lround(cy + dy * r));
            return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
        };
        // The last painted pixel before six bare ones, outward from 20
        // pixels in: the outline, not a gap between the strands of its
        // fringe.
        int edge = -1, bare = 0;
        for (int r = 20; r < kHeight && bare < 6; ++r) {
            int x, y;
            if (!pixel(r, x, y)) {
                edge = -1;
                break;
            }
            if (mask[static_cast<size_t>(y) * kWidth + x]) {
                edge = r;
                bare = 0;
            } else {
                ++bare;
            }
        }
        if (edge < 50) continue;  // off the screen, or a bay of the outline
        ++measured;
        auto light = [&](int depth) {
            int x, y;
            pixel(edge - depth, x, y);
            return luminance(canvas.at(s, x, y));
        };
        int darkest = 0;
        for (int depth = 1; depth <= 6; ++depth)
            darkest = light(depth) < light(darkest) ? depth : darkest;
        std::vector<int> inner;
        for (int depth = 14; depth <= 26; ++depth) inner.push_back(light(depth));
        if (light(darkest) <= median(inner) - 8) ++banded;
        // Darker toward the outer edge than a little further in.
        const int outer = light(1) + light(2) + light(3) + light(4);
        const int further = light(8) + light(9) + light(10) + light(11);
        if (outer < further - 4 * 3) ++outermost;
    }
    ASSERT_GT(measured, kRays / 2);
    EXPECT_GE(banded, measured * 9 / 10) << "of " << measured << " rays";
    EXPECT_GE(outermost, measured * 2 / 3) << "of " << measured << " rays";
}

TEST_F(PaintOnPictures, WashInsideItsEdgeHasNoThinDarkLines) {
    // Inside a wash of many drops, away from its edges.
    Canvas canvas(plain(150, 140, 120));
    paintWash(canvas);
    const Screen s = Canvas::screen();
    const std::vector<bool> inside = morph(canvas.painted(s), -8);
    ASSERT_GT(count(inside), kWidth * kHeight / 20);
    const int lines = thinDarkLines(canvas, s, inside);
    EXPECT_LT(lines, count(inside) / 1000) << "of " << count(inside);
}

TEST_F(PaintOnPictures, FastScribblesOverTheWholePictureEndInSoftEdgesNotCracks) {
    // Quick back-and-forth strokes over the whole picture, a sweep of the
    // width in three frames, left to dry. Where the paint thins out beside
    // a gap (under the top edge here) only a little pigment can gather: its
    // rim is as faint as the wash. Drawn at full strength there, the rim
    // was a thin dark line between the pale thin paint and the paper.
    Canvas canvas(plain(150, 140, 120));
    for (int stroke = 0; stroke < 4; ++stroke) {
        const float top = 0.1f + 0.22f * static_cast<float>(stroke);
        canvas.session.touch(0, 0.1f, top);
        for (int sweep = 1; sweep <= 6; ++sweep) {
            const float from = sweep % 2 ? 0.1f : 0.9f, to = 1.0f - from;
            const float y = top + 0.03f * static_cast<float>(sweep);
            for (int i = 1; i <= 3; ++i) {
                canvas.session.touch(2, from + (to - from) * static_cast<float>(i) / 3.0f, y);
                canvas.session.frame();
            }
        }
        canvas.session.touch(1, 0.1f, top + 0.18f);
        canvas.session.frame();
    }
    canvas.rest();
    const Screen s = Canvas::screen();
    // A thin wash differs from the paper by less than the grain does: the
    // paint's reach, closed over its specks.
    const std::vector<bool> inside = morph(morph(canvas.painted(s), 8), -8);
    ASSERT_GT(count(inside), kWidth * kHeight / 2);
    const int lines = thinDarkLines(canvas, s, inside);
    EXPECT_LT(lines, count(inside) / 1000) << "of " << count(inside);
}

TEST_F(PaintOnPictures, FastStrokesCrossingWetShowTheirOverlapAsALayerMore) {
    // Two quick strokes across each other, the second laid while the first
    // is wet. Layers of transparent paint multiply, so the pigment of two
    // washes darkens as two layers do: the crossing reads as a layer more
    // than either stroke rather than the two merging into one tint (its
    // step below the strokes alone was 14 levels, and the strokes ran into
    // one another).
    const Picture paper = plain(170, 150, 120);
    auto across = [](Canvas& canvas) { canvas.drag(0.1f, 0.45f, 0.9f, 0.5f, 4); };
    auto down = [](Canvas& canvas) { canvas.drag(0.45f, 0.15f, 0.55f, 0.85f, 4); };
    Canvas first(paper);
    across(first);
    first.rest();
    const Screen firstAlone = Canvas::screen();
    Canvas second(paper);
    down(second);
    second.rest();
    const Screen secondAlone = Canvas::screen();
    Canvas both(paper);
    across(both);
    down(both);
    both.rest();
    const Screen crossed = Canvas::screen();

    std::vector<bool> overlap = morph(first.painted(firstAlone), -6);
    const std::vector<bool> secondMask = morph(second.painted(secondAlone), -6);
    for (size_t i = 0; i < overlap.size(); ++i) overlap[i] = overlap[i] && secondMask[i];
    ASSERT_GT(count(overlap), 1000);
    auto lightness = [&](const Screen& s) {
        double sum = 0.0;
        for (size_t i = 0; i < overlap.size(); ++i)
            if (overlap[i]) sum += luminance(&s[i * 4]);
        return sum / count(overlap);
    };
    const double a = lightness(firstAlone), b = lightness(secondAlone), ab = lightness(crossed);
    EXPECT_LT(ab, std::min(a, b) - 16.0) << "first " << a << ", second " << b << ", both " << ab;
}

TEST_F(PaintOnPictures, GlazeOverDriedPaintIsDarkerThanEitherWashAlone) {
    // Two washes of small drops that overlap in part, the second laid once
    // the first has dried. Where both lie, the glaze is darker than each
    // wash painted alone.
    const Picture paper = plain(170, 150, 120);
    auto wash = [](Canvas& canvas, float x, float y) {
        std::srand(static_cast<unsigned>(x * 1000.0f));
        canvas.session.component().setParameter(5, 0.6f);
        canvas.drag(x - 0.15f, y, x + 0.15f, y + 0.05f, 10);
        canvas.rest();
    };
    auto lightness = [](const Canvas& canvas, const Screen& s, const std::vector<bool>& where) {
        double sum = 0.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (where[static_cast<size_t>(y) * kWidth + x])
                    sum += luminance(canvas.at(s, x, y));
        return sum / count(where);
    };
    Canvas first(paper);
    wash(first, 0.4f, 0.4f);
    const Screen firstAlone = Canvas::screen();
    Canvas second(paper);
    wash(second, 0.6f, 0.48f);
    const Screen secondAlone = Canvas::screen();
    Canvas both(paper);
    wash(both, 0.4f, 0.4f);
    wash(both, 0.6f, 0.48f);
    const Screen glazed = Canvas::screen();

    std::vector<bool> overlap = morph(first.painted(firstAlone), -4);
    const std::vector<bool> secondMask = morph(second.painted(secondAlone), -4);
    for (size_t i = 0; i < overlap.size(); ++i) overlap[i] = overlap[i] && secondMask[i];
    ASSERT_GT(count(overlap), 1000);
    const double a = lightness(first, firstAlone, overlap);
    const double b = lightness(second, secondAlone, overlap);
    const double ab = lightness(both, glazed, overlap);
    EXPECT_LT(ab, std::min(a, b) - 6.0) << "first " << a << ", second " << b << ", both " << ab;
}

TEST_F(PaintOnPictures, DropBeyondTheTopEdgePaintsWhatItsPartOnTheScreenCovers) {
    // A drop whose centre lies beyond the top edge shows the part of it
    // that reaches over the screen: compared with the same drop as far
    // inside, whose part beyond twice that distance from the edge is the
    // same part seen from the other side. The drops' picture is coarse (a
    // texel is tens of pixels), and held at its edge texel it painted a
    // narrow strip with upright sides there, 35 % of the part inside; with
    // a border of texels beyond the screen that holds the drop, 101 %. The
    // border is one texel, so not all of a drop farther out is expected.
    constexpr float kBeyond = 0.1f;  // of the height, 64 pixels
    // Painted pixels more than fromTop rows below the top edge.
    auto paintedBelow = [](float y, int fromTop) {
        Canvas canvas(plain(150, 140, 120));
        canvas.session.tap(0.5f, y);
        canvas.rest();
        const std::vector<bool> mask = canvas.painted(Canvas::screen());
        // Rows are counted from the bottom of the screen.
        return static_cast<int>(std::count(
            mask.begin(), mask.end() - static_cast<std::ptrdiff_t>(fromTop) * kWidth, true));
    };
    const int beyond = paintedBelow(-kBeyond, 0);
    const int mirrored = paintedBelow(kBeyond, static_cast<int>(2.0f * kBeyond * kHeight));
    ASSERT_GT(mirrored, kWidth * 20);
    EXPECT_GT(beyond, 0.55 * mirrored) << "beyond " << beyond << ", inside " << mirrored;
    EXPECT_LT(beyond, 1.4 * mirrored) << "beyond " << beyond << ", inside " << mirrored;
}

}  // namespace
