// The benchmark program: runs the suites, then prints the results table
// (markdown) built from what they reported.
//   watercolor_bench [benchmark flags] [--table=FILE] [--rows=FILE] [--two-threads-rows=FILE]
//       run; the table also to --table, the rows also to --rows; the frame
//       rows run with LP_NUM_THREADS=2 from --two-threads-rows (a --rows
//       file of another run)
//   watercolor_bench --from-rows=FILE [--two-threads-rows=FILE] [--table=FILE]
//       the table from the rows of earlier runs, nothing run
//   --process-rows=FILE (repeatable, either way): the rows of the drop goals'
//       frames from further processes, for their spread
//   watercolor_bench --gl-renderer                       print the GL renderer

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "support/BenchGL.h"
#include "support/Report.h"

namespace bench {
namespace {

// Text of a number with the given count of decimals, rounded: fixed(1.238, 2) is "1.24". Rounding
// happens only here, for show; the goals are checked on the full values.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string times(double ratio) { return fixed(ratio, 2) + "×"; }

std::string verdict(bool met) { return met ? "met" : "**missed**"; }

// Fills a cell whose row or figure is absent, so that a filtered run still prints whole tables.
const char* const kMissing = "not run";

// The goals of a frame's cost, each a ratio to the reference measured in
// the same run.
struct FrameGoal {
    int drops;
    // Largest ratio that still meets the goal; the comparison in goalRow includes it.
    double limit;
};
// The frame goals hold on this surface only; the other frame surface is measured and listed
// without a limit.
constexpr Surface kGoalSurface = {1080, 1920};
// The order here is the order of the lines in the goals and process tables. Each drop count must
// also be in kFrameDrops, or no benchmark of that name exists and its goal reads "not run".
constexpr FrameGoal kFrameGoals[] = {{100, 2.0}, {1000, 2.5}, {0, 0.9}};
// Applied to wall and CPU time alike, in the goals table and again in the start-up section, whose
// column heading spells the number out and has to change with it.
constexpr double kFirstTouchGoal = 2.0;
constexpr double kCornerTapGoal = 1.2;
constexpr double kStartupGoal = 3.0;
constexpr int kFlowGoalSize = 1024;
constexpr double kFlowGoal = 3.0;

// Null where no goal applies, such as 20 drops on the goal surface or any count at 720 × 1280. The
// pointer goes into a constant array, so it stays valid after the call.
const FrameGoal* frameGoal(const Surface& s, int drops) {
    if (s.width != kGoalSurface.width || s.height != kGoalSurface.height) return nullptr;
    for (const FrameGoal& g : kFrameGoals)
        if (g.drops == drops) return &g;
    return nullptr;
}

// The rows of both runs: the whole suite with llvmpipe's own thread count,
// and the frame rows again with two threads.
struct Runs {
    // These are references: the reporters belong to main and must outlive each table built from
    // them.
    const CollectingReporter& all;
    // Loaded only with --two-threads-rows; otherwise it stays as constructed, and the tables print
    // "not run" for the rows it lacks.
    const CollectingReporter& twoThreads;
    // The heavy frame rows again, each file from a process of its own.
    const std::vector<CollectingReporter>& processes;
};

// Folds a missing row and a failed one into null, for callers that treat them alike. The section
// tables mostly look at the row itself instead, because they print a failed row's message.
const Row* usable(const Row* row) { return row && !row->error ? row : nullptr; }

// "15" from the default run's rows; "?" where no frame row ran.
std::string defaultThreads(const Runs& runs) {
    // One row speaks for the whole run: without the 1080 × 1920 row at 100 drops the answer is
    // "?", even if other frame rows ran.
    const Row* row = usable(runs.all.find(frameName(kGoalSurface.width, kGoalSurface.height, 100)));
    const double threads = row ? row->counter("lp_threads") : -1.0;
    return threads >= 0.0 ? fixed(threads, 0) : "?";
}

// A goal's figures: a label and a ratio each, negative where it did not run.
struct Figure {
    // Names the column when its goal is missed. An empty label marks a column that does not apply:
    // it gets a dash and has no part in the verdict.
    std::string label;
    double ratio;
};

// Writes one line: the goal, a cell per figure, then the verdict. The heading in goalTable has
// four figure columns, so callers pass four figures, padding with empty labels. With a limit of
// 2.0 and ratios 1.80, 2.10, 1.90 and 1.95, the second cell is bold and the verdict is "missed in"
// followed by the second label; were all four above 2.0, it would be just "missed".
void goalRow(std::ostream& out, const std::string& goal, double limit,
             const std::vector<Figure>& figures) {
    out << "| " << goal << " |";
    std::vector<std::string> missed;
    bool complete = true;
    for (const Figure& f : figures) {
        // Tested before the ratio, since these figures carry 0.0, which would otherwise pass as a
        // goal met.
        if (f.label.empty()) {
            out << " — |";
            continue;
        }
        if (f.ratio < 0.0) {
            out << " " << kMissing << " |";
            complete = false;
            continue;
        }
        // Compares the unrounded ratio, so 2.004 against a limit of 2.0 is a miss although its
        // cell reads 2.00×; the bold type shows which side it fell on.
        const bool met = f.ratio <= limit;
        out << " " << (met ? "" : "**") << times(f.ratio) << (met ? "" : "**") << " |";
        if (!met) missed.push_back(f.label);
    }
    // Counts only the columns that apply, so a goal with a single figure that misses it reads
    // plainly "missed" and names no column.
    size_t shown = 0;
    for (const Figure& f : figures) shown += f.label.empty() ? 0 : 1;
    // Comes first: one figure that did not run makes the line "incomplete", even when another is
    // over the limit. That one still shows in bold in its own cell.
    if (!complete) {
        out << " incomplete |\n";
    } else if (missed.empty()) {
        out << " met |\n";
    } else if (missed.size() == shown) {
        out << " **missed** |\n";
    } else {
        out << " **missed** in ";
        for (size_t k = 0; k < missed.size(); ++k) out << (k ? ", " : "") << missed[k];
        out << " |\n";
    }
}

// The -1 is goalRow's sign for a figure that did not run, so a null row can be passed straight
// through.
double counterOf(const Row* row, const char* name) { return row ? row->counter(name) : -1.0; }

// Gathers the goals of the different suites into one table. Rows are looked up by the names they
// were registered under, failed ones are dropped by usable, and goalRow judges the rest. The
// sections after it show the same counters in detail, so a verdict here can be traced to its
// figures there.
void goalTable(std::ostream& out, const Runs& runs) {
    const std::string threads = defaultThreads(runs);
    out << "### Goals\n\n"
           "Every goal, each a ratio to its reference measured in this run (the sections below\n"
           "describe each benchmark and its reference). Wall: elapsed time; CPU: CPU time of the whole\n"
           "process, llvmpipe's rasterizer threads included (of the one thread for the flow build), over\n"
           "the frame against over its reference: what the frame costs the machine, whether or not its\n"
           "threads got a core at once. Default threads: llvmpipe's own count, one rasterizer thread a\n"
           "CPU ("
        << threads
        << " here); 2 threads: the frame benchmarks again in a child process with `LP_NUM_THREADS=2`.\n"
           "A goal is met when every figure shown for it is.\n\n"
           "| goal | wall, default threads | CPU, default threads | wall, 2 threads | CPU, 2 threads | |\n"
           "|---|---:|---:|---:|---:|---|\n";
    // The same benchmark name is looked up in both runs; only the reporter asked decides which
    // thread count a figure belongs to.
    for (const FrameGoal& g : kFrameGoals) {
        const std::string name = frameName(kGoalSurface.width, kGoalSurface.height, g.drops);
        const Row* one = usable(runs.all.find(name));
        const Row* two = usable(runs.twoThreads.find(name));
        std::string goal =
            g.drops == 0 ? "frame without drops" : std::to_string(g.drops) + " live drops";
        goal += " at " + std::to_string(kGoalSurface.width) + " × " +
                std::to_string(kGoalSurface.height) + " ≤ " + fixed(g.limit, 1) + "× the reference";
        // The figures follow the heading's columns: wall then CPU with the default threads, then
        // the same pair with two. The labels must keep to that order too, since they are what a
        // partial miss is reported by.
        goalRow(out, goal, g.limit,
                {{"wall with " + threads + " threads", counterOf(one, "ratio")},
                 {"CPU with " + threads + " threads", counterOf(one, "cpu_ratio")},
                 {"wall with 2 threads", counterOf(two, "ratio")},
                 {"CPU with 2 threads", counterOf(two, "cpu_ratio")}});
    }
    {
        // The goal is checked on the goal surface alone; tapTable lists the tap on both surfaces.
        const std::string name = cornerTapName(kGoalSurface.width, kGoalSurface.height);
        const Row* one = usable(runs.all.find(name));
        const Row* two = usable(runs.twoThreads.find(name));
        goalRow(out,
                "one tap in a corner, spreading (frames " + std::to_string(kSpreadFirst) + " to " +
                    std::to_string(kSpreadLast) + " after it) ≤ " + fixed(kCornerTapGoal, 1) +
                    "× the reference",
                kCornerTapGoal,
                {{"wall with " + threads + " threads", counterOf(one, "ratio")},
                 {"CPU with " + threads + " threads", counterOf(one, "cpu_ratio")},
                 {"wall with 2 threads", counterOf(two, "ratio")},
                 {"CPU with 2 threads", counterOf(two, "cpu_ratio")}});
        // No limit is set for it: the figure to cut.
        auto frames = [](const Row* row, const char* counter) {
            return row ? fixed(row->counter(counter), 0) + " frames" : std::string(kMissing);
        };
        // Written by hand instead of through goalRow, which needs a limit to judge against. The
        // resting frame in the last cell comes from the default run only.
        out << "| one tap, touch to rest, in reference frames | " << frames(one, "rest_wall_frames")
            << " | " << frames(one, "rest_cpu_frames") << " | " << frames(two, "rest_wall_frames")
            << " | " << frames(two, "rest_cpu_frames") << " | no limit; the scene rests on frame "
            << (one ? fixed(one->counter("rest_frame"), 0) : std::string("?")) << " |\n";
    }
    // Start-up is taken from the main run alone and judged on wall time, so the other three
    // columns are padded with empty labels.
    const Row* startup = usable(runs.all.find(startupName()));
    goalRow(out,
            "start-up ≤ " + fixed(kStartupGoal, 0) +
                "× a cold start of the reference, shader cache off",
            kStartupGoal, {{"wall", counterOf(startup, "ratio")}, {"", 0.0}, {"", 0.0}, {"", 0.0}});
    // Uses the start-up row again: the first touch is measured in the same scenes and reported as
    // further counters of that row.
    goalRow(out,
            "first frame with a drop ≤ " + fixed(kFirstTouchGoal, 0) + "× a steady one-drop frame",
            kFirstTouchGoal,
            {{"wall", counterOf(startup, "touch_ratio")},
             {"CPU", counterOf(startup, "touch_cpu_ratio")},
             {"", 0.0},
             {"", 0.0}});
    // Of the noise sizes only the one in kFlowGoalSize carries a goal; flowTable lists the others
    // for comparison.
    const Row* flow = usable(runs.all.find(flowName("build", kFlowGoalSize)));
    goalRow(out,
            "flow build of a " + std::to_string(kFlowGoalSize) + "² noise picture ≤ " +
                fixed(kFlowGoal, 0) + "× the sum pass",
            kFlowGoal,
            {{"wall", counterOf(flow, "ratio")},
             {"CPU", counterOf(flow, "cpu_ratio")},
             {"", 0.0},
             {"", 0.0}});
    out << "\n";
}

// One line for each surface and drop count, with four cells from the default run and four from the
// two-thread run. The last column only states the limit; whether it was met is told in the goals
// table.
void frameTable(std::ostream& out, const Runs& runs) {
    out << "### Full frame\n\n"
           "Update, draw and a one-pixel `glReadPixels` on a headless Mesa context (EGL surfaceless,\n"
           "pbuffer), the component driven directly, the drops kept alive by a steady touch gesture\n"
           "that replaces each drop that dries. Reference: one full-screen pass into the default\n"
           "framebuffer sampling three textures (surface-size background, 60 % and 2.5 % per side\n"
           "targets), timed just before each frame in the same context. Medians of 90 frames; the\n"
           "ratio is the median of each frame's time over its reference's, in wall time and in the\n"
           "process's CPU time; with llvmpipe's own thread count ("
        << defaultThreads(runs)
        << ") and, in a second\n"
           "process, with `LP_NUM_THREADS=2`.\n\n"
           "| surface | live drops | frame (ms) | reference (ms) | ratio | CPU ratio | "
           "frame, 2 threads (ms) | reference, 2 threads (ms) | ratio, 2 threads | CPU ratio, 2 threads | goal |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    auto cells = [&out](const Row* row) {
        // A failed row puts its message, and an absent one "not run", in the first of its four
        // cells and leaves three blank. The cell count must stay the same, or the second run's
        // figures would slide under the wrong headings.
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | ";
            return;
        }
        out << fixed(row->counter("frame_ms"), 2) << " | " << fixed(row->counter("ref_ms"), 2)
            << " | " << times(row->counter("ratio")) << " | " << times(row->counter("cpu_ratio"))
            << " | ";
    };
    for (const Surface& s : kFrameSurfaces) {
        for (int drops : kFrameDrops) {
            const std::string name = frameName(s.width, s.height, drops);
            // Plain lookups without usable, so that the cells can show the message of a row that
            // failed.
            const Row* one = runs.all.find(name);
            const Row* two = runs.twoThreads.find(name);
            out << "| " << s.width << " × " << s.height << " | " << drops << " | ";
            cells(one);
            cells(two);
            if (const FrameGoal* g = frameGoal(s, drops)) out << "≤ " << fixed(g->limit, 1) << "×";
            out << " |\n";
        }
    }
    out << "\n";
}

