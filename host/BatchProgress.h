#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The CPUs this process may run on: its affinity mask, which taskset, cgroups
// and schedulers narrow, not the count of the machine.
long usableCpus();

// How a batch shares cpus CPUs: renders at once (the number asked for, or
// one per CPU, never more than there are photographs) and the rasterizer
// threads each may start, so that the two together fit the CPUs.
struct CpuShare {
    size_t jobs;
    long threads;
};
CpuShare shareCpus(long cpus, long askedJobs, size_t photographs);

// The batch's progress counted in frames across all its renders: each
// render says how far it is, a photograph not yet started is expected to
// take as long as the average of those that said.
class BatchProgress {
public:
    // fixedFrames: the --frames of every render, 0 when each runs until its
    // paint has dried.
    BatchProgress(size_t photographs, long fixedFrames);

    // A render's own report: frames drawn, frames its gestures last, and
    // whether it is past them waiting for the paint to dry.
    void report(size_t photograph, long frame, long total, bool settling);
    // The render is through after frames frames; -1 when it did not say
    // (it failed), and the frames it reported are what it took.
    void finish(size_t photograph, long frames);

    long framesDone() const;
    long framesExpected() const;
    double fraction() const;
    // "frame 1200 of about 4800, 2 of 8 photographs done, 4 rendering,
    // 0:42 so far, about 2:06 left"; no estimate before the first frame.
    std::string line(size_t running, double elapsedSeconds) const;

private:
    struct Render {
        long frame = 0;
        long expected = 0;  // 0: not heard of yet
        bool done = false;
    };
    long expectedOf(const Render& r) const;
    std::vector<Render> mRenders;
    long mFixedFrames;
};

}  // namespace host
