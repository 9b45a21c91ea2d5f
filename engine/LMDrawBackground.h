#pragma once

#include <string>

#include "LMIRenderer.h"

namespace Lumora {

// Draws one registered texture across the viewport.
class KIV_API LMDrawBackground : public LMIRenderer {
public:
    LMDrawBackground();
    ~LMDrawBackground() override;

    void initialize(float width, float height) override;
    void draw() override;

    void setTexture(const char* name);
    void resizeSurface(float width, float height);
    void contextChanged();

    const std::string& textureName() const { return mTextureName; }

private:
    // The engine's render code reaches the GL side through this.
    friend struct RendererGLAccess;
    // GL objects and shader sources, defined with the renderer's code.
    struct GL;

    std::string mTextureName;
    GL* mGL;
};

}  // namespace Lumora
