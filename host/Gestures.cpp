#include "host/Gestures.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/SurfaceSize.h"

namespace host {
namespace {

struct KindName {
    GestureKind kind;
    const char* name;
};

const KindName kKindNames[] = {
    {GestureKind::Down, "down"},
    {GestureKind::Move, "move"},
    {GestureKind::Up, "up"},
    {GestureKind::AltDown, "alt-down"},
    {GestureKind::AltMove, "alt-move"},
    {GestureKind::AltUp, "alt-up"},
    {GestureKind::HoverEnter, "hover-enter"},
    {GestureKind::HoverMove, "hover-move"},
    {GestureKind::HoverExit, "hover-exit"},
    {GestureKind::FadeOut, "fade-out"},
    {GestureKind::Reset, "reset"},
    {GestureKind::RefreshBackground, "refresh-background"},
    {GestureKind::Reinit, "reinit"},
    {GestureKind::ContextLost, "context-lost"},
};

constexpr long kMaxFrame = 10000000;
// Fractions well outside the surface are almost always pixels typed by
// mistake.
constexpr double kMinFraction = -1.0;
constexpr double kMaxFraction = 2.0;

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

std::string allEventNames() {
    std::string names;
    for (const KindName& k : kKindNames) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    return names;
}

bool parsePosition(const std::string& word, float& value, std::string& problem) {
    double parsed = 0.0;
    if (!parseDecimal(word, parsed)) {
        problem = "'" + word + "' is not a number";
        return false;
    }
    if (parsed < kMinFraction || parsed > kMaxFraction) {
        problem = "position " + word + " is not a fraction of the surface (0 to 1 across it)";
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

}  // namespace

const char* gestureName(GestureKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

bool gestureHasPosition(GestureKind kind) {
    switch (kind) {
        case GestureKind::FadeOut:
        case GestureKind::Reset:
        case GestureKind::RefreshBackground:
        case GestureKind::Reinit:
        case GestureKind::ContextLost:
            return false;
        default:
            return true;
    }
}

bool parseGestures(const std::string& text, const std::string& source, GestureScript& out,
                   std::string& error) {
    GestureScript script;
    bool sawSize = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& problem) {
        error = source + ":" + std::to_string(number) + ": " + problem;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;

        if (words[0] == "size") {
            if (sawSize) return fail("a second 'size' line");
            if (!script.events.empty()) return fail("'size' must come before the first event");
            if (words.size() != 2) return fail("'size' takes one argument, WIDTHxHEIGHT");
            std::string problem;
            if (!parseSurfaceSize(words[1], script.width, script.height, problem)) return fail(problem);
            sawSize = true;
            continue;
        }

        GestureEvent event;
        if (!parseWholeNumber(words[0], kMaxFrame, event.frame)) {
            return fail("'" + words[0] + "' is not a frame number (a whole number from 0 to " +
                        std::to_string(kMaxFrame) + ")");
        }
        if (!script.events.empty() && event.frame < script.events.back().frame) {
            return fail("frame " + words[0] + " comes before frame " +
                        std::to_string(script.events.back().frame) + " of an earlier line");
        }
        if (words.size() < 2) return fail("frame " + words[0] + " has no event");
        const KindName* kind = nullptr;
        for (const KindName& k : kKindNames) {
            if (words[1] == k.name) kind = &k;
        }
        if (!kind) return fail("unknown event '" + words[1] + "' (events: " + allEventNames() + ")");
        event.kind = kind->kind;

        const size_t arguments = words.size() - 2;
        std::string problem;
        if (gestureHasPosition(event.kind)) {
            if (arguments != 2) {
                return fail(std::string("'") + kind->name +
                            "' takes a position, x and y as fractions of the surface");
            }
            if (!parsePosition(words[2], event.x, problem) || !parsePosition(words[3], event.y, problem)) {
                return fail(problem);
            }
        } else if (event.kind == GestureKind::Reinit) {
            if (arguments != 1) return fail("'reinit' takes the new size, WIDTHxHEIGHT");
            if (!parseSurfaceSize(words[2], event.width, event.height, problem)) return fail(problem);
        } else if (arguments != 0) {
            return fail(std::string("'") + kind->name + "' takes no arguments");
        }
        script.events.push_back(event);
    }
    out = std::move(script);
    return true;
}

bool loadGestureFile(const std::string& path, GestureScript& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read gesture file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read gesture file '" + path + "'";
        return false;
    }
    return parseGestures(text.str(), path, out, error);
}

std::string formatGesture(const GestureEvent& event) {
    char buffer[128];
    if (gestureHasPosition(event.kind)) {
        // %.9g gives back the same float when read again.
        std::snprintf(buffer, sizeof buffer, "%ld %s %.9g %.9g", event.frame, gestureName(event.kind),
                      double(event.x), double(event.y));
    } else if (event.kind == GestureKind::Reinit) {
        std::snprintf(buffer, sizeof buffer, "%ld reinit %dx%d", event.frame, event.width, event.height);
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld %s", event.frame, gestureName(event.kind));
    }
    return buffer;
}

namespace {

void add(GestureScript& s, long frame, GestureKind kind, float x = 0.0f, float y = 0.0f) {
    GestureEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    s.events.push_back(e);
}

void tap(GestureScript& s, long frame, float x, float y, long hold = 6) {
    add(s, frame, GestureKind::Down, x, y);
    add(s, frame + hold, GestureKind::Up, x, y);
}

// A finger drawn along a gentle S from (x0, y0) to (x1, y1), one move a frame.
void drag(GestureScript& s, long frame, long frames, float x0, float y0, float x1, float y1,
          float bow) {
    add(s, frame, GestureKind::Down, x0, y0);
    for (long i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        const float x = x0 + (x1 - x0) * t;
        const float y = y0 + (y1 - y0) * t + bow * std::sin(t * 2.0f * 3.14159265f);
        add(s, frame + i, GestureKind::Move, x, y);
    }
    add(s, frame + frames + 1, GestureKind::Up, x1, y1);
}

}  // namespace

GestureScript demonstrationGestures() {
    GestureScript s;
    // First painting: two taps, a long drag, a hovering pen, one more tap.
    tap(s, 2, 0.22f, 0.34f);
    tap(s, 18, 0.68f, 0.30f);
    drag(s, 34, 48, 0.12f, 0.70f, 0.88f, 0.64f, 0.08f);
    add(s, 100, GestureKind::HoverEnter, 0.30f, 0.16f);
    for (long i = 1; i <= 60; ++i) {
        const float t = float(i) / 60.0f;
        add(s, 100 + i, GestureKind::HoverMove, 0.30f + 0.45f * t,
            0.16f + 0.06f * std::sin(t * 3.0f * 3.14159265f));
    }
    add(s, 162, GestureKind::HoverExit, 0.75f, 0.16f);
    tap(s, 170, 0.50f, 0.48f);
    // The fade-out washes it all away; touches are ignored until it is done.
    add(s, 230, GestureKind::FadeOut);
    // Once the wash is through, a touch starts afresh on a clean canvas.
    tap(s, 300, 0.50f, 0.50f, 2);
    tap(s, 312, 0.30f, 0.42f);
    tap(s, 326, 0.72f, 0.56f);
    drag(s, 340, 36, 0.20f, 0.78f, 0.80f, 0.22f, 0.05f);
    return s;
}

}  // namespace host
