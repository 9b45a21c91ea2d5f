#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/LMDrawRadialWaterBrush.h"
#include "kivcommon/RendererCallLog.h"
#include "kivcommon/render/RenderStatistics.h"
#include "kivcommon/render/RendererAccess.h"

namespace testsupport {

// While given a list, every draw() of the brush appends the settings it drew
// with; nullptr stops the recording.
inline void recordDraws(Lumora::LMDrawRadialWaterBrush& brush,
                        std::vector<Lumora::LMDrawRadialWaterBrush::Settings>* drawn) {
    Lumora::render::RenderStatistics& statistics = Lumora::render::currentStatistics();
    statistics.radialDrawsOf = drawn ? &brush : nullptr;
    statistics.radialDraws = drawn;
}

// While given a log, the renderer notes its initialize, resizeSurface and
// draw calls in it; nullptr stops the noting.
inline void logCalls(Lumora::LMIRenderer& renderer, Lumora::RendererCallLog* log) {
    Lumora::RendererGLAccess::callLog(renderer) = log;
}

// Each logged call as "name operation WxH", the renderers named by the
// list; a renderer not in it is "?".
inline std::vector<std::string> describeCalls(
    const Lumora::RendererCallLog& log,
    const std::vector<std::pair<const Lumora::LMIRenderer*, const char*>>& names) {
    std::vector<std::string> out;
    for (const Lumora::RendererCallLog::Call& call : log.calls) {
        std::string name = "?";
        for (const auto& n : names)
            if (n.first == call.renderer) name = n.second;
        out.push_back(name + " " + call.operation + " " + std::to_string(int(call.width)) + "x" +
                      std::to_string(int(call.height)));
    }
    return out;
}

}  // namespace testsupport
