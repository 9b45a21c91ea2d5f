#pragma once

#include <string>

namespace bench {

// Each adds its benchmarks to the run, in the order of the results table.
void registerFrameBenchmarks();
void registerPaintBenchmarks();
void registerFlowBenchmarks();
void registerStartupBenchmarks();
void registerRestBenchmarks();
void registerKeepBenchmarks();
void registerTapBenchmarks();
void registerUndoBenchmarks();

// Surfaces of the full-frame and start-up rows.
struct Surface {
    int width;
    int height;
};
constexpr Surface kFrameSurfaces[] = {{1080, 1920}, {720, 1280}};
constexpr int kFrameDrops[] = {0, 20, 100, 1000};
constexpr int kPaintDrops[] = {10, 100, 1000, 10000};
constexpr int kNoiseSizes[] = {256, 512, 1024};
constexpr const char* kRestCases[] = {"tap", "drag", "hover", "fade-out"};

// Names the benchmarks are registered under; the table finds them by these.
inline std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}
inline std::string frameName(int width, int height, int drops) {
    return "frame/" + sizeName(width, height) + "/drops:" + std::to_string(drops);
}
// The frame split into its passes: at several drop counts on the larger
// surface, so that the cost of one drop's draw shows, and at 100 on both.
struct PassRow {
    Surface surface;
    int drops;
};
constexpr PassRow kPassRows[] = {
    {{1080, 1920}, 20}, {{1080, 1920}, 100}, {{1080, 1920}, 1000}, {{720, 1280}, 100}};
inline std::string framePassesName(int width, int height, int drops) {
    return "frame_passes/" + sizeName(width, height) + "/drops:" + std::to_string(drops);
}
inline std::string paintName(int drops) { return "paint/drops:" + std::to_string(drops); }
inline std::string paintReferenceName(int drops) {
    return "paint_reference/drops:" + std::to_string(drops);
}
// kind: "build", "first_build", "steps" or "upload".
inline std::string flowName(const char* kind, int size) {
    return std::string("flow_") + kind + "/" + sizeName(size, size);
}
constexpr Surface kStartupSurface = {1080, 1920};
inline std::string startupName() {
    return "startup/" + sizeName(kStartupSurface.width, kStartupSurface.height);
}
// The painting's read-back for a lost context, beside 100-drop frames.
constexpr Surface kKeepSurface = {1080, 1920};
inline std::string keepName() {
    return "keep/" + sizeName(kKeepSurface.width, kKeepSurface.height);
}
// One tap on a resting canvas, in a corner (fractions of the surface, origin
// top left), on both frame surfaces: the frames of its drop spreading, the
// kSpreadFirst-th to the kSpreadLast-th after the touch (the first one counts
// as 1), and every frame until the scene rests; kTaps taps, each on clean
// paper. Under frame/, so that the two-thread run takes them too.
struct TapPoint {
    float x;
    float y;
};
constexpr TapPoint kTap = {0.1f, 0.1f};
constexpr int kSpreadFirst = 10;
constexpr int kSpreadLast = 120;
constexpr int kTaps = 3;
inline std::string cornerTapName(int width, int height) {
    return "frame/" + sizeName(width, height) + "/corner_tap";
}
inline std::string restName(const char* what) { return std::string("rest/") + what; }
// A step back after a minute of painting at 60 frames a second.
constexpr Surface kUndoSurface = {1080, 1920};
constexpr long kUndoFrames = 3600;
inline std::string undoName() {
    return "undo/" + sizeName(kUndoSurface.width, kUndoSurface.height);
}

}  // namespace bench
