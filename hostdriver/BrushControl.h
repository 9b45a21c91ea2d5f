#pragma once

#include <vector>

#include "hostdriver/SceneDriver.h"

namespace hostkit {

// The brush controls a user sets (on the command line, in a recording's
// header, by a key or a slider while painting): each is one parameter of
// the scene's component.
enum BrushControl { kFadeDelay, kBrightness, kSaturation, kDropSize, kBrushControlCount };

struct BrushControlInfo {
    const char* name;  // the option without its dashes, and the header keyword
    int parameter;     // the component's parameter index
    double minimum;
    double maximum;
    const char* what;  // "a fade delay in seconds from 0 to 60", for refusals
    double step;       // one press of a key or one notch of a slider while painting
};

const BrushControlInfo& brushControlInfo(BrushControl control);
// The control that sets the component's parameter index; -1 for none.
int brushControlOfParameter(int index);
// The value the scene itself uses when the control is not set, on a
// surface of width x height.
double sceneBrushValue(BrushControl control, int width, int height);
// current moved by steps of the control's step, kept within its range.
double steppedBrushValue(BrushControl control, double current, int steps);

struct BrushControls {
    bool set[kBrushControlCount] = {};
    double value[kBrushControlCount] = {};

    // The controls of other that this one leaves unset.
    void fillFrom(const BrushControls& other);
    // The set ones, in the order of their indices, for the scene driver.
    std::vector<ComponentParameter> parameters() const;
};

}  // namespace hostkit