// The heavy frames differ from process to process more than from frame to
// frame (where llvmpipe's threads and the buffers land): each goal's ratio
// in every process that ran it, the run's first and then each of its own.
void processTable(std::ostream& out, const Runs& runs) {
    // Without --process-rows files there is nothing to compare, and the whole section is left out,
    // heading included.
    if (runs.processes.empty()) return;
    out << "### From process to process\n\n"
           "The frame rows of the drop goals in "
        << runs.processes.size() + 1
        << " processes: the run's own, then each again in a fresh process, one after\n"
           "the other, with llvmpipe's own thread count.\n\n"
           "| live drops | ratio in each process | CPU ratio in each process | ratio, least to most | "
           "CPU ratio, least to most |\n"
           "|---:|---|---|---:|---:|\n";
    // Walks the goals, not the drop counts, so that only frames with a limit are followed across
    // processes; the goal without drops is passed over.
    for (const FrameGoal& g : kFrameGoals) {
        if (g.drops == 0) continue;
        const std::string name = frameName(kGoalSurface.width, kGoalSurface.height, g.drops);
        // The run's own reporter goes first and the others follow in command-line order, so a
        // position in the printed lists is the same process on each line.
        std::vector<const CollectingReporter*> all{&runs.all};
        for (const CollectingReporter& r : runs.processes) all.push_back(&r);
        std::string walls, cpus;
        double wallLeast = 0.0, wallMost = 0.0, cpuLeast = 0.0, cpuMost = 0.0;
        int seen = 0;
        for (const CollectingReporter* r : all) {
            const Row* row = usable(r->find(name));
            // Empty only before the first entry. Both lists grow together, so testing one of them
            // serves for both.
            const std::string gap = walls.empty() ? "" : ", ";
            if (!row) {
                // Keeps the process's place in both lists; leaving it out would shift the later
                // ratios to the wrong process. It does not touch the least and the most.
                walls += gap + kMissing;
                cpus += gap + kMissing;
                continue;
            }
            const double wall = row->counter("ratio");
            const double cpu = row->counter("cpu_ratio");
            walls += gap + times(wall);
            cpus += gap + times(cpu);
            // The first usable row sets all four bounds; starting from 0.0 would pin the least at
            // zero. For 1.80, 1.95 and 1.70 the least goes 1.80, 1.80, 1.70 and the most 1.80,
            // 1.95, 1.95, printed as "1.70× to 1.95×".
            wallLeast = seen ? std::min(wallLeast, wall) : wall;
            wallMost = seen ? std::max(wallMost, wall) : wall;
            cpuLeast = seen ? std::min(cpuLeast, cpu) : cpu;
            cpuMost = seen ? std::max(cpuMost, cpu) : cpu;
            ++seen;
        }
        out << "| " << g.drops << " | " << walls << " | " << cpus << " | ";
        // With no usable row in any process the bounds were never set, so their zeros must not be
        // printed.
        if (seen)
            out << times(wallLeast) << " to " << times(wallMost) << " | " << times(cpuLeast)
                << " to " << times(cpuMost) << " |\n";
        else
            out << kMissing << " | " << kMissing << " |\n";
    }
    out << "\n";
}

