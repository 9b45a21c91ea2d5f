#pragma once

#include <string>

#include "LMIRenderer.h"

namespace Lumora {

// Moves the accumulated painting along the flow and the radial vectors.
class KIV_API LMDrawBGAdvectWaterBrush : public LMIRenderer {
public:
    struct Settings {
        int mode = 0;
        std::string bgTexture;
        bool bgFlag = false;
        unsigned velocityTexture = 0;
        unsigned radialTexture = 0;
        unsigned targetTexture = 0;
        float noiseVectorScalar = 0.0f;
        float radialVectorScalar = 0.0f;
    };

    LMDrawBGAdvectWaterBrush();
    ~LMDrawBGAdvectWaterBrush() override;

    using LMIRenderer::initialize;
    void initialize(float width, float height, int mode);
    void draw() override;

    void setBGTexture(const char* name, bool flag);
    void setVelocityRadialTextureID(unsigned velocity, unsigned radial);
    // The colour texture of the target that draw() renders into.
    void setFBOID(unsigned targetTexture);
    void setNoiseVectorScalar(float scalar);
    void setRadialVectorScalar(float scalar);
    void resizeSurface(float width, float height);
    void contextChanged();

    const Settings& settings() const { return mSettings; }

private:
    // The engine's render code reaches the GL side through this.
    friend struct RendererGLAccess;
    // GL objects and shader sources, defined with the renderer's code.
    struct GL;

    Settings mSettings;
    GL* mGL;
};

}  // namespace Lumora
