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
    std::string mTextureName;
    unsigned mProgram = 0;
    unsigned mQuadBuffer = 0;
};

}  // namespace Lumora