// Two lines for each surface, the default run first and the two-thread run below it, from rows of
// the same name. The goals table repeats the resting figures in whole frames; here they have one
// decimal.
void tapTable(std::ostream& out, const Runs& runs) {
    out << "### One tap\n\n"
           "One tap at ("
        << fixed(kTap.x, 1) << ", " << fixed(kTap.y, 1)
        << ") of the surface (from the top left) on a resting canvas, then every\n"
           "frame until the scene stops asking for them, each beside the reference frame timed just\n"
           "before it; the component driven directly, as in the full frame. Before each tap a reset\n"
           "and the frames it takes, so that every tap finds clean paper; one tap before them, not\n"
           "timed, so that none is a process's first. Spreading: the frames "
        << kSpreadFirst << " to " << kSpreadLast
        << " after the\n"
           "touch (fewer if the scene rests first) against their references, in sum. Touch to rest:\n"
           "every frame from the touch to the one that answers that it wants no more, over the median\n"
           "reference frame of the same tap. Medians of "
        << kTaps
        << " taps.\n\n"
           "The last four columns: one more tap with its frames split into their passes, each\n"
           "ended by a pixel read (the drop pass with the advection after it, while drops are left;\n"
           "the composite with its look layer), over the same spreading frames' references.\n\n"
           "| surface | threads | spreading frames | spreading ratio | spreading CPU ratio | "
           "rests on frame | touch to rest, wall (reference frames) | touch to rest, CPU (reference frames) | "
           "drop pass ÷ reference | its CPU | composite ÷ reference | its CPU |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Surface& s : kFrameSurfaces) {
        const std::string name = cornerTapName(s.width, s.height);
        // Takes addresses because the thread cell below tells the runs apart by which reporter it
        // holds, not by anything stored in the row.
        for (const CollectingReporter* r : {&runs.all, &runs.twoThreads}) {
            const Row* row = r->find(name);
            out << "| " << s.width << " × " << s.height << " | "
                << (r == &runs.all ? defaultThreads(runs) : std::string("2")) << " | ";
            if (!row || row->error) {
                // The message and nine blanks fill the ten columns after surface and threads; a
                // new column needs one more bar here as well.
                out << (row ? row->message : kMissing) << " | | | | | | | | | |\n";
                continue;
            }
            out << fixed(row->counter("spread_frames"), 0) << " | " << times(row->counter("ratio"))
                << " | " << times(row->counter("cpu_ratio")) << " | "
                << fixed(row->counter("rest_frame"), 0) << " | "
                << fixed(row->counter("rest_wall_frames"), 1) << " | "
                << fixed(row->counter("rest_cpu_frames"), 1) << " | "
                << times(row->counter("drops_ratio")) << " | "
                << times(row->counter("drops_cpu_ratio")) << " | "
                << times(row->counter("composite_ratio")) << " | "
                << times(row->counter("composite_cpu_ratio")) << " |\n";
        }
    }
    out << "\n";
}

