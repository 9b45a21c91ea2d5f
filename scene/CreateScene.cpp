#include "scene/WaterColorScene.h"

// The plug-in's one exported symbol; everything else stays hidden.
extern "C" __attribute__((visibility("default"))) SceneBase* createScene() {
    return new WaterColorScene();
}
