// One tap on a resting canvas, as a phone showing one small stroke sees it:
// the tap in a corner, then every frame until the scene rests, each frame
// beside a reference frame timed just before it in the same context. Two
// figures come of it: what the frames of the drop spreading cost against
// the reference, and what the whole tap costs the machine from the touch
// until the scene stops asking for frames, counted in reference frames.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Benchmarks.h"
#include "ReferencePass.h"
#include "component/WaterColorComponent.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/FrameRig.h"
#include "support/LogCheck.h"
#include "support/Report.h"
#include "testkit/ComponentProbe.h"
#include "testkit/ComponentSession.h"

namespace bench {
namespace {

// More than a tap ever takes to dry; a scene still asking for frames by
// then is reported as an error rather than timed.
constexpr int kFrameLimit = 600;

// Frames until the scene rests, none of them timed: after the set-up, and
// after a reset, whose next frames prime the cleared targets.
bool settle(hostkit::ComponentSession& scene) {
    for (int k = 0; k < kFrameLimit; ++k) {
        const bool more = scene.frame();
        finishWithPixelRead();
        if (!more) return true;
    }
    return false;
}

// One more tap with its frames split into their passes, as drawScene
// issues them once set up, each ended by a pixel read: the drop pass with
// the advection after it (while drops are left), and the composite with its
// look layer. Sums over the spreading frames, each as a ratio to the
// references beside them, in wall and CPU time: drop pass, composite.
struct PassSums {
    BesideTimes drops;
    BesideTimes composite;
};
bool splitTap(hostkit::ComponentSession& scene, ReferencePass& reference, PassSums& out) {
    WaterColorComponent& component = scene.component();
    Lumora::LMDrawMixWaterBrush& mix = ComponentProbe::mixBrush(component);
    const RenderTarget& radialTarget = ComponentProbe::radialTarget(component);
    const RenderTarget& advectTarget = ComponentProbe::advectTarget(component);
    component.requestReset();
    if (!settle(scene)) return false;
    scene.tap(kTap.x, kTap.y);
    for (int frame = 1; frame <= kFrameLimit; ++frame) {
        const double c0 = processCpuSeconds();
        const Clock::time_point t0 = Clock::now();
        reference.draw();
        finishWithPixelRead();
        const Clock::time_point t1 = Clock::now();
        const double c1 = processCpuSeconds();
        component.onUpdateScene();
        const bool wet = !ComponentProbe::drops(component).empty() ||
                         !ComponentProbe::washDrops(component).empty();
        const Clock::time_point t2 = Clock::now();
        const double c2 = processCpuSeconds();
        if (wet) {
            component.paintDrops();
            finishWithPixelRead();
        }
        const Clock::time_point t3 = Clock::now();
        const double c3 = processCpuSeconds();
        glViewport(0, 0, scene.width(), scene.height());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        mix.setAlphaDensityTextureID(radialTarget.texture, advectTarget.texture);
        mix.draw();
        finishWithPixelRead();
        const Clock::time_point t4 = Clock::now();
        const double c4 = processCpuSeconds();
        if (frame >= kSpreadFirst && frame <= kSpreadLast) {
            out.drops.add({seconds(t2, t3), c3 - c2, seconds(t0, t1), c1 - c0});
            out.composite.add({seconds(t3, t4), c4 - c3, seconds(t0, t1), c1 - c0});
        }
        if (component.isEmpty()) return true;
    }
    return false;
}

void cornerTap(benchmark::State& state, int width, int height) {
    FrameRig rig(width, height);
    if (!rig.start(state)) return;
    ReferencePass& reference = rig.reference;
    std::unique_ptr<hostkit::ComponentSession>& scene = rig.scene;
    WaterColorComponent& component = scene->component();
    // One tap that is not timed, so that the timed ones find the programs'
    // code made, as any tap but a process's first does.
    scene->tap(kTap.x, kTap.y);
    if (!settle(*scene)) {
        state.SkipWithError("the scene did not come to rest after a tap");
        return;
    }

    std::vector<double> spreadRatios, spreadCpuRatios, restFrames, restCpu, restWall, spreadCounts;
    for (auto _ : state) {
        // Clean paper for every tap, the scene at rest.
        component.requestReset();
        if (!settle(*scene)) {
            state.SkipWithError("the scene did not come to rest after a reset");
            return;
        }
        scene->tap(kTap.x, kTap.y);
        BesideTimes spread;
        BesideTimes all;
        std::vector<double> referenceCpu;
        int frames = 0;
        bool resting = false;
        double iterationSeconds = 0.0;
        while (!resting && frames < kFrameLimit) {
            const BesideTimes one = timeBesideReference(reference, [&] {
                resting = !scene->frame();
                finishWithPixelRead();
            });
            ++frames;
            all.add(one);
            if (frames >= kSpreadFirst && frames <= kSpreadLast) spread.add(one);
            referenceCpu.push_back(one.referenceCpu);
            iterationSeconds += one.wall;
        }
        if (!resting) {
            state.SkipWithError("the scene did not come to rest after the tap");
            return;
        }
        if (spread.referenceWall <= 0.0 || spread.referenceCpu <= 0.0) {
            state.SkipWithError("the tap dried before its spreading frames began");
            return;
        }
        spreadRatios.push_back(spread.wall / spread.referenceWall);
        spreadCpuRatios.push_back(spread.cpu / spread.referenceCpu);
        spreadCounts.push_back(std::min(frames, kSpreadLast) - kSpreadFirst + 1);
        restFrames.push_back(frames);
        // The whole tap in frames of the reference as it ran beside it.
        const double referenceFrameCpu = median(referenceCpu);
        restCpu.push_back(referenceFrameCpu > 0.0 ? all.cpu / referenceFrameCpu : 0.0);
        restWall.push_back(all.wall / (all.referenceWall / frames));
        state.SetIterationTime(iterationSeconds);
    }
    PassSums passes;
    if (!splitTap(*scene, reference, passes)) {
        state.SkipWithError("the scene did not come to rest after the split tap");
        return;
    }
    if (!firstLogLine(rig.log).empty()) {
        state.SkipWithError(firstLogLine(rig.log).c_str());
        return;
    }
    state.counters["drops_ratio"] = passes.drops.wall / passes.drops.referenceWall;
    state.counters["drops_cpu_ratio"] = passes.drops.cpu / passes.drops.referenceCpu;
    state.counters["composite_ratio"] = passes.composite.wall / passes.composite.referenceWall;
    state.counters["composite_cpu_ratio"] = passes.composite.cpu / passes.composite.referenceCpu;
    state.counters["ratio"] = median(spreadRatios);
    state.counters["cpu_ratio"] = median(spreadCpuRatios);
    state.counters["spread_frames"] = median(spreadCounts);
    state.counters["rest_frame"] = median(restFrames);
    state.counters["rest_cpu_frames"] = median(restCpu);
    state.counters["rest_wall_frames"] = median(restWall);
    state.counters["lp_threads"] = rasterizerThreads();
    scene.reset();
}

}  // namespace

void registerTapBenchmarks() {
    for (const Surface& s : kFrameSurfaces) {
        benchmark::RegisterBenchmark(cornerTapName(s.width, s.height).c_str(), cornerTap, s.width,
                                     s.height)
            ->UseManualTime()
            ->Iterations(kTaps)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
