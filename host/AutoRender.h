#pragma once

#include <string>

#include "host/Gestures.h"
#include "host/Options.h"
#include "host/Pictures.h"

namespace host {

// What render --auto plays on a surface of width x height: the plan made
// from the background as the surface shows it, with the header that
// replays it alone (size, seed, pictures, fit, brush controls). The
// options take the seed and the drop size that the plan was made for, so
// that the render sends them to the scene.
GestureScript autoPaintScript(RenderOptions& options, const Pictures& pictures, int width,
                              int height);

// The plan as a gesture file, header first.
std::string formatPlan(const GestureScript& script, AutoStyle style);

}  // namespace host
