// The paint model alone, with no GL: each frame is the update plus the
// touch moves that replace the drops which dried, so that the frame sees
// the same number of live drops every time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "Benchmarks.h"
#include "component/WaterColorComponent.h"
#include "support/SteadyGesture.h"

namespace bench {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kWarmUpFrames = 200;

void paintModel(benchmark::State& state, int drops) {
    const uint64_t allocationsAtStart = allocationsOnThisThread();
    WaterColorComponent component(true, 3);
    sizeWithoutGL(component, kWidth, kHeight);
    SteadyGesture gesture(kWidth, kHeight);
    const size_t target = static_cast<size_t>(drops);
    gesture.begin(component);
    for (int k = 0; k < kWarmUpFrames; ++k) {
        component.onUpdateScene();
        gesture.topUp(component, target);
    }

    // Non-zero: the component and its growing drop list allocate, which
    // shows that the counter sees them.
    const uint64_t setUpAllocations = allocationsOnThisThread() - allocationsAtStart;

    uint64_t moves = 0;
    const uint64_t allocationsBefore = allocationsOnThisThread();
    for (auto _ : state) {
        component.onUpdateScene();
        moves += static_cast<uint64_t>(gesture.topUp(component, target));
    }
    const uint64_t allocations = allocationsOnThisThread() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["setup_allocs"] = static_cast<double>(setUpAllocations);
    state.counters["moves_per_frame"] = static_cast<double>(moves) / frames;
    state.counters["drops"] = static_cast<double>(liveDrops(component));
    if (liveDrops(component) != target)
        state.SkipWithError("the gesture did not keep the number of drops steady");
}

// The floor of an update: one read and one write of every drop record.
void paintReference(benchmark::State& state, int drops) {
    std::vector<Drop> list(static_cast<size_t>(drops));
    for (size_t k = 0; k < list.size(); ++k) {
        list[k].baseSize = 100.0f;
        list[k].radius = 100.0f + static_cast<float>(k % 200);
        list[k].alpha = static_cast<float>(k % 40) * 0.025f;
    }
    for (auto _ : state) {
        for (Drop& d : list) {
            d.radius *= 1.0045f;
            d.alpha += 0.025f;
            if (!(d.alpha < 1.06f)) {
                d.alpha = 0.0f;
                d.radius = d.baseSize;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(list.data());
}

}  // namespace

void registerPaintBenchmarks() {
    for (int drops : kPaintDrops) {
        benchmark::RegisterBenchmark(paintName(drops).c_str(), paintModel, drops)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(paintReferenceName(drops).c_str(), paintReference, drops)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace bench
