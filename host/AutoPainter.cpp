#include "host/AutoPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {
namespace {

// The plan is made on a small copy of the picture: its structure shows at
// this size, and a plan for a photograph of any size takes milliseconds.
constexpr int kAnalysisSide = 160;

// How far the paint of one gesture reaches, in base drops, measured on
// renders of single gestures: a tap's two drops spread to a blot about this
// wide across its centre, a stroke's drops and a hovering pen's to less.
constexpr float kWashReach = 1.0f;
constexpr float kEdgeReach = 0.55f;
constexpr float kDabReach = 0.25f;

// A drag lays one drop per move only if the move is longer than the
// scene's stroke threshold (2.5 % of the width at full stroke scale, a
// little more while the scale recovers above 1); a hovering pen only if it
// moved 1.5 % of the width.
constexpr float kEdgeStep = 0.032f;
constexpr float kDabStep = 0.02f;

// A small generator of its own: std's distributions differ between
// libraries, and the plan must be the same wherever it is made.
class PlanRandom {
public:
    explicit PlanRandom(unsigned seed) : mState(0x9e3779b97f4a7c15ull ^ (uint64_t(seed) << 1)) {}
    uint64_t next() {
        uint64_t z = (mState += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    float unit() { return float(next() >> 40) * (1.0f / 16777216.0f); }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

private:
    uint64_t mState;
};

struct Field {
    int w = 0, h = 0;
    std::vector<float> v;
    Field() = default;
    Field(int width, int height, float value = 0.0f)
        : w(width), h(height), v(size_t(width) * height, value) {}
    float& at(int x, int y) { return v[size_t(y) * w + x]; }
    float at(int x, int y) const { return v[size_t(y) * w + x]; }
    float clamped(int x, int y) const {
        return at(std::min(std::max(x, 0), w - 1), std::min(std::max(y, 0), h - 1));
    }
};

Field boxBlur(const Field& in, int radius) {
    Field across(in.w, in.h), out(in.w, in.h);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            float sum = 0.0f;
            for (int d = -radius; d <= radius; ++d) sum += in.clamped(x + d, y);
            across.at(x, y) = sum / float(2 * radius + 1);
        }
    }
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            float sum = 0.0f;
            for (int d = -radius; d <= radius; ++d) sum += across.clamped(x, y + d);
            out.at(x, y) = sum / float(2 * radius + 1);
        }
    }
    return out;
}

