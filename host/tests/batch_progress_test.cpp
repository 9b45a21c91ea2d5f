// How a batch shares the CPUs it may use, and what its progress line says.

#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "host/BatchProgress.h"

namespace {

TEST(CpuShare, RendersTimesThreadsFitTheCpus) {
    struct Case {
        long cpus, asked;
        size_t photographs;
        size_t jobs;
        long threads;
    } const cases[] = {
        {4, 0, 8, 4, 1},                     // one render per CPU
        {4, 0, 2, 2, 2},                     // fewer photographs than CPUs: the rest as threads
        {15, 4, 8, 4, 3},                    // --jobs 4 of 15: three threads each, 12 in all
        {4, 8, 8, 8, 1},                     // more renders asked than CPUs: still a thread each
        {1, 0, 5, 1, 1},   {0, 0, 3, 1, 1},  // no count known: one at a time
        {16, 0, 1, 1, 16},                   // one photograph takes every CPU
    };
    for (const Case& c : cases) {
        const host::CpuShare share = host::shareCpus(c.cpus, c.asked, c.photographs);
        EXPECT_EQ(share.jobs, c.jobs)
            << c.cpus << " CPUs, " << c.asked << " asked, " << c.photographs << " photographs";
        EXPECT_EQ(share.threads, c.threads)
            << c.cpus << " CPUs, " << c.asked << " asked, " << c.photographs << " photographs";
    }
}

TEST(CpuShare, UsableCpusAreTheAffinityMasks) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(host::usableCpus(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const long narrowed = host::usableCpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowed, 1);
}

TEST(BatchProgress, CountsFramesAcrossTheBatchAndEstimatesWhatIsLeft) {
    host::BatchProgress p(4, 0);
    EXPECT_EQ(p.line(0, 0.0), "frame 0, 0 of 4 photographs done, 0 rendering, 0:00 so far");
    // 100 frames of gestures and the paint's drying after them; the three
    // not heard of are expected to take as long.
    p.report(0, 50, 100, false);
    EXPECT_EQ(p.framesExpected(), 4 * 175);
    EXPECT_EQ(p.line(1, 10.0),
              "frame 50 of about 700, 0 of 4 photographs done, 1 rendering, 0:10 so far, "
              "about 2:10 left");
    // Drying longer than expected moves the estimate, never below what is done.
    p.report(0, 200, 100, true);
    EXPECT_EQ(p.framesExpected(), 4 * 201);
    p.report(1, 20, 300, false);
    p.finish(0, 210);
    EXPECT_EQ(p.framesDone(), 230);
    // 210 + 375 for the two heard of, their average for the other two.
    EXPECT_EQ(p.framesExpected(), 210 + 375 + 2 * 292);
    EXPECT_EQ(p.line(2, 3725.0),
              "frame 230 of about 1169, 1 of 4 photographs done, 2 rendering, 1:02:05 so far, "
              "about 4:13:28 left");
    // A failed render took what it reported.
    p.finish(1, -1);
    EXPECT_EQ(p.framesDone(), 230);
    EXPECT_NEAR(p.fraction(), 230.0 / (210 + 20 + 2 * 115), 1e-12);
}

TEST(BatchProgress, FixedFrameCountsNeedNoReport) {
    host::BatchProgress p(3, 30);
    EXPECT_EQ(p.framesExpected(), 90);
    p.report(2, 10, 30, false);
    EXPECT_EQ(p.framesExpected(), 90);
    EXPECT_NEAR(p.fraction(), 10.0 / 90.0, 1e-12);
}

}  // namespace