// Uses the default run only. The rows come from kPassRows, which pairs surfaces with chosen drop
// counts, so this table has fewer lines than the full-frame one.
void passTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Where a frame's time goes\n\n"
           "The same steady frames with each pass ended by its own pixel read: the update with the\n"
           "gesture's touches, the drop pass (radial target cleared, one brush draw per drop), the\n"
           "advect pass (one more, the same as the frame's: over the part of the target the drops'\n"
           "water can reach), the composite, and on its own a copy of the whole advect target, which\n"
           "the advect brush makes before a pass over the whole target. Medians of 90; the last\n"
           "three columns are the passes' CPU time (whole process) over the reference's.\n\n"
           "| surface | live drops | update (ms) | drop pass (ms) | advect pass (ms) | target copy (ms) | "
           "composite (ms) | reference (ms) | composite ÷ reference | advect ÷ reference | "
           "CPU: drop pass ÷ reference | CPU: advect ÷ reference | CPU: composite ÷ reference |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const PassRow& p : kPassRows) {
        const Row* row = r.find(framePassesName(p.surface.width, p.surface.height, p.drops));
        out << "| " << p.surface.width << " × " << p.surface.height << " | " << p.drops << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | | | | | | | |\n";
            continue;
        }
        // The ratios are divided out here from two reported times, whereas the full-frame rows
        // bring theirs ready as a counter. A composite of 3.0 ms over a reference of 2.0 ms shows
        // as 1.50×.
        const double ref = row->counter("ref_ms");
        // CPU times are set against the reference's CPU time, never its wall time: with several
        // rasterizer threads the two can differ widely.
        const double refCpu = row->counter("ref_cpu_ms");
        out << fixed(row->counter("update_ms"), 3) << " | " << fixed(row->counter("radial_ms"), 2)
            << " | " << fixed(row->counter("advect_ms"), 2) << " | "
            << fixed(row->counter("copy_ms"), 2) << " | " << fixed(row->counter("mix_ms"), 2)
            << " | " << fixed(ref, 2) << " | " << times(row->counter("mix_ms") / ref) << " | "
            << times(row->counter("advect_ms") / ref) << " | "
            << times(row->counter("radial_cpu_ms") / refCpu) << " | "
            << times(row->counter("advect_cpu_ms") / refCpu) << " | "
            << times(row->counter("mix_cpu_ms") / refCpu) << " |\n";
    }
    out << "\n";
}

