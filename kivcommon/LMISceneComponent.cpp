/*
 * Gives a scene component its default behaviour: the on... methods are the entry points, and each
 * passes control to a matching hook that does nothing here. The component keeps the size it was
 * initialised with.
 */
#include "engine/LMISceneComponent.h"

namespace Lumora {

LMISceneComponent::LMISceneComponent() {}

LMISceneComponent::~LMISceneComponent() {}

void LMISceneComponent::initSize(int, int) {}
void LMISceneComponent::surfaceChanged(int, int) {}
void LMISceneComponent::reserved4() {}
void LMISceneComponent::updateScene() {}
void LMISceneComponent::drawScene() {}
void LMISceneComponent::handleCommand(int) {}
void LMISceneComponent::setParameter(int, float) {}
void LMISceneComponent::touchEvent(int, int, int) {}
void LMISceneComponent::reserved10() {}
void LMISceneComponent::reserved11() {}
void LMISceneComponent::reserved12() {}
void LMISceneComponent::reserved13() {}
void LMISceneComponent::reserved14() {}
void LMISceneComponent::resetScene() {}
// With nothing drawn by default, the scene reports itself empty.
bool LMISceneComponent::isSceneEmpty() { return true; }

void LMISceneComponent::onInitScene(int width, int height) {
    // The size is stored before the hook runs, so initSize can already read it from the members.
    mWidth = width;
    mHeight = height;
    initSize(width, height);
}

void LMISceneComponent::onUpdateScene() { updateScene(); }

void LMISceneComponent::onDrawScene() { drawScene(); }

void LMISceneComponent::onTouchEvent(int, int pointerCount, int action, int* x, int* y) {
    // Without a first pointer there is no position to deliver.
    if (pointerCount < 1 || !x || !y) return;
    // Only the first pointer is delivered; further ones are dropped.
    touchEvent(action, x[0], y[0]);
}

bool LMISceneComponent::isEmpty() { return isSceneEmpty(); }

}  // namespace Lumora
