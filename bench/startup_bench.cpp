// Start-up through the dlopen'ed plug-in, as a host starts it: from
// createScene to the first composited frame (the background-only frame,
// then the set-up frame with its shader builds and flow field), each time
// in a fresh context. The reference is a cold start of the bare reference
// pass in a fresh context of its own: program build, its three textures
// and its first frame. Then, in the same scene, the first touch: the frame
// that draws the first drop against the frames of that drop spreading.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "ReferencePass.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/LogCheck.h"
#include "support/Report.h"

namespace bench {
namespace {

constexpr int kStarts = 6;
constexpr int kRestFrames = 3;
constexpr int kOneDropFrames = 20;

void startup(benchmark::State& state) {
    const int width = kStartupSurface.width;
    const int height = kStartupSurface.height;
    const hostkit::Plugin& plugin = hostkit::Plugin::instance();
    if (!plugin.ok()) {
        state.SkipWithError(plugin.error().c_str());
        return;
    }
    const hostkit::GeneratedPictures pictures;
    const ReferencePass::Inputs inputs = ReferencePass::makeInputs(width, height, 0.6f, 0.025f);

    platform::LogCapture log;
    std::vector<double> totals, inits, firsts, frame2s, references, touches, oneDrops, touchCpu,
        oneDropCpu;
    for (auto _ : state) {
        double total = 0.0;
        {
            BenchGL gl(width, height);
            if (!gl.ok()) {
                state.SkipWithError(gl.error().c_str());
                return;
            }
            hostkit::SceneDriver host;
            std::string error;
            if (!host.placePictures(pictures, width, height, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            const Clock::time_point t0 = Clock::now();
            if (!host.start(plugin, width, height, nullptr, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            const Clock::time_point t1 = Clock::now();
            host.scene().drawFrame();
            finishWithPixelRead();
            const Clock::time_point t2 = Clock::now();
            host.scene().drawFrame();
            finishWithPixelRead();
            const Clock::time_point t3 = Clock::now();
            total = seconds(t0, t3);
            inits.push_back(seconds(t0, t1));
            firsts.push_back(seconds(t1, t2));
            frame2s.push_back(seconds(t2, t3));
            totals.push_back(total);

            // The first touch: a few frames at rest, then the frame that
            // draws the first drop, against the frames of that one drop
            // spreading after it.
            for (int k = 0; k < kRestFrames; ++k) {
                host.scene().drawFrame();
                finishWithPixelRead();
            }
            host.scene().callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
            const double c4 = processCpuSeconds();
            const Clock::time_point t4 = Clock::now();
            host.scene().drawFrame();
            finishWithPixelRead();
            touches.push_back(seconds(t4, Clock::now()));
            touchCpu.push_back(processCpuSeconds() - c4);
            host.scene().callTouch(hostkit::kOnTouchUp, 0.5f, 0.5f);
            std::vector<double> spreading, spreadingCpu;
            for (int k = 0; k < kOneDropFrames; ++k) {
                const double c5 = processCpuSeconds();
                const Clock::time_point t5 = Clock::now();
                host.scene().drawFrame();
                finishWithPixelRead();
                spreading.push_back(seconds(t5, Clock::now()));
                spreadingCpu.push_back(processCpuSeconds() - c5);
            }
            oneDrops.push_back(median(spreading));
            oneDropCpu.push_back(median(spreadingCpu));
            host.stop();
        }
        if (!firstLogLine(log).empty()) {
            state.SkipWithError(firstLogLine(log).c_str());
            return;
        }
        {
            BenchGL gl(width, height);
            if (!gl.ok()) {
                state.SkipWithError(gl.error().c_str());
                return;
            }
            ReferencePass reference;
            const Clock::time_point t0 = Clock::now();
            reference.create(width, height, inputs);
            reference.draw();
            finishWithPixelRead();
            references.push_back(seconds(t0, Clock::now()));
            reference.release();
        }
        state.SetIterationTime(total);
    }
    const double totalMs = median(totals) * 1e3;
    const double referenceMs = median(references) * 1e3;
    state.counters["startup_ms"] = totalMs;
    state.counters["init_ms"] = median(inits) * 1e3;
    state.counters["frame1_ms"] = median(firsts) * 1e3;
    state.counters["frame2_ms"] = median(frame2s) * 1e3;
    state.counters["ref_ms"] = referenceMs;
    state.counters["ratio"] = referenceMs > 0.0 ? totalMs / referenceMs : 0.0;
    const double touchMs = median(touches) * 1e3;
    const double oneDropMs = median(oneDrops) * 1e3;
    state.counters["first_touch_ms"] = touchMs;
    state.counters["one_drop_ms"] = oneDropMs;
    state.counters["touch_ratio"] = oneDropMs > 0.0 ? touchMs / oneDropMs : 0.0;
    const double touchCpuMs = median(touchCpu) * 1e3;
    const double oneDropCpuMs = median(oneDropCpu) * 1e3;
    state.counters["first_touch_cpu_ms"] = touchCpuMs;
    state.counters["one_drop_cpu_ms"] = oneDropCpuMs;
    state.counters["touch_cpu_ratio"] = oneDropCpuMs > 0.0 ? touchCpuMs / oneDropCpuMs : 0.0;
}

}  // namespace

void registerStartupBenchmarks() {
    benchmark::RegisterBenchmark(startupName().c_str(), startup)
        ->UseManualTime()
        ->Iterations(kStarts)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