// Sets each paint row beside a reference row of the same drop count. The two are separate
// benchmarks, so either can be absent by itself. After the table, a second walk over the rows sums
// up how the time per drop changes with the count.
void paintTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Paint model alone\n\n"
           "Update plus the touch moves that replace the dried drops, no GL, 1080 × 1920 surface.\n"
           "Reference: one plain read-modify-write pass over as many drop records. Allocations\n"
           "counted by a counting global `operator new` in the benchmark program.\n\n"
           "| live drops | frame (µs) | per drop (ns) | reference (µs) | ratio | touch moves / frame | "
           "allocations / frame | goal (100 drops ≤ 2 µs, 0 allocations) |\n"
           "|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (int drops : kPaintDrops) {
        const Row* row = r.find(paintName(drops));
        const Row* ref = r.find(paintReferenceName(drops));
        out << "| " << drops << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | | | |\n";
            continue;
        }
        // Nanoseconds to microseconds: a mean of 1500 ns at 100 drops is 1.500 µs a frame and
        // 15.00 ns a drop.
        const double frameUs = row->meanNs / 1e3;
        const double allocations = row->counter("allocs_per_frame");
        out << fixed(frameUs, 3) << " | " << fixed(row->meanNs / drops, 2) << " | ";
        // Without a usable reference only its two cells are given up; the paint figures on either
        // side still stand.
        if (ref && !ref->error)
            out << fixed(ref->meanNs / 1e3, 3) << " | " << times(row->meanNs / ref->meanNs)
                << " | ";
        else
            out << kMissing << " | | ";
        out << fixed(row->counter("moves_per_frame"), 1) << " | " << fixed(allocations, 3) << " | ";
        // Only 100 drops has a time limit; the other counts are judged on allocations alone. The
        // test for zero is exact, so an average of 0.0004 a frame counts as allocating even though
        // its cell reads 0.000.
        if (drops == 100)
            out << verdict(frameUs <= 2.0 && allocations == 0.0);
        else
            out << (allocations == 0.0 ? "0 allocations" : "**allocates**");
        out << " |\n";
    }
    // Linear growth: the time per drop stays the same from the smallest
    // count to the largest.
    double least = 0.0, most = 0.0;
    for (int drops : kPaintDrops) {
        const Row* row = r.find(paintName(drops));
        if (!row || row->error) continue;
        const double perDrop = row->meanNs / drops;
        // Zero means that no row has been seen yet, so the first one always sets the least. With
        // 12 ns and 15 ns a drop, the sentence below ends in 1.25×.
        if (least == 0.0 || perDrop < least) least = perDrop;
        if (perDrop > most) most = perDrop;
    }
    if (least > 0.0) {
        // Index 3 is the last entry of kPaintDrops, so it has to move if that array changes
        // length.
        out << "\nPer drop, from " << kPaintDrops[0] << " to " << kPaintDrops[3]
            << " drops: " << fixed(least, 2) << " to " << fixed(most, 2) << " ns, the largest "
            << times(most / least) << " the smallest.\n";
    }
    out << "\n";
}

