#pragma once

#include <string>

#include "hostdriver/BrushControl.h"

namespace host {

// The table of controls is the driver's, shared with the web page; the
// command line's and the gesture files' words for them are the host's.
using hostkit::BrushControl;
using hostkit::BrushControlInfo;
using hostkit::brushControlInfo;
using hostkit::brushControlOfParameter;
using hostkit::BrushControls;
using hostkit::kBrightness;
using hostkit::kBrushControlCount;
using hostkit::kDropSize;
using hostkit::kFadeDelay;
using hostkit::kSaturation;
using hostkit::sceneBrushValue;
using hostkit::steppedBrushValue;

// text as the value of control; false with the line that refuses it.
bool parseBrushControl(BrushControl control, const std::string& text, BrushControls& into,
                       std::string& problem);
// "NAME VALUE\n" for each set control, the value exact to the float sent.
std::string formatBrushControls(const BrushControls& controls);

}  // namespace host