float percentile(std::vector<float> values, double share) {
    if (values.empty()) return 0.0f;
    const size_t k = std::min(values.size() - 1, size_t(share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(k), values.end());
    return values[k];
}

// The picture's structure on the analysis grid.
struct Structure {
    Field gradient;            // luminance change per cell, 0 to about 1
    Field detail;              // gradient smoothed over a neighbourhood, 0 (flat) to 1 (busiest)
    Field tangentX, tangentY;  // along the dominant edge, unit length
    float edgeLevel = 0.0f;    // gradient above which a cell lies on an edge
};

Structure analyse(const Image& small) {
    Structure s;
    Field lum(small.width, small.height);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            const uint8_t* p = small.at(x, y);
            lum.at(x, y) = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
        }
    }
    const Field soft = boxBlur(lum, 1);
    Field gx(lum.w, lum.h), gy(lum.w, lum.h);
    s.gradient = Field(lum.w, lum.h);
    for (int y = 0; y < lum.h; ++y) {
        for (int x = 0; x < lum.w; ++x) {
            auto a = [&](int dx, int dy) { return soft.clamped(x + dx, y + dy); };
            const float dx =
                (a(1, -1) + 2 * a(1, 0) + a(1, 1) - a(-1, -1) - 2 * a(-1, 0) - a(-1, 1)) / 8.0f;
            const float dy =
                (a(-1, 1) + 2 * a(0, 1) + a(1, 1) - a(-1, -1) - 2 * a(0, -1) - a(1, -1)) / 8.0f;
            gx.at(x, y) = dx;
            gy.at(x, y) = dy;
            s.gradient.at(x, y) = std::sqrt(dx * dx + dy * dy);
        }
    }
    // The edge's direction from the smoothed structure tensor, which keeps
    // its orientation where the gradient flips sign across a thin line.
    Field jxx(lum.w, lum.h), jxy(lum.w, lum.h), jyy(lum.w, lum.h);
    for (size_t i = 0; i < lum.v.size(); ++i) {
        jxx.v[i] = gx.v[i] * gx.v[i];
        jxy.v[i] = gx.v[i] * gy.v[i];
        jyy.v[i] = gy.v[i] * gy.v[i];
    }
    jxx = boxBlur(jxx, 2);
    jxy = boxBlur(jxy, 2);
    jyy = boxBlur(jyy, 2);
    s.tangentX = Field(lum.w, lum.h);
    s.tangentY = Field(lum.w, lum.h);
    for (size_t i = 0; i < lum.v.size(); ++i) {
        const float across = 0.5f * std::atan2(2.0f * jxy.v[i], jxx.v[i] - jyy.v[i]);
        s.tangentX.v[i] = -std::sin(across);
        s.tangentY.v[i] = std::cos(across);
    }
    // Detail relative to the picture's own busiest parts, but a picture
    // with no structure at all stays flat: noise of a few levels is no
    // detail to paint.
    const Field busy = boxBlur(s.gradient, 4);
    const float top = std::max(percentile(busy.v, 0.95), 0.02f);
    s.detail = Field(lum.w, lum.h);
    for (size_t i = 0; i < busy.v.size(); ++i) s.detail.v[i] = std::min(1.0f, busy.v[i] / top);
    s.edgeLevel = std::max(percentile(s.gradient.v, 0.88), 0.03f);
    return s;
}

struct StyleRules {
    float flatDetail;  // cells below this detail take washes
    int maxWashes;
    int maxEdges;
    int edgeSteps;  // moves of the longest stroke
    int maxDabs;
    int dabSteps;
    int washSpacing;       // frames from one tap to the next
    int washHold;          // frames a finger rests on a tap
    int gestureGap;        // frames between strokes
    double leftUncovered;  // share of the surface the plan may leave bare
};

StyleRules rulesOf(AutoStyle style) {
    if (style == AutoStyle::Detailed) return {0.45f, 120, 40, 16, 24, 8, 6, 3, 3, 0.03};
    return {0.6f, 60, 8, 26, 4, 6, 9, 4, 6, 0.04};
}

// Which cells the plan's paint is expected to reach.
class Coverage {
public:
    Coverage(int w, int h) : mReached(w, h) {}
    void paint(float cx, float cy, float radius) {
        const int r = int(std::ceil(radius));
        for (int y = std::max(0, int(cy) - r); y <= std::min(mReached.h - 1, int(cy) + r); ++y) {
            for (int x = std::max(0, int(cx) - r); x <= std::min(mReached.w - 1, int(cx) + r);
                 ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) mReached.at(x, y) = 1.0f;
            }
        }
    }
    // The weight of the cells within radius of (cx, cy) not reached yet.
    float gain(float cx, float cy, float radius, const Field& weight) const {
        const int r = int(std::ceil(radius));
        float sum = 0.0f;
        for (int y = std::max(0, int(cy) - r); y <= std::min(mReached.h - 1, int(cy) + r); ++y) {
            for (int x = std::max(0, int(cx) - r); x <= std::min(mReached.w - 1, int(cx) + r);
                 ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius && mReached.at(x, y) == 0.0f)
                    sum += weight.at(x, y);
            }
        }
        return sum;
    }
    bool reached(int x, int y) const { return mReached.at(x, y) != 0.0f; }
    double share() const {
        double n = 0.0;
        for (float v : mReached.v) n += v;
        return n / double(mReached.v.size());
    }