// Builds two tables. The first joins three benchmarks for each picture size, the build, the first
// build and the upload; the second takes the separately timed steps from a fourth.
void flowTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Flow field from the noise picture\n\n"
           "CPU build: the pure step (brightness, flow, byte encoding in one sweep over the rows) on\n"
           "arrays mapped before the first iteration, so the passes alone. First build:\n"
           "what the component's set-up pays for the same, its two fields set up (which zeroes\n"
           "them) and the sweep, on memory fresh from the kernel (the heap's free memory returned\n"
           "before each build), as a process's first build finds it; page faults: the first-touch\n"
           "faults of one build (median). Upload: the flow texture as the component makes it\n"
           "(`GL_RGB` bytes, then `glFinish`). Reference: a plain pass that sums the picture's RGBA\n"
           "bytes, timed alternately with each step.\n\n"
           "| noise picture | sum pass (ms) | CPU build (ms) | build ratio | build ratio, thread CPU time | "
           "page faults | first build (ms) | first build ratio | its page faults | "
           "upload (ms) | upload ratio | goal (1024²: build ≤ 3×) |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (int size : kNoiseSizes) {
        const Row* build = r.find(flowName("build", size));
        const Row* first = r.find(flowName("first_build", size));
        const Row* upload = r.find(flowName("upload", size));
        out << "| " << size << " × " << size << " | ";
        // The build row leads the line: without it the rest is blank, even if the first build or
        // the upload ran. Those two, further down, each give up only their own cells.
        if (!build || build->error) {
            out << (build ? build->message : kMissing) << " | | | | | | | | | | |\n";
            continue;
        }
        // Kept in a variable because it is both shown and judged; the verdict at the end of the
        // line needs this wall ratio and the CPU ratio within kFlowGoal.
        const double ratio = build->counter("ratio");
        out << fixed(build->counter("sum_ms"), 3) << " | " << fixed(build->counter("step_ms"), 3)
            << " | " << times(ratio) << " | " << times(build->counter("cpu_ratio")) << " | "
            << fixed(build->counter("faults"), 0) << " | ";
        if (first && !first->error)
            out << fixed(first->counter("step_ms"), 3) << " | " << times(first->counter("ratio"))
                << " | " << fixed(first->counter("faults"), 0) << " | ";
        else
            out << (first ? first->message : kMissing) << " | | | ";
        if (upload && !upload->error)
            out << fixed(upload->counter("step_ms"), 3) << " | " << times(upload->counter("ratio"))
                << " | ";
        else
            out << (upload ? upload->message : kMissing) << " | | ";
        // The other sizes leave the goal cell blank, which tells a size without a goal from one
        // that missed it.
        if (size == kFlowGoalSize)
            out << verdict(ratio <= kFlowGoal && build->counter("cpu_ratio") <= kFlowGoal);
        out << " |\n";
    }
    out << "\nThe build's steps one by one, each as a multiple of the sum pass timed with it: the\n"
           "zero-filled brightness, flow and byte arrays on memory fresh from the kernel (allocation,\n"
           "first-touch page faults and zeros; its faults beside it), then on those arrays brightness,\n"
           "flow and encoding as separate passes, and the sweep that does the three row by row.\n\n"
           "| noise picture | sum pass (ms) | zero-filled arrays | their page faults | brightness | flow | "
           "encoding | sweep |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (int size : kNoiseSizes) {
        const Row* row = r.find(flowName("steps", size));
        out << "| " << size << " × " << size << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | | | |\n";
            continue;
        }
        // Each step is divided by the sum pass of its own row, not by the one in the table above,
        // so that both sides were timed together. A step of 0.6 ms over a sum of 0.2 ms reads
        // 3.00×.
        const double sum = row->counter("sum_ms");
        out << fixed(sum, 3) << " | " << times(row->counter("zero_ms") / sum) << " | "
            << fixed(row->counter("zero_faults"), 0) << " | "
            << times(row->counter("brightness_ms") / sum) << " | "
            << times(row->counter("flow_ms") / sum) << " | "
            << times(row->counter("encode_ms") / sum) << " | "
            << times(row->counter("sweep_ms") / sum) << " |\n";
    }
    out << "\n";
}

