#pragma once

#include "KivExport.h"

namespace zo {

// Matrices shared by everything the engine draws, column-major.
struct KIV_API Drawable {
    static float mIdentityMatrix[16];
    static float mProjectionMatrix[16];
    static float mViewMatrix[16];
};

}  // namespace zo
