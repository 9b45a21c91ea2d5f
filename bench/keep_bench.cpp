// The read-back that keeps the painting for a lost context: both targets
// into memory, as the component does at rest and every 120 frames with
// paint, against a steady frame with 100 drops timed beside it.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Benchmarks.h"
#include "component/KeptTarget.h"
#include "component/WaterColorComponent.h"
#include "support/BenchGL.h"
#include "support/Report.h"
#include "support/SteadyGesture.h"
#include "testkit/ComponentProbe.h"
#include "testkit/ComponentSession.h"

namespace bench {
namespace {

constexpr int kWarmUpFrames = 120;
constexpr int kKeptDrops = 100;

// Three clock readings split each iteration: t0 to t1 is one steady frame, t1 to t2 the read-back
// of both targets. An early return leaves the counters unset.
void keepPainting(benchmark::State& state) {
    const int width = kKeepSurface.width, height = kKeepSurface.height;
    BenchGL gl(width, height);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    auto scene = std::make_unique<hostkit::ComponentSession>(width, height);
    WaterColorComponent& component = scene->component();
    scene->frame();
    scene->frame();
    // Asked only after two frames, because the set-up happens while drawing, and the targets read
    // below depend on it.
    if (!component.isGLReady()) {
        state.SkipWithError("the component did not set up GL");
        return;
    }
    SteadyGesture gesture(width, height);
    gesture.begin(component);
    // Topping up comes between update and draw, so drops that dried in this update are replaced
    // before the drawing. The closing pixel read finishes the rendering, which would otherwise
    // leak into the read-back time.
    auto frame = [&] {
        component.onUpdateScene();
        gesture.topUp(component, kKeptDrops);
        component.onDrawScene();
        finishWithPixelRead();
    };
    for (int k = 0; k < kWarmUpFrames; ++k) frame();

    const RenderTarget& advect = ComponentProbe::advectTarget(component);
    const RenderTarget& radial = ComponentProbe::radialTarget(component);
    KeptTarget keptAdvect, keptRadial;
    std::vector<double> frames, keeps, ratios;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        frame();
        const Clock::time_point t1 = Clock::now();
        keptAdvect.read(advect, ComponentProbe::advectWidth(component),
                        ComponentProbe::advectHeight(component));
        keptRadial.read(radial, ComponentProbe::radialWidth(component),
                        ComponentProbe::radialHeight(component));
        const Clock::time_point t2 = Clock::now();
        frames.push_back(seconds(t0, t1));
        keeps.push_back(seconds(t1, t2));
        // Paired within one iteration, so the counter is the median of the ratios, not the ratio
        // of the medians. A 2 ms read-back after an 8 ms frame gives 0.25.
        ratios.push_back(seconds(t1, t2) / seconds(t0, t1));
        // The registration asks for manual time, so the frame itself stays out of the reported
        // time.
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["frame_ms"] = median(frames) * 1e3;
    state.counters["keep_ms"] = median(keeps) * 1e3;
    state.counters["ratio"] = median(ratios);
    // Bytes of the last iteration's read-back, in decimal megabytes.
    state.counters["kept_mb"] =
        static_cast<double>(keptAdvect.rgba.size() + keptRadial.rgba.size()) / 1e6;
    // Ends the session while gl's context still exists; component dangles from here on.
    scene.reset();
}

}  // namespace

void registerKeepBenchmarks() {
    benchmark::RegisterBenchmark(keepName().c_str(), keepPainting)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