// One benchmark row feeds both tables of this section: the start of the scene with its reference,
// then the first touch in those same scenes.
void startupTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Start-up\n\n"
           "Through the dlopen'ed plug-in and the engine's texture map, in a fresh context each time:\n"
           "`createScene`, the size fields and `onInit`, then the two first frames (background only;\n"
           "set-up with shader builds, targets and flow field, and the first composite), each ended\n"
           "by a one-pixel read. Reference: a cold start of the reference pass in a fresh context\n"
           "(program build, its three textures, first frame). Medians of 6 starts; Mesa's shader\n"
           "disk cache off.\n\n"
           "| surface | createScene + onInit (ms) | frame 1 (ms) | frame 2 (ms) | start-up (ms) | "
           "reference (ms) | ratio |\n"
           "|---|---:|---:|---:|---:|---:|---:|\n";
    const Row* row = r.find(startupName());
    out << "| " << kStartupSurface.width << " × " << kStartupSurface.height << " | ";
    // Leaves before the first-touch table as well, since its figures would come from the same row.
    // The two newlines close the section, which the normal path does at its own end.
    if (!row || row->error) {
        out << (row ? row->message : kMissing) << " | | | | | |\n\n";
        return;
    }
    out << fixed(row->counter("init_ms"), 1) << " | " << fixed(row->counter("frame1_ms"), 1)
        << " | " << fixed(row->counter("frame2_ms"), 1) << " | "
        << fixed(row->counter("startup_ms"), 1) << " | " << fixed(row->counter("ref_ms"), 1)
        << " | " << times(row->counter("ratio")) << " |\n\n";
    out << "The first touch in the same scenes, after three frames at rest: the frame that draws\n"
           "the first drop, against the median of the 20 frames after it (that one drop spreading).\n\n"
           "| surface | first frame with a drop (ms) | one-drop frame (ms) | ratio | "
           "first frame, CPU (ms) | one-drop frame, CPU (ms) | CPU ratio | goal (≤ 2×) |\n"
           "|---|---:|---:|---:|---:|---:|---:|---|\n";
    // The same two counters the goals table reads for the first touch. There each gets its own
    // cell and may miss alone; here one verdict covers both, so either one over the limit makes it
    // a miss.
    const double touchRatio = row->counter("touch_ratio");
    const double touchCpuRatio = row->counter("touch_cpu_ratio");
    out << "| " << kStartupSurface.width << " × " << kStartupSurface.height << " | "
        << fixed(row->counter("first_touch_ms"), 1) << " | "
        << fixed(row->counter("one_drop_ms"), 1) << " | " << times(touchRatio) << " | "
        << fixed(row->counter("first_touch_cpu_ms"), 1) << " | "
        << fixed(row->counter("one_drop_cpu_ms"), 1) << " | " << times(touchCpuRatio) << " | "
        << verdict(touchRatio <= kFirstTouchGoal && touchCpuRatio <= kFirstTouchGoal) << " |\n\n";
}

// One line for each gesture in kRestCases. The goal is exact: a single frame drawn beyond what the
// last drop needed counts as missed.
void restTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Rest\n\n"
           "The scene through the plug-in at 540 × 960; frames counted from the gesture's first\n"
           "event; a twin component given the same events tells on which frame the last drop went.\n\n"
           "| gesture | last drop gone on frame | scene stops asking on frame | further frames | goal (0) |\n"
           "|---|---:|---:|---:|---|\n";
    for (const char* name : kRestCases) {
        const Row* row = r.find(restName(name));
        out << "| " << name << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | |\n";
            continue;
        }
        // Reported by the benchmark as its own counter, not worked out here from the two frame
        // numbers beside it.
        const double further = row->counter("further_frames");
        out << fixed(row->counter("last_drop_frame"), 0) << " | "
            << fixed(row->counter("stop_frame"), 0) << " | " << fixed(further, 0) << " | "
            << verdict(further == 0.0) << " |\n";
    }
    out << "\n";
}

// Has a single line and no goal: it shows what reading the painting back costs when weighed
// against an ordinary frame.
void keepTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Keeping the painting for a lost context\n\n"
           "Both render targets read back into memory, as the scene does when it comes to rest and\n"
           "every 120 frames with paint, against the steady 100-drop frame just before each read.\n"
           "Medians of 60.\n\n"
           "| surface | frame (ms) | read-back (ms) | read-back ÷ frame | per frame at one in 120 | "
           "kept (MB) |\n"
           "|---|---:|---:|---:|---:|---:|\n";
    const Row* row = r.find(keepName());
    out << "| " << kKeepSurface.width << " × " << kKeepSurface.height << " | ";
    if (!row || row->error) {
        out << (row ? row->message : kMissing) << " | | | | |\n\n";
        return;
    }
    // The read-back's cost is spread over the 120 frames between two of them: a read-back as long
    // as 6 frames adds 6 / 120 = 0.05 of a frame to each. The 120 is also written out in the text
    // above and must agree with it.
    const double ratio = row->counter("ratio");
    out << fixed(row->counter("frame_ms"), 2) << " | " << fixed(row->counter("keep_ms"), 2) << " | "
        << times(ratio) << " | " << times(ratio / 120.0) << " | "
        << fixed(row->counter("kept_mb"), 2) << " |\n\n";
}

// Compares replaying a session with living it. The ratios arrive as counters; a value below 1
// means that the replay took less time than the painting did.
void undoTable(std::ostream& out, const CollectingReporter& r) {
    out << "### A step back after a minute of painting\n\n"
           "A stroke every 40 frames for "
        << kUndoFrames
        << " frames (a minute at 60 a second), then the last\n"
           "one taken back: the scene is started afresh and the session without it replayed up to\n"
           "the live frame. Reference: the live minute itself, in the same run, drawing as many\n"
           "frames. One run of each.\n\n"
           "| surface | frames replayed | live minute (s) | undo (s) | undo ÷ live | CPU: undo ÷ live | "
           "undo per frame (ms) |\n"
           "|---|---:|---:|---:|---:|---:|---:|\n";
    const Row* row = r.find(undoName());
    out << "| " << kUndoSurface.width << " × " << kUndoSurface.height << " | ";
    if (!row || row->error) {
        out << (row ? row->message : kMissing) << " | | | | | |\n\n";
        return;
    }
    out << fixed(row->counter("frames"), 0) << " | " << fixed(row->counter("live_s"), 1) << " | "
        << fixed(row->counter("undo_s"), 1) << " | " << times(row->counter("ratio")) << " | "
        << times(row->counter("cpu_ratio")) << " | " << fixed(row->counter("undo_ms_per_frame"), 2)
        << " |\n\n";
}

}  // namespace
}  // namespace bench

