#include "host/BrushControls.h"

#include <cstdio>

#include "host/SurfaceSize.h"
#include "host/Text.h"

namespace host {
namespace {

// The ranges keep to what still paints: a brightness or saturation of 0
// turns the paint black or grey, and drops of more than a few surface
// widths cover everything at the first touch.
const BrushControlInfo kControls[kBrushControlCount] = {
    {"fade-delay", 0, 0.0, 60.0, "a fade delay in seconds from 0 to 60"},
    {"brightness", 1, 0.5, 2.0, "a brightness from 0.5 to 2"},
    {"saturation", 2, 0.0, 3.0, "a saturation from 0 to 3"},
    {"drop-size", 5, 0.05, 4.0, "a drop-size factor from 0.05 to 4"},
};

}  // namespace

const BrushControlInfo& brushControlInfo(BrushControl control) { return kControls[control]; }

void BrushControls::fillFrom(const BrushControls& other) {
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (!set[c] && other.set[c]) {
            set[c] = true;
            value[c] = other.value[c];
        }
    }
}

std::vector<hostkit::ComponentParameter> BrushControls::parameters() const {
    std::vector<hostkit::ComponentParameter> out;
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (set[c]) out.push_back({kControls[c].parameter, static_cast<float>(value[c])});
    }
    return out;
}

bool parseBrushControl(BrushControl control, const std::string& text, BrushControls& into,
                       std::string& problem) {
    const BrushControlInfo& info = kControls[control];
    double parsed = 0.0;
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
        std::snprintf(line, sizeof line, "%s %.9g\n", kControls[c].name,
                      double(static_cast<float>(controls.value[c])));
        out += line;
    }
    return out;
}

}  // namespace host
