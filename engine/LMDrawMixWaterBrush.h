#pragma once

#include <string>

#include "LMIRenderer.h"

namespace Lumora {

// Composites the painting over the background.
class KIV_API LMDrawMixWaterBrush : public LMIRenderer {
public:
    struct Settings {
        int mode = 0;
        std::string bgTexture;
        bool bgFlag = false;
        unsigned alphaTexture = 0;
        unsigned densityTexture = 0;
        float brightness = 1.0f;
        float saturation = 1.0f;
        float redSaturation = 1.0f;
        float greenSaturation = 1.0f;
        float blueSaturation = 1.0f;
    };

    LMDrawMixWaterBrush();
    ~LMDrawMixWaterBrush() override;

    using LMIRenderer::initialize;
    void initialize(float width, float height, int mode);
    void draw() override;

    void setBGTexture(const char* name, bool flag);
    void setAlphaDensityTextureID(unsigned alpha, unsigned density);
    void setBrightness(float value);
    void setSaturation(float value);
    void setRedSaturation(float value);
    void setGreenSaturation(float value);
    void setBlueSaturation(float value);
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
