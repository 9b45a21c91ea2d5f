// The benchmark program: runs the suites, then prints the results table
// (markdown) built from what they reported.
//   watercolor_bench [benchmark flags] [--table=FILE]   run, table also to FILE
//   watercolor_bench --gl-renderer                       print the GL renderer

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Benchmarks.h"
#include "support/BenchGL.h"
#include "support/Report.h"

namespace bench {
namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string times(double ratio) { return fixed(ratio, 2) + "×"; }

std::string verdict(bool met) { return met ? "met" : "**missed**"; }

const char* const kMissing = "not run";

void frameTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Full frame\n\n"
           "Update, draw and a one-pixel `glReadPixels` on a headless Mesa context (EGL surfaceless,\n"
           "pbuffer), the component driven directly, the drops kept alive by a steady touch gesture\n"
           "that replaces each drop that dries. Reference: one full-screen pass into the default\n"
           "framebuffer sampling three textures (surface-size background, 60 % and 2.5 % per side\n"
           "targets), timed just before each frame in the same context. Medians of 90 frames; the\n"
           "ratio is the median of each frame's time over its reference's.\n\n"
           "| surface | live drops | frame (ms) | reference (ms) | ratio | goal (100 drops ≤ 1.5×) |\n"
           "|---|---:|---:|---:|---:|---|\n";
    for (const Surface& s : kFrameSurfaces) {
        for (int drops : kFrameDrops) {
            const Row* row = r.find(frameName(s.width, s.height, drops));
            out << "| " << s.width << " × " << s.height << " | " << drops << " | ";
            if (!row || row->error) {
                out << (row ? row->message : kMissing) << " | | | |\n";
                continue;
            }
            const double ratio = row->counter("ratio");
            out << fixed(row->counter("frame_ms"), 2) << " | " << fixed(row->counter("ref_ms"), 2) << " | "
                << times(ratio) << " | " << (drops == 100 ? verdict(ratio <= 1.5) : "") << " |\n";
        }
    }
    out << "\n";
}

void passTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Where a frame's time goes\n\n"
           "The same steady frames with each pass ended by its own pixel read: the update with the\n"
           "gesture's touches, the drop pass (radial target cleared, one brush draw per drop), the\n"
           "advect pass (one more, the same as the frame's), the composite, and on its own a copy of\n"
           "the advect target of the kind the advect brush makes before it draws. Medians of 90.\n\n"
           "| surface | live drops | update (ms) | drop pass (ms) | advect pass (ms) | target copy (ms) | "
           "composite (ms) | reference (ms) | composite ÷ reference | advect ÷ reference |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const PassRow& p : kPassRows) {
        const Row* row = r.find(framePassesName(p.surface.width, p.surface.height, p.drops));
        out << "| " << p.surface.width << " × " << p.surface.height << " | " << p.drops << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | | | | |\n";
            continue;
        }
        const double ref = row->counter("ref_ms");
        out << fixed(row->counter("update_ms"), 3) << " | " << fixed(row->counter("radial_ms"), 2) << " | "
            << fixed(row->counter("advect_ms"), 2) << " | " << fixed(row->counter("copy_ms"), 2) << " | "
            << fixed(row->counter("mix_ms"), 2) << " | " << fixed(ref, 2) << " | "
            << times(row->counter("mix_ms") / ref) << " | " << times(row->counter("advect_ms") / ref) << " |\n";
    }
    out << "\n";
}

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
        const double frameUs = row->meanNs / 1e3;
        const double allocations = row->counter("allocs_per_frame");
        out << fixed(frameUs, 3) << " | " << fixed(row->meanNs / drops, 2) << " | ";
        if (ref && !ref->error)
            out << fixed(ref->meanNs / 1e3, 3) << " | " << times(row->meanNs / ref->meanNs) << " | ";
        else
            out << kMissing << " | | ";
        out << fixed(row->counter("moves_per_frame"), 1) << " | " << fixed(allocations, 3) << " | ";
        if (drops == 100) out << verdict(frameUs <= 2.0 && allocations == 0.0);
        else out << (allocations == 0.0 ? "0 allocations" : "**allocates**");
        out << " |\n";
    }
    // Linear growth: the time per drop stays the same from the smallest
    // count to the largest.
    double least = 0.0, most = 0.0;
    for (int drops : kPaintDrops) {
        const Row* row = r.find(paintName(drops));
        if (!row || row->error) continue;
        const double perDrop = row->meanNs / drops;
        if (least == 0.0 || perDrop < least) least = perDrop;
        if (perDrop > most) most = perDrop;
    }
    if (least > 0.0) {
        out << "\nPer drop, from " << kPaintDrops[0] << " to " << kPaintDrops[3] << " drops: " << fixed(least, 2)
            << " to " << fixed(most, 2) << " ns, the largest " << times(most / least) << " the smallest.\n";
    }
    out << "\n";
}

