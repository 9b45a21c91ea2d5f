// A long random painting session through the plug-in, driven as the host
// program drives it, with context losses and re-initialisations on the
// way. Reports the process's resident memory and a census of the GL
// objects at the start (after a warm-up), in the middle and at the end, and
// the census once the scene is gone.
//
//   watercolor_soak FRAMES [--seed N] [--max-rss-growth-mib M]
//
// Fails (exit 1) if the census changes while the scene lives, if anything
// is left once it is destroyed, or, with --max-rss-growth-mib, if resident
// memory grew by more than M MiB from the start to the end.

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/HeadlessEGL.h"
#include "hostkit/Plugin.h"
#include "support/HeadlessGL.h"

namespace {

using hostkit::GestureEvent;
using hostkit::GestureKind;
using testsupport::GLObjectCount;

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Mesa hands out names in rising order and never reuses them, so after a
// long session the live objects sit far above the first few thousand
// names: probe up to the next name each kind would get.
GLObjectCount census() {
    GLuint next[4] = {0, 0, 0, 0};
    glGenTextures(1, &next[0]);
    glGenFramebuffers(1, &next[1]);
    glGenRenderbuffers(1, &next[2]);
    glGenBuffers(1, &next[3]);
    const GLuint program = glCreateProgram();
    GLuint highest = program;
    for (GLuint n : next) highest = std::max(highest, n);
    glDeleteTextures(1, &next[0]);
    glDeleteFramebuffers(1, &next[1]);
    glDeleteRenderbuffers(1, &next[2]);
    glDeleteBuffers(1, &next[3]);
    glDeleteProgram(program);
    return testsupport::countGLObjects(highest);
}

std::string describe(const GLObjectCount& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

// The random session: one gesture at a time, with pauses, and now and then
// a fade-out, a reset, a background refresh, a new surface size or a lost
// context.
class Session {
public:
    explicit Session(unsigned seed) : mRandom(seed) {}

    // The events of this frame.
    void eventsFor(long frame, std::vector<GestureEvent>& out) {
        out.clear();
        if (mStrokeLeft > 0) {
            move(frame, out);
            return;
        }
        if (frame < mNextAction) return;
        mNextAction = frame + uniform(2, 24);
        const int pick = uniform(0, 999);
        if (pick < 300) {
            start(frame, GestureKind::Down, uniform(0, 8), out);  // a tap or a short drag
        } else if (pick < 520) {
            start(frame, GestureKind::Down, uniform(10, 90), out);
        } else if (pick < 650) {
            start(frame, GestureKind::HoverEnter, uniform(10, 120), out);
        } else if (pick < 740) {
            start(frame, GestureKind::AltDown, uniform(5, 60), out);
        } else if (pick < 780) {
            add(frame, GestureKind::FadeOut, out);
        } else if (pick < 800) {
            add(frame, GestureKind::Reset, out);
        } else if (pick < 840) {
            add(frame, GestureKind::RefreshBackground, out);
        } else if (pick < 920) {
            GestureEvent e = event(frame, GestureKind::Reinit);
            e.width = 16 * uniform(4, 30);
            e.height = 16 * uniform(4, 30);
            out.push_back(e);
            ++reinits;
        } else {
            add(frame, GestureKind::ContextLost, out);
            ++contextLosses;
        }
    }

    long strokes = 0, reinits = 0, contextLosses = 0;

private:
    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(mRandom);
    }
    float fraction() { return std::uniform_real_distribution<float>(0.02f, 0.98f)(mRandom); }

    GestureEvent event(long frame, GestureKind kind) {
        GestureEvent e;
        e.frame = frame;
        e.kind = kind;
        return e;
    }
    void add(long frame, GestureKind kind, std::vector<GestureEvent>& out) {
        out.push_back(event(frame, kind));
    }

    void start(long frame, GestureKind first, int length, std::vector<GestureEvent>& out) {
        mFirst = first;
        mStrokeLeft = length + 1;
        mX = fraction();
        mY = fraction();
        mDX = (fraction() - 0.5f) * 0.02f;
        mDY = (fraction() - 0.5f) * 0.02f;
        GestureEvent e = event(frame, first);
        e.x = mX;
        e.y = mY;
        out.push_back(e);
        ++strokes;
    }

    // Down, Move, Up and the alt and hover kinds follow each other in the
    // enumeration.
    void move(long frame, std::vector<GestureEvent>& out) {
        --mStrokeLeft;
        mX = std::min(0.99f, std::max(0.01f, mX + mDX));
        mY = std::min(0.99f, std::max(0.01f, mY + mDY));
        const int step = mStrokeLeft == 0 ? 2 : 1;
        GestureEvent e = event(frame, GestureKind(int(mFirst) + step));
        e.x = mX;
        e.y = mY;
        out.push_back(e);
    }

    std::mt19937 mRandom;
    long mNextAction = 0;
    int mStrokeLeft = 0;
    GestureKind mFirst = GestureKind::Down;
    float mX = 0, mY = 0, mDX = 0, mDY = 0;
};

struct Sample {
    long frame = -1;
    double rss = 0;
    GLObjectCount objects;
};

int usage() {
    std::fprintf(stderr, "usage: watercolor_soak FRAMES [--seed N] [--max-rss-growth-mib M]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const long frames = std::atol(argv[1]);
    unsigned seed = 7;
    double maxGrowth = -1;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = unsigned(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--max-rss-growth-mib") == 0)
            maxGrowth = std::atof(argv[i + 1]);
        else
            return usage();
    }
    if (frames < 30 || argc % 2 != 0) return usage();

    constexpr int kWidth = 320, kHeight = 240;
    hostkit::HeadlessContext context(kWidth, kHeight);
    if (!context.ok()) {
        std::fprintf(stderr, "soak: %s\n", context.error().c_str());
        return 1;
    }
    const hostkit::Plugin& plugin = hostkit::Plugin::instance();
    if (!plugin.ok()) {
        std::fprintf(stderr, "soak: %s\n", plugin.error().c_str());
        return 1;
    }
    hostkit::GeneratedPictures pictures;
    const GLObjectCount before = census();
    hostkit::SceneDriver driver;
    std::string error;
    if (!driver.start(plugin, pictures, kWidth, kHeight, &seed, error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }

    // Samples wait until the scene has drawn a few frames since the last
    // new surface or context, when its targets exist again.
    const long targets[3] = {std::min(500L, frames / 10), frames / 2, frames - 1};
    Sample samples[3];
    int nextSample = 0;
    long settled = 0;
    Session session(seed);
    std::vector<GestureEvent> events;
    for (long frame = 0; frame < frames || nextSample < 3; ++frame) {
        if (frame < frames)
            session.eventsFor(frame, events);
        else
            events.clear();
        for (const GestureEvent& e : events) {
            if (e.kind == GestureKind::ContextLost) {
                if (!context.replaceContext()) {
                    std::fprintf(stderr, "soak: %s\n", context.error().c_str());
                    return 1;
                }
                driver.contextReplaced();
                settled = 0;
                continue;
            }
            if (e.kind == GestureKind::Reinit) {
                if (!context.resize(e.width, e.height)) {
                    std::fprintf(stderr, "soak: %s\n", context.error().c_str());
                    return 1;
                }
                settled = 0;
            }
            driver.deliver(e);
        }
        driver.drawFrame();
        ++settled;
        if (nextSample < 3 && frame >= targets[nextSample] && settled >= 3) {
            // The renderers make their GL objects when they first draw, and
            // the background renderer draws only in the first frame of a
            // component: a re-initialisation at the same size and a tap
            // first, so that every sample finds the whole set.
            driver.reinit(driver.width(), driver.height());
            for (GestureKind kind : {GestureKind::Down, GestureKind::Up}) {
                driver.drawFrame();
                GestureEvent e;
                e.kind = kind;
                e.x = e.y = 0.5f;
                driver.deliver(e);
            }
            for (int i = 0; i < 4; ++i) driver.drawFrame();
            samples[nextSample].frame = frame;
            samples[nextSample].objects = census();
            samples[nextSample].rss = residentMiB();
            ++nextSample;
        }
    }
    driver.stop();
    const GLObjectCount after = census();

    std::printf(
        "soak: %ld frames, seed %u: %ld gestures, %ld re-initialisations, %ld context losses\n",
        samples[2].frame + 1, seed, session.strokes, session.reinits, session.contextLosses);
    const char* names[3] = {"start", "middle", "end"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %-6s frame %7ld  rss %7.1f MiB  objects %s\n", names[i], samples[i].frame,
                    samples[i].rss, describe(samples[i].objects).c_str());
    std::printf("  before the scene: %s; after it: %s\n", describe(before).c_str(),
                describe(after).c_str());

    bool ok = true;
    if (!(samples[0].objects == samples[1].objects) ||
        !(samples[0].objects == samples[2].objects)) {
        std::printf("FAIL: the scene's GL objects changed while it ran\n");
        ok = false;
    }
    if (!(after == before)) {
        std::printf("FAIL: GL objects left after the scene was destroyed\n");
        ok = false;
    }
    const double growth = samples[2].rss - samples[0].rss;
    std::printf("  rss growth start to end: %+.1f MiB\n", growth);
    if (maxGrowth >= 0 && growth > maxGrowth) {
        std::printf("FAIL: resident memory grew by more than %.1f MiB\n", maxGrowth);
        ok = false;
    }
    return ok ? 0 : 1;
}
