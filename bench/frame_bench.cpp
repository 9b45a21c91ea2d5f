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
#include "hostkit/ComponentSession.h"
#include "support/BenchGL.h"
#include "support/LogCheck.h"
#include "support/Report.h"
#include "support/SteadyGesture.h"
#include "tests/support/ComponentProbe.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Frames before timing: enough for every drop of the first generation to
// dry and be replaced, so that the ages are those of the steady state.
constexpr int kWarmUpFrames = 120;
constexpr int kTimedFrames = 90;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void fullFrame(benchmark::State& state, int width, int height, int drops) {
    BenchGL gl(width, height);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    ReferencePass reference;
    if (!reference.create(width, height, 0.6f, 0.025f)) {
        state.SkipWithError("reference pass does not build");
        return;
    }
    platform::LogCapture log;
    auto scene = std::make_unique<hostkit::ComponentSession>(width, height);
    WaterColorComponent& component = scene->component();
    SteadyGesture gesture(width, height);
    const size_t target = static_cast<size_t>(drops);

    // Background only, then the GL set-up.
    scene->frame();
    scene->frame();
    if (!component.isGLReady()) {
        state.SkipWithError("the component did not set up GL");
        return;
    }
    if (drops > 0) gesture.begin(component);
    auto frame = [&] {
        component.onUpdateScene();
        if (drops > 0) gesture.topUp(component, target);
        component.onDrawScene();
        finishWithPixelRead();
    };
    for (int k = 0; k < kWarmUpFrames; ++k) {
        frame();
        if (k % 10 == 0) {
            reference.draw();
            finishWithPixelRead();
        }
    }
    if (!firstLogLine(log).empty()) {
        state.SkipWithError(firstLogLine(log).c_str());
        return;
    }

    std::vector<double> frameTimes, referenceTimes, ratios;
    frameTimes.reserve(kTimedFrames);
    referenceTimes.reserve(kTimedFrames);
    ratios.reserve(kTimedFrames);
    double drawn = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        reference.draw();
        finishWithPixelRead();
        const Clock::time_point t1 = Clock::now();
        component.onUpdateScene();
        if (drops > 0) gesture.topUp(component, target);
        drawn += static_cast<double>(liveDrops(component));
        component.onDrawScene();
        finishWithPixelRead();
        const Clock::time_point t2 = Clock::now();
        referenceTimes.push_back(seconds(t0, t1));
        frameTimes.push_back(seconds(t1, t2));
        ratios.push_back(seconds(t1, t2) / seconds(t0, t1));
        state.SetIterationTime(seconds(t1, t2));
    }
    const double frameMs = median(frameTimes) * 1e3;
    const double referenceMs = median(referenceTimes) * 1e3;
    state.counters["frame_ms"] = frameMs;
    state.counters["ref_ms"] = referenceMs;
    // Each frame against the reference just before it, so that a burst of
    // load on the machine moves both.
    state.counters["ratio"] = median(ratios);
    state.counters["drops"] = drawn / static_cast<double>(state.iterations());
    scene.reset();
    if (drawn != static_cast<double>(drops) * static_cast<double>(state.iterations()))
        state.SkipWithError("the gesture did not keep the number of drops steady");
}

// The same frame split into its passes, each ended by a pixel read: the
// drop pass with the advection that follows it (paintDrops), the advection
// alone once more, and the composite, as drawScene issues them.
void framePasses(benchmark::State& state, int width, int height, int drops) {
    BenchGL gl(width, height);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    ReferencePass reference;
    if (!reference.create(width, height, 0.6f, 0.025f)) {
        state.SkipWithError("reference pass does not build");
        return;
    }
    platform::LogCapture log;
    auto scene = std::make_unique<hostkit::ComponentSession>(width, height);
    WaterColorComponent& component = scene->component();
    SteadyGesture gesture(width, height);
    const size_t target = static_cast<size_t>(drops);
    scene->frame();
    scene->frame();
    if (!component.isGLReady()) {
        state.SkipWithError("the component did not set up GL");
        return;
    }
    if (drops > 0) gesture.begin(component);
    for (int k = 0; k < kWarmUpFrames; ++k) {
        component.onUpdateScene();
        if (drops > 0) gesture.topUp(component, target);
        component.onDrawScene();
        finishWithPixelRead();
    }
    if (!firstLogLine(log).empty()) {
        state.SkipWithError(firstLogLine(log).c_str());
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, advectWidth, advectHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    Lumora::LMDrawBGAdvectWaterBrush& advect = ComponentProbe::advectBrush(component);
    Lumora::LMDrawMixWaterBrush& mix = ComponentProbe::mixBrush(component);
    const RenderTarget& radialTarget = ComponentProbe::radialTarget(component);
    const RenderTarget& advectTarget = ComponentProbe::advectTarget(component);
    std::vector<double> references, updates, paints, advects, copies, mixes;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        reference.draw();
        finishWithPixelRead();
        const Clock::time_point t1 = Clock::now();
        component.onUpdateScene();
        if (drops > 0) gesture.topUp(component, target);
        const Clock::time_point t2 = Clock::now();
        component.paintDrops();
        finishWithPixelRead();
        const Clock::time_point t3 = Clock::now();
        glViewport(0, 0, advectWidth, advectHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, advectTarget.framebuffer);
        advect.setVelocityRadialTextureID(ComponentProbe::flowTexture(component), radialTarget.texture);
        advect.setFBOID(advectTarget.texture);
        advect.draw();
        finishWithPixelRead();
        const Clock::time_point t4 = Clock::now();
        glViewport(0, 0, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        mix.setAlphaDensityTextureID(radialTarget.texture, advectTarget.texture);
        mix.draw();
        finishWithPixelRead();
        const Clock::time_point t5 = Clock::now();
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
        benchmark::RegisterBenchmark(framePassesName(row.surface.width, row.surface.height, row.drops).c_str(),
                                     framePasses, row.surface.width, row.surface.height, row.drops)
            ->UseManualTime()
            ->Iterations(kTimedFrames)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
