#pragma once

#include "KivExport.h"

namespace Lumora {

struct RendererCallLog;

// Base of the engine's renderers. draw() paints into the framebuffer and
// viewport bound at the call.
class KIV_API LMIRenderer {
public:
    LMIRenderer();
    virtual ~LMIRenderer();

    virtual void initialize(float width, float height);
    virtual void draw();

    float width() const { return mWidth; }
    float height() const { return mHeight; }
    int drawCount() const { return mDrawCount; }

protected:
    // The size as resizeSurface takes it: like initialize, without starting
    // anything anew.
    void resize(float width, float height);

    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int mDrawCount = 0;

private:
    // The engine's render code reaches the call log through this.
    friend struct RendererGLAccess;
    // While set, initialize, resizeSurface and draw are noted in it.
    RendererCallLog* mCallLog = nullptr;

    LMIRenderer(const LMIRenderer&) = delete;
    LMIRenderer& operator=(const LMIRenderer&) = delete;
};

}  // namespace Lumora
