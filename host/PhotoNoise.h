#pragma once

#include "host/Image.h"

namespace host {

// A noise picture made from a background: its brightness, smoothed so that
// grain and fine texture give way to the shapes, and stretched to the full
// range. The flow runs along the contours of the noise, so paint then
// bleeds along the shapes of the picture instead of a fixed pattern.
Image noiseFromPhotograph(const Image& background);

}  // namespace host
