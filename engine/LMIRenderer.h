#pragma once

#include "KivExport.h"

namespace Lumora {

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
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int mDrawCount = 0;

private:
    LMIRenderer(const LMIRenderer&) = delete;
    LMIRenderer& operator=(const LMIRenderer&) = delete;
};

}  // namespace Lumora
