#pragma once

#include <limits>

// Bounds that keep every size handed to the radial brush finite.

// Smallest size a drop may have: a drop of no size never reaches its drying
// threshold, and a subnormal one stops growing, so either would stay forever.
constexpr float kMinDropSize = std::numeric_limits<float>::min();

// Largest size of a drop at creation and largest radius a wash drop swells
// to: far beyond any GL surface (at most 16384 pixels a side), where a drop
// looks the same however big it is, and far enough from the float limit that
// a drop's own growth (under 3.4 times before it dries) stays finite.
constexpr float kMaxPaintSize = 1.0e6f;
