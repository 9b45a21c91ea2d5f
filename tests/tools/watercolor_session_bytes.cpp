// A short painting session through the plug-in, written as the raw RGBA
// bytes of some of its frames. The plug-in's arithmetic is exact on every
// CPU, so the same session on the same GL implementation writes the same
// file on x86-64 and on ARM; scripts/cross-test.sh compares an emulated ARM
// run on softpipe with the build machine's.
//
//   watercolor_session_bytes OUT
//
// The session taps, drags, hovers a pen and fades the painting out on a
// small surface, so that every pass and the drops' whole life are in it.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/HeadlessEGL.h"
#include "hostkit/Plugin.h"

namespace {

using hostkit::GestureEvent;
using hostkit::GestureKind;

constexpr int kWidth = 128, kHeight = 96;
constexpr long kFrames = 160;
constexpr long kEvery = 8;  // frames between two that are written

GestureEvent event(long frame, GestureKind kind, float x = 0.0f, float y = 0.0f) {
    GestureEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

std::vector<GestureEvent> session() {
    std::vector<GestureEvent> s = {event(2, GestureKind::Down, 0.30f, 0.40f),
                                   event(8, GestureKind::Up, 0.30f, 0.40f),
                                   event(14, GestureKind::Down, 0.15f, 0.75f)};
    for (long i = 1; i <= 12; ++i)
        s.push_back(
            event(14 + i, GestureKind::Move, 0.15f + 0.06f * float(i), 0.75f - 0.03f * float(i)));
    s.push_back(event(27, GestureKind::Up, 0.87f, 0.39f));
    s.push_back(event(34, GestureKind::HoverEnter, 0.20f, 0.15f));
    for (long i = 1; i <= 10; ++i)
        s.push_back(event(34 + i, GestureKind::HoverMove, 0.20f + 0.05f * float(i), 0.15f));
    s.push_back(event(45, GestureKind::HoverExit, 0.70f, 0.15f));
    s.push_back(event(70, GestureKind::FadeOut));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    hostkit::HeadlessEGL gl(kWidth, kHeight);
    const hostkit::Plugin& plugin = hostkit::Plugin::instance();
    if (!gl.ok() || !plugin.ok()) {
        std::fprintf(stderr, "session bytes: %s\n",
                     (gl.ok() ? plugin.error() : gl.error()).c_str());
        return 1;
    }
    hostkit::GeneratedPictures pictures;
    hostkit::SceneDriver driver;
    driver.holdEventsDuringSetUp(true);
    const unsigned seed = 7;
    std::string error;
    if (!driver.start(plugin, pictures, kWidth, kHeight, &seed, error)) {
        std::fprintf(stderr, "session bytes: %s\n", error.c_str());
        return 1;
    }

    std::vector<unsigned char> bytes;
    std::vector<unsigned char> frame(size_t(kWidth) * kHeight * 4);
    const std::vector<GestureEvent> events = session();
    size_t next = 0;
    for (long f = 0; f < kFrames; ++f) {
        for (; next < events.size() && events[next].frame == f; ++next)
            driver.deliver(events[next]);
        driver.drawFrame();
        if (f % kEvery == kEvery - 1) {
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
    }
    driver.stop();

    // A session that never changed the picture would match anywhere.
    const size_t frameBytes = frame.size();
    bool changed = false;
    for (size_t at = frameBytes; at < bytes.size() && !changed; at += frameBytes)
        changed =
            !std::equal(bytes.begin(), bytes.begin() + long(frameBytes), bytes.begin() + long(at));
    if (!changed) {
        std::fprintf(stderr,
                     "session bytes: every frame written is the same; nothing was painted\n");
        return 1;
    }

    FILE* out = std::fopen(argv[1], "wb");
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "session bytes: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("session bytes: %ld frames at %dx%d, %zu of them written, %zu bytes\n", kFrames,
                kWidth, kHeight, bytes.size() / frame.size(), bytes.size());
    return 0;
}
