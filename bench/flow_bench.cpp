// The flow field from noise pictures of several sizes: the CPU build (the
// pure step the component runs), the same as the component's first build
// pays for it on memory fresh from the kernel, the upload of its bytes as
// the component uploads them, each against a plain pass that only sums the
// picture's bytes.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Benchmarks.h"
#include "component/RenderTarget.h"
#include "fields/FlowField.h"
#include "fields/LMField2DTemplate.h"
#include "hostkit/GeneratedPictures.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/Report.h"

namespace bench {
namespace {

using hostkit::Picture;

// The surface the component would build for; only the 9/16 factor's axis
// depends on it.
constexpr int kSurfaceWidth = 1080;
constexpr int kSurfaceHeight = 1920;

const Picture& noise(int size) {
    static std::map<int, std::unique_ptr<Picture>> pictures;
    std::unique_ptr<Picture>& p = pictures[size];
    if (!p) p.reset(new Picture(hostkit::makeNoise(size)));
    return *p;
}

// The floor: one pass that reads every byte of the picture.
uint64_t sumBytes(const Picture& picture) {
    const uint8_t* bytes = picture.rgba.data();
    const size_t count = picture.rgba.size();
    uint64_t sum = 0;
    for (size_t k = 0; k < count; ++k) sum += bytes[k];
    return sum;
}

// First-touch page faults of the calling thread so far: each is a page of
// fresh memory the kernel zeroes and maps on the first write to it.
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Gives the memory that the heap holds free back to the kernel, so that the
// next allocations are fresh pages again, as they are for the first build in
// a process. Without it the allocator hands the step the pages of the
// iteration before, already mapped.
void returnFreeMemoryToKernel() { malloc_trim(0); }

// Each iteration times the sum pass, then the step measured, so that both
// see the same machine; the iteration's time is the step's. prepare runs
// before each iteration, untimed.
template <typename Prepare, typename Step>
void againstSumPass(benchmark::State& state, const Picture& picture, Prepare prepare, Step step) {
    std::vector<double> sums, steps, sumCpu, stepCpu, faults;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const double c0 = threadCpuSeconds();
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(sumBytes(picture));
        const Clock::time_point t1 = Clock::now();
        const double c1 = threadCpuSeconds();
        const long f1 = pageFaults();
        step();
        const long f2 = pageFaults();
        const Clock::time_point t2 = Clock::now();
        const double c2 = threadCpuSeconds();
        sums.push_back(seconds(t0, t1));
        steps.push_back(seconds(t1, t2));
        sumCpu.push_back(c1 - c0);
        stepCpu.push_back(c2 - c1);
        faults.push_back(static_cast<double>(f2 - f1));
        state.SetIterationTime(seconds(t1, t2));
    }
    const double sumMs = median(sums) * 1e3;
    const double stepMs = median(steps) * 1e3;
    state.counters["sum_ms"] = sumMs;
    state.counters["step_ms"] = stepMs;
    state.counters["ratio"] = sumMs > 0.0 ? stepMs / sumMs : 0.0;
    // The thread's CPU time (kernel time for page faults included): the
    // same step without the time the thread waited for a core.
    const double sumCpuMs = median(sumCpu) * 1e3;
    const double stepCpuMs = median(stepCpu) * 1e3;
    state.counters["sum_cpu_ms"] = sumCpuMs;
    state.counters["step_cpu_ms"] = stepCpuMs;
    state.counters["cpu_ratio"] = sumCpuMs > 0.0 ? stepCpuMs / sumCpuMs : 0.0;
    state.counters["faults"] = median(faults);
}

template <typename Step>
void againstSumPass(benchmark::State& state, const Picture& picture, Step step) {
    againstSumPass(
        state, picture, [] {}, step);
}

// The pure step on arrays mapped before the first iteration: the passes
// alone, whatever the allocator would have handed a build of its own.
void cpuBuild(benchmark::State& state, int size) {
    const Picture& picture = noise(size);
    const size_t count = static_cast<size_t>(FlowField::gridResolution(picture.width)) *
                         static_cast<size_t>(FlowField::gridResolution(picture.height));
    std::vector<float> brightness(count);
    std::vector<Vec2f> flow(count);
    std::vector<uint8_t> rgb(3 * count);
    againstSumPass(state, picture, [&] {
        FlowField::buildInto(picture.rgba.data(), picture.width, picture.height, 4, kSurfaceWidth,
                             kSurfaceHeight, brightness.data(), flow.data(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    });
}

// The component's first build, as set-up runs it: both fields set up, which
// zeroes them, then the sweep over the picture into the fields and the
// bytes, all on memory fresh from the kernel, as a process's first build
// finds it.
void firstBuild(benchmark::State& state, int size) {
    const Picture& picture = noise(size);
    const int resX = FlowField::gridResolution(picture.width);
    const int resY = FlowField::gridResolution(picture.height);
    std::unique_ptr<LMField2DTemplate<float>> brightness;
    std::unique_ptr<LMField2DTemplate<Vec2f>> flow;
    FlowField::NoFillVector<uint8_t> rgb;
    againstSumPass(
        state, picture,
        [&] {
            brightness.reset(new LMField2DTemplate<float>());
            flow.reset(new LMField2DTemplate<Vec2f>());
            FlowField::NoFillVector<uint8_t>().swap(rgb);
            returnFreeMemoryToKernel();
        },
        [&] {
            const double sizeX = picture.width, sizeY = picture.height;
            const bool set = brightness->set(resX, resY, sizeX, sizeY, Lumora::kLocationNode) &&
                             flow->set(resX, resY, sizeX, sizeY, Lumora::kLocationNode);
            benchmark::DoNotOptimize(set);
            rgb.resize(3 * flow->values().size());
            FlowField::buildInto(picture.rgba.data(), picture.width, picture.height, 4,
                                 kSurfaceWidth, kSurfaceHeight, brightness->values().data(),
                                 flow->values().data(), rgb.data());
            benchmark::DoNotOptimize(rgb.data());
        });
}

// The build's steps one by one, each against the same sum pass: the
// zero-filled arrays on memory fresh from the kernel (allocation, first-touch
// page faults and zeros), then on those mapped arrays brightness, flow and
// encoding as separate passes, and the sweep that does all three row by row
// as the build runs them.
void buildSteps(benchmark::State& state, int size) {
    const Picture& picture = noise(size);
    const int resX = FlowField::gridResolution(picture.width);
    const int resY = FlowField::gridResolution(picture.height);
    const size_t count = static_cast<size_t>(resX) * static_cast<size_t>(resY);
    std::vector<double> sums, zeros, zeroFaults, brightnesses, flows, encodes, sweeps;
    for (auto _ : state) {
        state.PauseTiming();
        returnFreeMemoryToKernel();
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(sumBytes(picture));
        const Clock::time_point t1 = Clock::now();
        const long f1 = pageFaults();
        std::vector<float> brightness(count, 0.0f);
        std::vector<Vec2f> flow(count, Vec2f());
        std::vector<uint8_t> rgb(3 * count, 0);
        const long f2 = pageFaults();
        const Clock::time_point t2 = Clock::now();
        FlowField::computeBrightness(picture.rgba.data(), picture.width, picture.height, 4, resX,
                                     brightness.data());
        const Clock::time_point t3 = Clock::now();
        FlowField::computeFlow(brightness.data(), resX, picture.width, picture.height,
                               kSurfaceWidth, kSurfaceHeight, flow.data());
        const Clock::time_point t4 = Clock::now();
        FlowField::encode(flow.data(), count, rgb.data());
        const Clock::time_point t5 = Clock::now();
        benchmark::DoNotOptimize(rgb.data());
        FlowField::buildInto(picture.rgba.data(), picture.width, picture.height, 4, kSurfaceWidth,
                             kSurfaceHeight, brightness.data(), flow.data(), rgb.data());
        const Clock::time_point t6 = Clock::now();
        benchmark::DoNotOptimize(rgb.data());
        sums.push_back(seconds(t0, t1));
        zeros.push_back(seconds(t1, t2));
        zeroFaults.push_back(static_cast<double>(f2 - f1));
        brightnesses.push_back(seconds(t2, t3));
        flows.push_back(seconds(t3, t4));
        encodes.push_back(seconds(t4, t5));
        sweeps.push_back(seconds(t5, t6));
        state.SetIterationTime(seconds(t1, t6));
    }
    state.counters["sum_ms"] = median(sums) * 1e3;
    state.counters["zero_ms"] = median(zeros) * 1e3;
    state.counters["zero_faults"] = median(zeroFaults);
    state.counters["brightness_ms"] = median(brightnesses) * 1e3;
    state.counters["flow_ms"] = median(flows) * 1e3;
    state.counters["encode_ms"] = median(encodes) * 1e3;
    state.counters["sweep_ms"] = median(sweeps) * 1e3;
}

void upload(benchmark::State& state, int size) {
    BenchGL gl(16, 16);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    const Picture& picture = noise(size);
    FlowField::FlowGrid grid;
    FlowField::build(picture.rgba.data(), picture.width, picture.height, 4, kSurfaceWidth,
                     kSurfaceHeight, grid);
    GLuint texture = 0;
    againstSumPass(state, picture, [&] {
        // As the component does: the previous texture goes, a new one comes.
        if (texture) glDeleteTextures(1, &texture);
        texture = createLinearTexture(grid.resX, grid.resY, GL_RGB, grid.rgb.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
    });
    if (texture) glDeleteTextures(1, &texture);
}

}  // namespace

void registerFlowBenchmarks() {
    for (int size : kNoiseSizes) {
        benchmark::RegisterBenchmark(flowName("build", size).c_str(), cpuBuild, size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(flowName("first_build", size).c_str(), firstBuild, size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(flowName("steps", size).c_str(), buildSteps, size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(flowName("upload", size).c_str(), upload, size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
