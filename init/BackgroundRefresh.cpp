#include "component/WaterColorComponent.h"
#include "scene/WaterColorScene.h"

void WaterColorScene::refreshBackground() {
    // Before the first initialisation nothing is registered and nothing is
    // painted; the initialisation registers the background anyway.
    if (!mComponent) return;
    registerBackground();
    mComponent->repaint();
    mComponent->initRenderers();
}
