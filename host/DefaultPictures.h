#pragma once

#include "host/Image.h"

namespace host {

// Pictures the host makes itself, so that it runs with no files at all. All
// are the same for every run: they depend on nothing but their arguments.

// Bold colour fields over a sky-to-earth gradient: the paint takes its
// pigment from the background, so it needs colour and edges to carry.
Image makeDefaultBackground(int width, int height);
// Smooth fractal noise, grey; the flow runs along its contours.
Image makeDefaultNoise(int size = 256);
// A drop's profile from its centre (left) to beyond its rim (right): a
// pale middle, a dark rim where pigment gathers as it dries, nothing outside.
Image makeDefaultTube(int width = 256, int height = 8);
// Irregular blot, white on transparent black, different for each index.
Image makeDefaultMask(int index, int size = 256);

}  // namespace host