// Either runs the suites or loads saved rows, adds the rows of other processes, then builds the
// table from whatever it has. Returns 0 on success, 1 when a file cannot be read or written and 2
// for an unknown argument. A missed goal shows only in the table and leaves the exit code at 0.
int main(int argc, char** argv) {
    // Start-up is measured cold: no compiled shader may come from an
    // earlier run. Set before the first EGL call reads it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

    // Looked for ahead of everything else, so this flag wins wherever it stands on the command
    // line and nothing is run.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--gl-renderer") == 0) {
            std::printf("%s\n", bench::rendererString().c_str());
            return 0;
        }
    }
    // Takes the library's own flags out of argv and lowers argc. The loop below relies on that:
    // what is left must be one of this program's flags, or it is refused.
    benchmark::Initialize(&argc, argv);
    std::string tablePath, rowsPath, fromRowsPath, twoThreadsPath, processRowsPath;
    std::vector<std::string> processRowsPaths;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // Matches a flag at the start of the argument and stores what follows it: "--table=out.md"
        // puts "out.md" into tablePath. The match is anchored at position 0, so "--rows=" does not
        // catch "--from-rows=". An empty value leaves the path empty, which counts as not given.
        auto value = [&arg](const char* flag, std::string& into) {
            const size_t n = std::strlen(flag);
            if (arg.compare(0, n, flag) != 0) return false;
            into = arg.substr(n);
            return true;
        };
        if (!value("--table=", tablePath) && !value("--rows=", rowsPath) &&
            !value("--from-rows=", fromRowsPath) && !value("--two-threads-rows=", twoThreadsPath) &&
            !value("--process-rows=", processRowsPath)) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[k]);
            return 2;
        }
        // processRowsPath is only a landing place for one argument. It is emptied after each turn,
        // or the next argument of another kind would add the same file again. The other flags keep
        // the last value given.
        if (!processRowsPath.empty()) processRowsPaths.push_back(processRowsPath);
        processRowsPath.clear();
    }

    bench::CollectingReporter reporter, twoThreads;
    // With saved rows nothing is registered or run, and rowsPath goes unused in this branch.
    if (!fromRowsPath.empty()) {
        if (!reporter.load(fromRowsPath)) {
            std::fprintf(stderr, "cannot read the rows in %s\n", fromRowsPath.c_str());
            return 1;
        }
    } else {
        bench::registerFrameBenchmarks();
        bench::registerTapBenchmarks();
        bench::registerPaintBenchmarks();
        bench::registerFlowBenchmarks();
        bench::registerStartupBenchmarks();
        bench::registerRestBenchmarks();
        bench::registerKeepBenchmarks();
        bench::registerUndoBenchmarks();
        // The reporter collects the results as they come. A benchmark filter on the command line
        // simply leaves rows out, and the tables cope with the gaps.
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        // Saved before the other files are read and the table is built, so an unreadable file
        // further on does not cost the rows of a long run; --from-rows can pick them up later.
        if (!rowsPath.empty() && !reporter.save(rowsPath)) {
            std::fprintf(stderr, "cannot write %s\n", rowsPath.c_str());
            return 1;
        }
    }
    if (!twoThreadsPath.empty() && !twoThreads.load(twoThreadsPath)) {
        std::fprintf(stderr, "cannot read the rows in %s\n", twoThreadsPath.c_str());
        return 1;
    }

    // Sized once and loaded in place: index k holds the file of the k-th --process-rows flag, and
    // that order reaches the process table.
    std::vector<bench::CollectingReporter> processes(processRowsPaths.size());
    for (size_t k = 0; k < processRowsPaths.size(); ++k) {
        if (!processes[k].load(processRowsPaths[k])) {
            std::fprintf(stderr, "cannot read the rows in %s\n", processRowsPaths[k].c_str());
            return 1;
        }
    }
    // Only binds references, so the three reporters must be fully loaded by now and stay in place
    // until the table is finished.
    const bench::Runs runs{reporter, twoThreads, processes};
    // Built in memory first, so that the console and the file get exactly the same text.
    std::ostringstream table;
    // The first four sections compare runs and so take all of them; the later ones read the main
    // run alone. The order of the calls is the order in the output.
    bench::goalTable(table, runs);
    bench::processTable(table, runs);
    bench::frameTable(table, runs);
    bench::tapTable(table, runs);
    bench::passTable(table, reporter);
    bench::paintTable(table, reporter);
    bench::flowTable(table, reporter);
    bench::startupTable(table, reporter);
    bench::restTable(table, reporter);
    bench::keepTable(table, reporter);
    bench::undoTable(table, reporter);
    // Printed before the file is tried, so the table is not lost when tablePath cannot be written.
    std::cout << "\n" << table.str() << std::flush;
    if (!tablePath.empty()) {
        std::ofstream file(tablePath);
        file << table.str();
        // A stream that failed to open stays in its failed state through the write, so this one
        // test covers that case too.
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", tablePath.c_str());
            return 1;
        }
    }
    return 0;
}
