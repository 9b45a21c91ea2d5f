#pragma once

#include <string>

#include "LMIRenderer.h"

namespace Lumora {

// Draws one drop per draw() into the radial target.
class KIV_API LMDrawRadialWaterBrush : public LMIRenderer {
public:
    // What the setters last received.
    struct Settings {
        int rectAlign = 0;
        std::string graphTexture;
        std::string maskTexture;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float sizeX = 0.0f, sizeY = 0.0f;
        float alpha = 0.0f;
        float timeStep = 0.0f;
        float ratioX = 1.0f, ratioY = 1.0f;
    };

    LMDrawRadialWaterBrush();
    ~LMDrawRadialWaterBrush() override;

    void initialize(float width, float height) override;
    void draw() override;

    void setRectAlign(int align);
    void setGraphTexture(const char* name);
    void setMaskTexture(const char* name);
    void setPosition(float x, float y, float z);
    void setSize(float width, float height);
    void setAlpha(float alpha);
    void setTimeStep(float step);
    void setRatio(float rx, float ry);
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