private:
    Field mReached;
};

// Washes placed one after another where they reach the most cells not yet
// painted, counted by weight; stops once a wash would add little.
void placeWashes(const Field& weight, float radius, int maxWashes, double leftUncovered,
                 Coverage& coverage, PlanRandom& random,
                 std::vector<std::pair<float, float>>& washes) {
    const float disc = 3.14159f * radius * radius;
    for (int n = 0; n < maxWashes && 1.0 - coverage.share() > leftUncovered; ++n) {
        float best = 0.0f, bx = 0.0f, by = 0.0f;
        for (int c = 0; c < 160; ++c) {
            const float x = random.unit() * float(weight.w), y = random.unit() * float(weight.h);
            const float g = coverage.gain(x, y, radius, weight);
            if (g > best) {
                best = g;
                bx = x;
                by = y;
            }
        }
        if (best < 0.04f * disc) break;
        coverage.paint(bx, by, radius);
        washes.push_back({bx, by});
    }
}

// A stroke traced from seed along the edge both ways, one step at a time,
// until the edge fades, turns sharply, leaves the picture or meets paint
// laid by another stroke.
std::vector<std::pair<float, float>> traceEdge(const Structure& s, const Field& taken, int sx,
                                               int sy, float step, int maxSteps) {
    std::vector<std::pair<float, float>> halves[2];
    for (int side = 0; side < 2; ++side) {
        float x = float(sx) + 0.5f, y = float(sy) + 0.5f;
        float px = s.tangentX.at(sx, sy) * (side ? -1.0f : 1.0f);
        float py = s.tangentY.at(sx, sy) * (side ? -1.0f : 1.0f);
        for (int i = 0; i < maxSteps / 2; ++i) {
            const int cx = int(x), cy = int(y);
            float tx = s.tangentX.at(cx, cy), ty = s.tangentY.at(cx, cy);
            if (tx * px + ty * py < 0.0f) {
                tx = -tx;
                ty = -ty;
            }
            if (tx * px + ty * py < 0.5f) break;  // a turn of more than 60 degrees
            const float nx = x + tx * step, ny = y + ty * step;
            if (nx < 1.0f || ny < 1.0f || nx > float(s.gradient.w - 1) ||
                ny > float(s.gradient.h - 1))
                break;
            if (s.gradient.at(int(nx), int(ny)) < 0.5f * s.edgeLevel ||
                taken.at(int(nx), int(ny)) != 0.0f)
                break;
            x = nx;
            y = ny;
            px = tx;
            py = ty;
            halves[side].push_back({x, y});
        }
    }
    std::vector<std::pair<float, float>> points(halves[1].rbegin(), halves[1].rend());
    points.push_back({float(sx) + 0.5f, float(sy) + 0.5f});
    points.insert(points.end(), halves[0].begin(), halves[0].end());
    return points;
}

void markTaken(Field& taken, float cx, float cy, float radius) {
    const int r = int(std::ceil(radius));
    for (int y = std::max(0, int(cy) - r); y <= std::min(taken.h - 1, int(cy) + r); ++y) {
        for (int x = std::max(0, int(cx) - r); x <= std::min(taken.w - 1, int(cx) + r); ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) taken.at(x, y) = 1.0f;
        }
    }
}

void addEvent(GestureScript& script, long frame, GestureKind kind, float x, float y) {
    GestureEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    script.events.push_back(e);
}

}  // namespace

bool parseAutoStyle(const std::string& word, AutoStyle& style) {
    if (word == "loose")
        style = AutoStyle::Loose;
    else if (word == "detailed")
        style = AutoStyle::Detailed;
    else
        return false;
    return true;
}

const char* autoStyleName(AutoStyle style) {
    return style == AutoStyle::Detailed ? "detailed" : "loose";
}

