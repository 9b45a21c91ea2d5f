#include "hostdriver/BrushControl.h"

#include <algorithm>
#include <cmath>

namespace hostkit {
namespace {

// The ranges keep to what still paints: a brightness or saturation of 0
// turns the paint black or grey, and drops of more than a few surface
// widths cover everything at the first touch.
const BrushControlInfo kControls[kBrushControlCount] = {
    {"fade-delay", 0, 0.0, 60.0, "a fade delay in seconds from 0 to 60", 0.5},
    {"brightness", 1, 0.5, 2.0, "a brightness from 0.5 to 2", 0.05},
    {"saturation", 2, 0.0, 3.0, "a saturation from 0 to 3", 0.1},
    {"drop-size", 5, 0.05, 4.0, "a drop-size factor from 0.05 to 4", 0.05},
};

}  // namespace

const BrushControlInfo& brushControlInfo(BrushControl control) { return kControls[control]; }

int brushControlOfParameter(int index) {
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (kControls[c].parameter == index) return c;
    }
    return -1;
}

double sceneBrushValue(BrushControl control, int width, int height) {
    switch (control) {
        case kFadeDelay:
            return 1.5;
        case kBrightness:
            return 1.35;
        case kSaturation:
            return 1.2;
        // The scene's drops are 2 x 0.8 x 0.175 of the shorter side; the
        // factor counts in 0.175 of the width.
        case kDropSize:
            return 1.6 * std::min(width, height) / std::max(width, 1);
        default:
            return 0.0;
    }
}

double steppedBrushValue(BrushControl control, double current, int steps) {
    const BrushControlInfo& info = kControls[control];
    // On the grid of steps, so that a value typed on the command line
    // snaps to it at the first press instead of staying off it.
    const double stepped = (std::round(current / info.step) + steps) * info.step;
    return std::min(info.maximum, std::max(info.minimum, stepped));
}

void BrushControls::fillFrom(const BrushControls& other) {
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (!set[c] && other.set[c]) {
            set[c] = true;
            value[c] = other.value[c];
        }
    }
}

std::vector<ComponentParameter> BrushControls::parameters() const {
    std::vector<ComponentParameter> out;
    for (int c = 0; c < kBrushControlCount; ++c) {
        if (set[c]) out.push_back({kControls[c].parameter, static_cast<float>(value[c])});
    }
    return out;
}

}  // namespace hostkit
