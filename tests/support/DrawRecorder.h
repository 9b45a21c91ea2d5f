#pragma once

#include <vector>

#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/render/RendererGL.h"

namespace testsupport {

// While given a list, every draw() of the brush appends the settings it drew
// with; nullptr stops the recording.
inline void recordDraws(Lumora::LMDrawRadialWaterBrush& brush,
                        std::vector<Lumora::LMDrawRadialWaterBrush::Settings>* drawn) {
    Lumora::RendererGLAccess::gl(brush).recorder = drawn;
}

}  // namespace testsupport
