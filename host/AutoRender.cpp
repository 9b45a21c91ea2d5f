/*
 * Settles the seed and drop size that were left open, plans the painting from the background, and
 * stamps the same settings on the script, so that formatPlan can write a file that replays alone.
 * The drop size has to be settled before the plan is made, because both the planner and the
 * script's brush take it from the options.
 */
#include "host/AutoRender.h"

#include <chrono>

namespace host {

GestureScript autoPaintScript(RenderOptions& options, const Pictures& pictures, int width,
                              int height) {
    CommonOptions& common = options.common;
    if (!common.hasSeed) {
        // A seed of its own, written into the plan, so that the run can
        // be made again; the clock stands in for the scene's own.
        common.hasSeed = true;
        common.seed =
            unsigned(std::chrono::system_clock::now().time_since_epoch().count() & 0xffffffffu);
    }
    // A drop size already set wins over the style's. When the style answers 0 the control stays
    // unset, and the 0 passed below makes baseDropPixels use the scene's own rule.
    if (!common.brush.set[kDropSize]) {
        const double factor = autoStyleDropSize(options.style, width, height);
        if (factor > 0.0) {
            common.brush.set[kDropSize] = true;
            common.brush.value[kDropSize] = factor;
        }
    }
    Image surface;
    pictures.picture("bg", width, height, surface);
    const double factor = common.brush.set[kDropSize] ? common.brush.value[kDropSize] : 0.0;
    AutoPlan plan =
        planPainting(surface, baseDropPixels(width, height, factor), options.style, common.seed);
    GestureScript& script = plan.script;
    script.width = width;
    script.height = height;
    script.hasSeed = true;
    script.seed = common.seed;
    script.pictures = absolutePaths(common.pictures);
    script.hasFit = true;
    script.brush = common.brush;
    return script;
}

std::string formatPlan(const GestureScript& script, AutoStyle style) {
    std::string text = std::string("# painted by watercolor-host render --auto --style ") +
                       autoStyleName(style) +
                       "; play it again with\n#   watercolor-host render --gestures FILE\n" +
                       formatGestureHeader(script);
    for (const GestureEvent& event : script.events) text += formatGesture(event) + "\n";
    return text;
}

}  // namespace host
