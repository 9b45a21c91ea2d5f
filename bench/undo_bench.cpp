// A step back after a long session: a minute of steady painting (taps and
// drags one after the other, 60 frames a second) on a phone-sized surface,
// then the last stroke taken back, which replays the session without it
// into a scene started afresh. Reference: the minute of live painting
// itself, timed in the same run; the replay draws as many frames.

#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks.h"
#include "hostdriver/PaintSession.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/Report.h"

namespace bench {
namespace {

using Kind = hostkit::GestureKind;

// The painter's hand over the minute: a stroke starts every 40 frames,
// alternately a tap held for 6 frames and a drag of 24 moves, each at
// another place, so that paint is on the canvas all the time.
void paintFrame(hostkit::PaintSession& session, long frame) {
    const long stroke = frame / 40, into = frame % 40;
    const float x = 0.15f + 0.7f * static_cast<float>((stroke * 37) % 11) / 10.0f;
    const float y = 0.15f + 0.7f * static_cast<float>((stroke * 53) % 13) / 12.0f;
    auto send = [&](Kind kind, float px, float py) {
        hostkit::GestureEvent event;
        event.kind = kind;
        event.x = px;
        event.y = py;
        session.deliver(event);
    };
    const bool drag = stroke % 2 == 1;
    const long length = drag ? 25 : 6;
    const float dx = drag ? 0.008f : 0.0f;
    if (into == 0)
        send(Kind::Down, x, y);
    else if (into < length)
        send(Kind::Move, x + dx * static_cast<float>(into), y);
    else if (into == length)
        send(Kind::Up, x + dx * static_cast<float>(into), y);
}

void undoAfterAMinute(benchmark::State& state) {
    BenchGL gl(kUndoSurface.width, kUndoSurface.height);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    const hostkit::GeneratedPictures pictures;
    const unsigned seed = 7;
    double liveSeconds = 0, liveCpu = 0, undoSeconds = 0, undoCpu = 0;
    long replayed = 0;
    for (auto _ : state) {
        hostkit::SceneDriver driver;
        driver.holdEventsDuringSetUp(true);
        auto restart = [&](std::string& error) {
            if (!driver.start(hostkit::Plugin::instance(), pictures, kUndoSurface.width,
                              kUndoSurface.height, &seed, error)) {
                return false;
            }
            driver.keepComponentParameters({});
            return true;
        };
        std::string error;
        if (!restart(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        hostkit::PaintSession session(driver, restart);
        const Clock::time_point liveStart = Clock::now();
        const double liveCpuStart = processCpuSeconds();
        for (long frame = 0; frame < kUndoFrames; ++frame) {
            paintFrame(session, frame);
            session.drawFrame();
        }
        finishWithPixelRead();
        liveSeconds = seconds(liveStart, Clock::now());
        liveCpu = processCpuSeconds() - liveCpuStart;

        const Clock::time_point undoStart = Clock::now();
        const double undoCpuStart = processCpuSeconds();
        const bool done = session.undo() && session.catchUp(error);
        finishWithPixelRead();
        undoSeconds = seconds(undoStart, Clock::now());
        undoCpu = processCpuSeconds() - undoCpuStart;
        replayed = session.replayedFrames();
        driver.stop();
        if (!done) {
            state.SkipWithError(error.empty() ? "nothing was undone" : error.c_str());
            return;
        }
    }
    state.counters["frames"] = static_cast<double>(replayed);
    state.counters["live_s"] = liveSeconds;
    state.counters["undo_s"] = undoSeconds;
    state.counters["ratio"] = undoSeconds / liveSeconds;
    state.counters["cpu_ratio"] = undoCpu / liveCpu;
    state.counters["undo_ms_per_frame"] = 1000.0 * undoSeconds / static_cast<double>(replayed);
}

}  // namespace

void registerUndoBenchmarks() {
    benchmark::RegisterBenchmark(undoName().c_str(), undoAfterAMinute)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

}  // namespace bench
