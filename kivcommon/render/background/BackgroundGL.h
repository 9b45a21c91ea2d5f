#pragma once

// The background renderer's GL side. Only background/ and RendererAccess.h
// include this.

#include "engine/LMDrawBackground.h"
#include "kivcommon/render/gl/QuadBuffer.h"
#include "kivcommon/render/gl/ShaderProgram.h"

namespace Lumora {

struct LMDrawBackground::GL {
    // Builds what is missing in the current context; true when all is there.
    bool prepare();

    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    render::ShaderProgram program;
    render::QuadBuffer quad;
};

}  // namespace Lumora
