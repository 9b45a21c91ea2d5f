#pragma once

// What the rows that time frames against the reference share: the context,
// the reference pass and the component's session, and each timed frame
// measured beside a reference pass drawn just before it in the same
// context, so that a burst of load on the machine moves both.

#include <benchmark/benchmark.h>

#include <memory>

#include "ReferencePass.h"
#include "platform/LogCapture.h"
#include "support/BenchGL.h"
#include "support/CpuTime.h"
#include "support/Report.h"
#include "testkit/ComponentSession.h"

namespace bench {

// Made and released in this order; what the component logs from its
// making on is captured, for firstLogLine.
struct FrameRig {
    FrameRig(int width, int height) : gl(width, height), width(width), height(height) {}

    // The reference pass, then the session with its first two frames (the
    // background only, then the GL set-up). False, with the benchmark
    // skipped for why, when the context, the pass or the component's GL
    // does not come up.
    bool start(benchmark::State& state);

    BenchGL gl;
    ReferencePass reference;
    platform::LogCapture log;
    std::unique_ptr<hostkit::ComponentSession> scene;
    int width;
    int height;
};

// A frame's wall and process CPU seconds with those of the reference pass
// beside it, or their sums over frames.
struct BesideTimes {
    double wall = 0.0;
    double cpu = 0.0;
    double referenceWall = 0.0;
    double referenceCpu = 0.0;
    void add(const BesideTimes& o) {
        wall += o.wall;
        cpu += o.cpu;
        referenceWall += o.referenceWall;
        referenceCpu += o.referenceCpu;
    }
};

// One reference pass ended by a pixel read, as a function of its own so
// that a profile tells it from the frame beside it: under callgrind with
// LP_NUM_THREADS=0 llvmpipe rasterizes on the calling thread, inside the
// pixel read, and its inclusive instruction count is all it costs.
[[gnu::noinline]] void timedReference(ReferencePass& reference);

// frame() timed just after a reference pass; frame ends with its own pixel
// read.
template <typename Frame>
BesideTimes timeBesideReference(ReferencePass& reference, Frame&& frame) {
    const double c0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    timedReference(reference);
    const Clock::time_point t1 = Clock::now();
    const double c1 = processCpuSeconds();
    frame();
    const Clock::time_point t2 = Clock::now();
    const double c2 = processCpuSeconds();
    return {seconds(t1, t2), c2 - c1, seconds(t0, t1), c1 - c0};
}

}  // namespace bench
