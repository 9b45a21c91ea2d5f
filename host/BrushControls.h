#pragma once

#include <string>
#include <vector>

#include "hostdriver/SceneDriver.h"

namespace host {

// The brush controls a user sets on the command line and a recording keeps
// in its header: each is one parameter of the scene's component.
enum BrushControl { kFadeDelay, kBrightness, kSaturation, kDropSize, kBrushControlCount };

struct BrushControlInfo {
    const char* name;  // the option without its dashes, and the header keyword
    int parameter;     // the component's parameter index
    double minimum;
    double maximum;
    const char* what;  // "a fade delay in seconds from 0 to 60", for refusals
};

const BrushControlInfo& brushControlInfo(BrushControl control);

struct BrushControls {
    bool set[kBrushControlCount] = {};
    double value[kBrushControlCount] = {};

    // The controls of other that this one leaves unset.
    void fillFrom(const BrushControls& other);
    // The set ones, in the order of their indices, for the scene driver.
    std::vector<hostkit::ComponentParameter> parameters() const;
};

// text as the value of control; false with the line that refuses it.
bool parseBrushControl(BrushControl control, const std::string& text, BrushControls& into,
                       std::string& problem);
// "NAME VALUE\n" for each set control, the value exact to the float sent.
std::string formatBrushControls(const BrushControls& controls);

}  // namespace host