void flowTable(std::ostream& out, const CollectingReporter& r) {
    out << "### Flow field from the noise picture\n\n"
           "CPU build: the pure step (brightness, flow, byte encoding). Upload: the flow texture as\n"
           "the component makes it (`GL_RGB` bytes, then `glFinish`). Reference: a plain pass that\n"
           "sums the picture's RGBA bytes, timed alternately with each step.\n\n"
           "| noise picture | sum pass (ms) | CPU build (ms) | build ratio | upload (ms) | upload ratio | "
           "goal (build ≤ 2×) |\n"
           "|---|---:|---:|---:|---:|---:|---|\n";
    for (int size : kNoiseSizes) {
        const Row* build = r.find(flowName("build", size));
        const Row* upload = r.find(flowName("upload", size));
        out << "| " << size << " × " << size << " | ";
        if (!build || build->error) {
            out << (build ? build->message : kMissing) << " | | | | | |\n";
            continue;
        }
        const double ratio = build->counter("ratio");
        out << fixed(build->counter("sum_ms"), 3) << " | " << fixed(build->counter("step_ms"), 3) << " | "
            << times(ratio) << " | ";
        if (upload && !upload->error)
            out << fixed(upload->counter("step_ms"), 3) << " | " << times(upload->counter("ratio")) << " | ";
        else
            out << (upload ? upload->message : kMissing) << " | | ";
        out << verdict(ratio <= 2.0) << " |\n";
    }
    out << "\nThe build's steps one by one, each as a multiple of the sum pass timed with it: the\n"
           "zero-filled brightness, flow and byte arrays the build starts from (fresh memory, as at\n"
           "set-up), then brightness, flow and encoding.\n\n"
           "| noise picture | sum pass (ms) | zero-filled arrays | brightness | flow | encoding |\n"
           "|---|---:|---:|---:|---:|---:|\n";
    for (int size : kNoiseSizes) {
        const Row* row = r.find(flowName("steps", size));
        out << "| " << size << " × " << size << " | ";
        if (!row || row->error) {
            out << (row ? row->message : kMissing) << " | | | | |\n";
            continue;
        }
        const double sum = row->counter("sum_ms");
        out << fixed(sum, 3) << " | " << times(row->counter("zero_ms") / sum) << " | "
            << times(row->counter("brightness_ms") / sum) << " | " << times(row->counter("flow_ms") / sum)
            << " | " << times(row->counter("encode_ms") / sum) << " |\n";
    }
    out << "\n";
}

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
    if (!row || row->error) {
        out << (row ? row->message : kMissing) << " | | | | | |\n\n";
        return;
    }
    out << fixed(row->counter("init_ms"), 1) << " | " << fixed(row->counter("frame1_ms"), 1) << " | "
        << fixed(row->counter("frame2_ms"), 1) << " | " << fixed(row->counter("startup_ms"), 1) << " | "
        << fixed(row->counter("ref_ms"), 1) << " | " << times(row->counter("ratio")) << " |\n\n";
    out << "The first touch in the same scenes, after three frames at rest: the frame that draws\n"
           "the first drop, against the median of the 20 frames after it (that one drop spreading).\n\n"
           "| surface | first frame with a drop (ms) | one-drop frame (ms) | ratio | goal (≤ 2×) |\n"
           "|---|---:|---:|---:|---|\n";
    const double touchRatio = row->counter("touch_ratio");
    out << "| " << kStartupSurface.width << " × " << kStartupSurface.height << " | "
        << fixed(row->counter("first_touch_ms"), 1) << " | " << fixed(row->counter("one_drop_ms"), 1)
        << " | " << times(touchRatio) << " | " << verdict(touchRatio <= 2.0) << " |\n\n";
}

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
        const double further = row->counter("further_frames");
        out << fixed(row->counter("last_drop_frame"), 0) << " | " << fixed(row->counter("stop_frame"), 0)
            << " | " << fixed(further, 0) << " | " << verdict(further == 0.0) << " |\n";
    }
    out << "\n";
}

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
    const double ratio = row->counter("ratio");
    out << fixed(row->counter("frame_ms"), 2) << " | " << fixed(row->counter("keep_ms"), 2) << " | "
        << times(ratio) << " | " << times(ratio / 120.0) << " | " << fixed(row->counter("kept_mb"), 2)
        << " |\n\n";
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // Start-up is measured cold: no compiled shader may come from an
    // earlier run. Set before the first EGL call reads it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--gl-renderer") == 0) {
            std::printf("%s\n", bench::rendererString().c_str());
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    std::string tablePath;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--table=", 8) == 0) {
            tablePath = argv[k] + 8;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[k]);
            return 2;
        }
    }

    bench::registerFrameBenchmarks();
    bench::registerPaintBenchmarks();
    bench::registerFlowBenchmarks();
    bench::registerStartupBenchmarks();
    bench::registerRestBenchmarks();
    bench::registerKeepBenchmarks();

    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::ostringstream table;
    bench::frameTable(table, reporter);
    bench::passTable(table, reporter);
    bench::paintTable(table, reporter);
    bench::flowTable(table, reporter);
    bench::startupTable(table, reporter);
    bench::restTable(table, reporter);
    bench::keepTable(table, reporter);
    std::cout << "\n" << table.str() << std::flush;
    if (!tablePath.empty()) {
        std::ofstream file(tablePath);
        file << table.str();
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", tablePath.c_str());
            return 1;
        }
    }
    return 0;
}