float baseDropPixels(int width, int height, double dropSizeFactor) {
    if (dropSizeFactor > 0.0) return float(width) * 0.175f * float(dropSizeFactor);
    // The scene's own: twice its preset scale of 0.8, times 0.175 of the
    // shorter side, and 9/16 of that on a square surface.
    const float own = 2.0f * 0.8f * 0.175f;
    if (width == height) return own * 0.5625f * float(width);
    return own * float(std::min(width, height));
}

double autoStyleDropSize(AutoStyle style, int width, int height) {
    if (style != AutoStyle::Detailed) return 0.0;
    // Half the scene's own drop, as the factor of the width that the
    // drop-size control takes, to the precision a header line keeps.
    const double factor = 0.5 * baseDropPixels(width, height, 0.0) / (0.175 * double(width));
    return std::round(factor * 1000.0) / 1000.0;
}

AutoPlan planPainting(const Image& picture, float baseDrop, AutoStyle style, unsigned seed) {
    AutoPlan plan;
    if (picture.empty() || baseDrop <= 0.0f) return plan;
    const StyleRules rules = rulesOf(style);
    PlanRandom random(seed);

    const double scale = double(kAnalysisSide) / double(std::max(picture.width, picture.height));
    const int gw = std::max(8, int(std::lround(picture.width * std::min(1.0, scale))));
    const int gh = std::max(8, int(std::lround(picture.height * std::min(1.0, scale))));
    const Structure s = analyse(resample(picture, gw, gh));
    const float cell = float(picture.width) / float(gw);  // surface pixels per cell
    const float base = baseDrop / cell;
    const float washRadius = std::max(1.0f, kWashReach * base);
    const float edgeRadius = std::max(1.0f, kEdgeReach * base);
    const float dabRadius = std::max(1.0f, kDabReach * base);

    Coverage coverage(gw, gh);
    // Washes go on the flat parts first; detail is left to strokes and dabs.
    Field flatWeight(gw, gh);
    for (size_t i = 0; i < flatWeight.v.size(); ++i)
        flatWeight.v[i] = s.detail.v[i] < rules.flatDetail ? 1.0f : 0.1f;
    std::vector<std::pair<float, float>> washes;
    placeWashes(flatWeight, washRadius, rules.maxWashes, rules.leftUncovered, coverage, random,
                washes);

    // Strokes along the edges, from the strongest edges down, each seed
    // jittered so that a seed changes which strokes come first.
    std::vector<std::pair<float, int>> seeds;
    for (int y = 1; y < gh - 1; ++y) {
        for (int x = 1; x < gw - 1; ++x) {
            const float g = s.gradient.at(x, y);
            if (g >= s.edgeLevel) seeds.push_back({g * (0.6f + 0.8f * random.unit()), y * gw + x});
        }
    }
    std::sort(seeds.begin(), seeds.end(),
              [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
                  return a.first != b.first ? a.first > b.first : a.second < b.second;
              });
    const float edgeStep = kEdgeStep * float(gw);
    Field taken(gw, gh);
    std::vector<std::vector<std::pair<float, float>>> edges;
    for (const auto& seed : seeds) {
        if (int(edges.size()) >= rules.maxEdges) break;
        const int sx = seed.second % gw, sy = seed.second / gw;
        if (taken.at(sx, sy) != 0.0f) continue;
        auto points = traceEdge(s, taken, sx, sy, edgeStep, rules.edgeSteps);
        if (points.size() < 4) continue;
        for (const auto& p : points) {
            markTaken(taken, p.first, p.second, 1.5f * edgeStep);
            coverage.paint(p.first, p.second, edgeRadius);
        }
        edges.push_back(std::move(points));
    }

    // Dabs of a hovering pen on the busiest parts, each a short walk along
    // the local edge direction.
    std::vector<std::vector<std::pair<float, float>>> dabs;
    const float dabStep = kDabStep * float(gw);
    for (int attempt = 0; attempt < 40 * rules.maxDabs && int(dabs.size()) < rules.maxDabs;
         ++attempt) {
        const int x = 1 + random.below(gw - 2), y = 1 + random.below(gh - 2);
        if (s.detail.at(x, y) < 0.7f) continue;
        std::vector<std::pair<float, float>> walk = {{float(x) + 0.5f, float(y) + 0.5f}};
        float px = s.tangentX.at(x, y), py = s.tangentY.at(x, y);
        for (int i = 0; i < rules.dabSteps; ++i) {
            const auto& last = walk.back();
            float tx = s.tangentX.at(int(last.first), int(last.second));
            float ty = s.tangentY.at(int(last.first), int(last.second));
            if (tx * px + ty * py < 0.0f) {
                tx = -tx;
                ty = -ty;
            }
            // A little sideways wander, so that a dab is a patch, not a line.
            const float wobble = (random.unit() - 0.5f) * 0.8f;
            const float nx = last.first + (tx - ty * wobble) * dabStep,
                        ny = last.second + (ty + tx * wobble) * dabStep;
            if (nx < 0.5f || ny < 0.5f || nx > float(gw) - 0.5f || ny > float(gh) - 0.5f) break;
            walk.push_back({nx, ny});
            px = tx;
            py = ty;
        }
        if (walk.size() < 3) continue;
        for (const auto& p : walk) coverage.paint(p.first, p.second, dabRadius);
        dabs.push_back(std::move(walk));
    }

    // What is still bare, flat or not, gets washes of its own.
    const Field everywhere(gw, gh, 1.0f);
    placeWashes(everywhere, washRadius, rules.maxWashes, rules.leftUncovered, coverage, random,
                washes);
    plan.expectedCoverage = coverage.share();

    // Washes are laid in bands from the top down, each band left to right
    // and back, as a hand would cross the sheet.
    const float band = std::max(1.0f, washRadius * 1.2f);
    std::stable_sort(washes.begin(), washes.end(), [band](const auto& a, const auto& b) {
        const int ra = int(a.second / band), rb = int(b.second / band);
        if (ra != rb) return ra < rb;
        return ra % 2 ? a.first > b.first : a.first < b.first;
    });

    auto fx = [gw](float x) { return x / float(gw); };
    auto fy = [gh](float y) { return y / float(gh); };
    long frame = 0;
    GestureScript& script = plan.script;
    for (const auto& w : washes) {
        addEvent(script, frame, GestureKind::Down, fx(w.first), fy(w.second));
        addEvent(script, frame + rules.washHold, GestureKind::Up, fx(w.first), fy(w.second));
        plan.strokes.push_back({StrokeKind::Wash, {fx(w.first), fy(w.second)}, frame});
        frame += rules.washSpacing;
    }
    frame += rules.gestureGap;
    // A path played one point a frame: a finger's drag or a pen's walk.
    auto play = [&](const std::vector<std::pair<float, float>>& path, StrokeKind kind,
                    GestureKind start, GestureKind move, GestureKind end) {
        PlannedStroke stroke{kind, {}, frame};
        addEvent(script, frame, start, fx(path.front().first), fy(path.front().second));
        for (size_t i = 0; i < path.size(); ++i) {
            stroke.points.push_back(fx(path[i].first));
            stroke.points.push_back(fy(path[i].second));
            if (i > 0) addEvent(script, ++frame, move, fx(path[i].first), fy(path[i].second));
        }
        addEvent(script, ++frame, end, fx(path.back().first), fy(path.back().second));
        plan.strokes.push_back(std::move(stroke));
        frame += rules.gestureGap;
    };
    for (const auto& edge : edges)
        play(edge, StrokeKind::Edge, GestureKind::Down, GestureKind::Move, GestureKind::Up);
    for (const auto& dab : dabs) {
        play(dab, StrokeKind::Dab, GestureKind::HoverEnter, GestureKind::HoverMove,
             GestureKind::HoverExit);
    }
    return plan;
}

}  // namespace host
