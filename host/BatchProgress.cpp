/*
 * Divides the CPUs among the renders of a batch and turns their separate frame reports into one
 * fraction and one line of text. Reports and finishes update a record for each photograph, and the
 * totals are summed afresh from those records whenever they are asked for. A photograph's expected
 * frames are an estimate until it finishes, so the total can move either way.
 */
#include "host/BatchProgress.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

// A render past its last gesture waits for the paint to dry: a drop that
// stays alone is gone on its 71st update, so a few frames beyond that.
constexpr long kDryingFrames = 75;

// Rounds to the nearest second and shows negative times as 0:00; 125 gives 2:05 and 3725 gives
// 1:02:05.
std::string clock(double seconds) {
    const long s = std::max(0L, long(std::lround(seconds)));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

long usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? online : 1;
}

// With 8 CPUs, no number asked for and 3 photographs, this gives 3 jobs of 8 / 3 = 2 threads. At
// least one job is kept even without photographs, so the division is always defined.
CpuShare shareCpus(long cpus, long askedJobs, size_t photographs) {
    cpus = std::max(1L, cpus);
    const size_t wanted = askedJobs > 0 ? size_t(askedJobs) : size_t(cpus);
    CpuShare share;
    share.jobs = std::max<size_t>(1, std::min(wanted, photographs));
    share.threads = std::max(1L, cpus / long(share.jobs));
    return share;
}

BatchProgress::BatchProgress(size_t photographs, long fixedFrames)
    : mRenders(photographs), mFixedFrames(fixedFrames) {}

// The frame count never goes back, even if a report does. With gestures of 200 frames, 275 are
// expected; still settling at frame 280, the render expects 281 and so stays short of complete
// until finish.
void BatchProgress::report(size_t photograph, long frame, long total, bool settling) {
    Render& r = mRenders.at(photograph);
    r.frame = std::max(r.frame, frame);
    long expected = mFixedFrames > 0 ? mFixedFrames : total + kDryingFrames;
    // Drying may take longer than expected; it never takes less than done.
    if (settling) expected = std::max(expected, r.frame + 1);
    r.expected = std::max(expected, r.frame);
}

// Setting the expectation to the frames taken drops the unpainted rest of a failed render from the
// total, so the batch can still reach its end.
void BatchProgress::finish(size_t photograph, long frames) {
    Render& r = mRenders.at(photograph);
    r.done = true;
    if (frames >= 0) r.frame = frames;
    r.expected = r.frame;
}

// A finished render that took no frames counts as 0, not as the average. If two renders expect 300
// and 500, an unheard one counts as 400; before any report it counts as the fixed frames, or 0
// without them.
long BatchProgress::expectedOf(const Render& r) const {
    if (r.expected > 0 || r.done) return r.expected;
    long sum = 0, known = 0;
    for (const Render& other : mRenders) {
        if (other.expected > 0) {
            sum += other.expected;
            ++known;
        }
    }
    if (known) return sum / known;
    return mFixedFrames;
}

long BatchProgress::framesDone() const {
    long sum = 0;
    for (const Render& r : mRenders) sum += r.frame;
    return sum;
}

long BatchProgress::framesExpected() const {
    long sum = 0;
    for (const Render& r : mRenders) sum += expectedOf(r);
    return sum;
}

double BatchProgress::fraction() const {
    const long expected = framesExpected();
    return expected > 0 ? std::min(1.0, double(framesDone()) / double(expected)) : 0.0;
}

std::string BatchProgress::line(size_t running, double elapsedSeconds) const {
    size_t done = 0;
    for (const Render& r : mRenders) done += r.done;
    const long frames = framesDone(), expected = std::max(framesExpected(), frames);
    std::string text = "frame " + std::to_string(frames);
    if (expected > 0) text += " of about " + std::to_string(expected);
    text += ", " + std::to_string(done) + " of " + std::to_string(mRenders.size()) +
            " photographs done, " + std::to_string(running) + " rendering, " +
            clock(elapsedSeconds) + " so far";
    // Assumes the pace so far holds: 42 seconds for 1200 of 4800 frames leaves 42 * 3600 / 1200 =
    // 126 seconds, shown as 2:06. The test on frames also keeps the division from zero.
    if (frames > 0 && expected > 0) {
        text += ", about " + clock(elapsedSeconds * double(expected - frames) / double(frames)) +
                " left";
    }
    return text;
}

}  // namespace host
