// Full frames on a headless Mesa context: update, draw and a one-pixel read
// that makes the driver finish, interleaved with a bare reference frame in
// the same context, so that both see the same machine load.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "ReferencePass.h"
#include "component/WaterColorComponent.h"
#include "kivcommon/render/RenderStatistics.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/FrameRig.h"
#include "support/LogCheck.h"
#include "support/Report.h"
#include "support/SteadyGesture.h"
#include "testkit/ComponentProbe.h"
#include "testkit/ComponentSession.h"

// Callgrind's requests, where valgrind's headers are installed: a few
// instructions that do nothing unless the program runs under callgrind.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define WATERCOLOR_BENCH_CALLGRIND 1
#endif

namespace bench {
namespace {

// Frames before timing: enough for every drop of the first generation to
// dry and be replaced, so that the ages are those of the steady state.
constexpr int kWarmUpFrames = 120;
constexpr int kTimedFrames = 90;

// One steady frame: the update, the touches that keep the number of drops,
// the draw and the pixel read; the live drops drawn.
size_t steadyFrame(WaterColorComponent& component, SteadyGesture& gesture, size_t drops) {
    component.onUpdateScene();
    if (drops > 0) gesture.topUp(component, drops);
    const size_t drawn = liveDrops(component);
    component.onDrawScene();
    finishWithPixelRead();
    return drawn;
}

// The timed frame as a function of its own, as timedReference is, so that
// a profile tells the two apart.
[[gnu::noinline]] size_t timedFrame(WaterColorComponent& component, SteadyGesture& gesture,
                                    size_t drops) {
    return steadyFrame(component, gesture, drops);
}

// Under `valgrind --tool=callgrind --instr-atstart=no` only the first
// timed frames and their references are instrumented: the warm-up and the
// rest of the run go at valgrind's uninstrumented speed.
constexpr int kProfiledFrames = 8;

void instrument(bool on) {
#ifdef WATERCOLOR_BENCH_CALLGRIND
    if (on) {
        CALLGRIND_START_INSTRUMENTATION;
    } else {
        CALLGRIND_STOP_INSTRUMENTATION;
    }
#else
    (void)on;
#endif
}

void fullFrame(benchmark::State& state, int width, int height, int drops) {
    FrameRig rig(width, height);
    if (!rig.start(state)) return;
    ReferencePass& reference = rig.reference;
    std::unique_ptr<hostkit::ComponentSession>& scene = rig.scene;
    WaterColorComponent& component = scene->component();
    SteadyGesture gesture(width, height);
    const size_t target = static_cast<size_t>(drops);
    if (drops > 0) gesture.begin(component);
    for (int k = 0; k < kWarmUpFrames; ++k) {
        steadyFrame(component, gesture, target);
        if (k % 10 == 0) {
            reference.draw();
            finishWithPixelRead();
        }
    }
    if (!firstLogLine(rig.log).empty()) {
        state.SkipWithError(firstLogLine(rig.log).c_str());
        return;
    }

    std::vector<double> frameTimes, referenceTimes, ratios, frameCpu, referenceCpu, cpuRatios;
    for (std::vector<double>* v :
         {&frameTimes, &referenceTimes, &ratios, &frameCpu, &referenceCpu, &cpuRatios})
        v->reserve(kTimedFrames);
    double drawn = 0.0;
    int timed = 0;
    for (auto _ : state) {
        if (timed == 0) instrument(true);
        const BesideTimes one = timeBesideReference(reference, [&] {
            drawn += static_cast<double>(timedFrame(component, gesture, target));
        });
        if (++timed == kProfiledFrames) instrument(false);
        referenceTimes.push_back(one.referenceWall);
        frameTimes.push_back(one.wall);
        ratios.push_back(one.wall / one.referenceWall);
        referenceCpu.push_back(one.referenceCpu);
        frameCpu.push_back(one.cpu);
        if (one.referenceCpu > 0.0) cpuRatios.push_back(one.cpu / one.referenceCpu);
        state.SetIterationTime(one.wall);
    }
    const double frameMs = median(frameTimes) * 1e3;
    const double referenceMs = median(referenceTimes) * 1e3;
    state.counters["frame_ms"] = frameMs;
    state.counters["ref_ms"] = referenceMs;
    // Each frame against the reference just before it, so that a burst of
    // load on the machine moves both.
    state.counters["ratio"] = median(ratios);
    // The same in CPU time of the whole process: what the frame costs the
    // machine, whether or not its threads got a core at once.
    state.counters["frame_cpu_ms"] = median(frameCpu) * 1e3;
    state.counters["ref_cpu_ms"] = median(referenceCpu) * 1e3;
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["lp_threads"] = rasterizerThreads();
    state.counters["drops"] = drawn / static_cast<double>(state.iterations());
    scene.reset();
    if (drawn != static_cast<double>(drops) * static_cast<double>(state.iterations()))
        state.SkipWithError("the gesture did not keep the number of drops steady");
}

// The same frame split into its passes, each ended by a pixel read: the
// drop pass with the advection that follows it (paintDrops), the advection
// alone once more, and the composite, as drawScene issues them.
void framePasses(benchmark::State& state, int width, int height, int drops) {
    FrameRig rig(width, height);
    if (!rig.start(state)) return;
    ReferencePass& reference = rig.reference;
    std::unique_ptr<hostkit::ComponentSession>& scene = rig.scene;
    WaterColorComponent& component = scene->component();
    SteadyGesture gesture(width, height);
    const size_t target = static_cast<size_t>(drops);
    if (drops > 0) gesture.begin(component);
    for (int k = 0; k < kWarmUpFrames; ++k) steadyFrame(component, gesture, target);
    if (!firstLogLine(rig.log).empty()) {
        state.SkipWithError(firstLogLine(rig.log).c_str());
        return;
    }

    // A texture of the advect target's size, to time the copy of the target
    // that the advect brush makes before it draws.
    const int advectWidth = ComponentProbe::advectWidth(component);
    const int advectHeight = ComponentProbe::advectHeight(component);
    struct Texture {
        GLuint name = 0;
    } copy;
    glGenTextures(1, &copy.name);
    glBindTexture(GL_TEXTURE_2D, copy.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, advectWidth, advectHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    Lumora::LMDrawBGAdvectWaterBrush& advect = ComponentProbe::advectBrush(component);
    Lumora::LMDrawMixWaterBrush& mix = ComponentProbe::mixBrush(component);
    const RenderTarget& radialTarget = ComponentProbe::radialTarget(component);
    const RenderTarget& advectTarget = ComponentProbe::advectTarget(component);
    std::vector<double> references, updates, paints, advects, copies, mixes;
    std::vector<double> referenceCpu, paintCpu, advectCpu, mixCpu;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const double c0 = processCpuSeconds();
        reference.draw();
        finishWithPixelRead();
        const Clock::time_point t1 = Clock::now();
        const double c1 = processCpuSeconds();
        component.onUpdateScene();
        if (drops > 0) gesture.topUp(component, target);
        const Clock::time_point t2 = Clock::now();
        const double c2 = processCpuSeconds();
        component.paintDrops();
        finishWithPixelRead();
        const Clock::time_point t3 = Clock::now();
        const double c3 = processCpuSeconds();
        // The frame's pass again, over the same part of the target: as if
        // the same drops were drawn once more.
        const Lumora::render::DrawnRegion d = Lumora::render::currentStatistics().advectLastDrops;
        if (d.any)
            Lumora::render::FrameNotes::current().noteRegion(radialTarget.texture, d.width,
                                                             d.height, d.x0, d.y0, d.x1, d.y1);
        glViewport(0, 0, advectWidth, advectHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, advectTarget.framebuffer);
        advect.setVelocityRadialTextureID(ComponentProbe::flowTexture(component),
                                          radialTarget.texture);
        advect.setFBOID(advectTarget.texture);
        advect.draw();
        finishWithPixelRead();
        const Clock::time_point t4 = Clock::now();
        const double c4 = processCpuSeconds();
        glViewport(0, 0, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        mix.setAlphaDensityTextureID(radialTarget.texture, advectTarget.texture);
        mix.draw();
        finishWithPixelRead();
        const Clock::time_point t5 = Clock::now();
        const double c5 = processCpuSeconds();
        glBindFramebuffer(GL_FRAMEBUFFER, advectTarget.framebuffer);
        glBindTexture(GL_TEXTURE_2D, copy.name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, advectWidth, advectHeight);
        glBindTexture(GL_TEXTURE_2D, 0);
        finishWithPixelRead();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const Clock::time_point t6 = Clock::now();
        references.push_back(seconds(t0, t1));
        updates.push_back(seconds(t1, t2));
        paints.push_back(seconds(t2, t3));
        advects.push_back(seconds(t3, t4));
        mixes.push_back(seconds(t4, t5));
        copies.push_back(seconds(t5, t6));
        referenceCpu.push_back(c1 - c0);
        paintCpu.push_back(c3 - c2);
        advectCpu.push_back(c4 - c3);
        mixCpu.push_back(c5 - c4);
        state.SetIterationTime(seconds(t1, t2) + seconds(t2, t3) + seconds(t4, t5));
    }
    const double paintMs = median(paints) * 1e3;
    const double advectMs = median(advects) * 1e3;
    state.counters["ref_ms"] = median(references) * 1e3;
    state.counters["update_ms"] = median(updates) * 1e3;
    state.counters["advect_ms"] = advectMs;
    state.counters["radial_ms"] = paintMs > advectMs ? paintMs - advectMs : 0.0;
    state.counters["mix_ms"] = median(mixes) * 1e3;
    state.counters["copy_ms"] = median(copies) * 1e3;
    // The passes in the process's CPU time, as in the full frame.
    const double paintCpuMs = median(paintCpu) * 1e3;
    const double advectCpuMs = median(advectCpu) * 1e3;
    state.counters["ref_cpu_ms"] = median(referenceCpu) * 1e3;
    state.counters["advect_cpu_ms"] = advectCpuMs;
    state.counters["radial_cpu_ms"] = paintCpuMs > advectCpuMs ? paintCpuMs - advectCpuMs : 0.0;
    state.counters["mix_cpu_ms"] = median(mixCpu) * 1e3;
    glDeleteTextures(1, &copy.name);
    scene.reset();
}

}  // namespace

void registerFrameBenchmarks() {
    for (const Surface& s : kFrameSurfaces) {
        for (int drops : kFrameDrops) {
            benchmark::RegisterBenchmark(frameName(s.width, s.height, drops).c_str(), fullFrame,
                                         s.width, s.height, drops)
                ->UseManualTime()
                ->Iterations(kTimedFrames)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const PassRow& row : kPassRows) {
        benchmark::RegisterBenchmark(
            framePassesName(row.surface.width, row.surface.height, row.drops).c_str(), framePasses,
            row.surface.width, row.surface.height, row.drops)
            ->UseManualTime()
            ->Iterations(kTimedFrames)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
