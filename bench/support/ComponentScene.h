#pragma once

#include <GLES2/gl2.h>

#include "support/BenchPictures.h"

class WaterColorComponent;

namespace bench {

// A WaterColorComponent set up as the scene sets it up: the registry
// released, the component made (preset colours, resolution mode 3) and
// sized, then the six pictures registered under the renderers' names. The
// background is a texture of ours, as the host's would be. Needs a current
// context for its whole life.
class ComponentScene {
public:
    ComponentScene(int width, int height, int noiseSize = 256);
    ~ComponentScene();
    ComponentScene(const ComponentScene&) = delete;
    ComponentScene& operator=(const ComponentScene&) = delete;

    WaterColorComponent& component() { return *mComponent; }
    // The engine's update, then its draw.
    void frame();

private:
    struct Texture {
        GLuint name = 0;
    };
    Picture mBackground;
    Picture mNoise;
    Picture mTube;
    Picture mMasks[3];
    Texture mBackgroundTexture;
    WaterColorComponent* mComponent = nullptr;
};

}  // namespace bench
