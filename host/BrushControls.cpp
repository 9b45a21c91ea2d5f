/*
 * Turns the text of one brush control into a range-checked number, and prints the controls that
 * are set back as lines of text. Both directions use the driver's table, so the accepted range and
 * the printed name come from one entry.
 */
#include "host/BrushControls.h"

#include <cstdio>

#include "host/SurfaceSize.h"
#include "host/Text.h"

namespace host {

bool parseBrushControl(BrushControl control, const std::string& text, BrushControls& into,
                       std::string& problem) {
    const BrushControlInfo& info = brushControlInfo(control);
    double parsed = 0.0;
    // The range test is negated as a whole so that a NaN, which fails both comparisons, is refused
    // too. On refusal into is left unchanged.
    if (!parseDecimal(text, parsed) || !(parsed >= info.minimum && parsed <= info.maximum)) {
        problem = quoted(text) + " is not " + info.what;
        return false;
    }
    into.set[control] = true;
    into.value[control] = parsed;
    return true;
}

std::string formatBrushControls(const BrushControls& controls) {
    std::string out;
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (!controls.set[c]) continue;
        char line[64];
        // %.9g of the float that the component gets reads back as that float.
        std::snprintf(line, sizeof line, "%s %.9g\n", brushControlInfo(BrushControl(c)).name,
                      double(static_cast<float>(controls.value[c])));
        out += line;
    }
    return out;
}

}  // namespace host
