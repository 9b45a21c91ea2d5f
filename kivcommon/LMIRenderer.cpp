#include "engine/LMIRenderer.h"

namespace Lumora {

LMIRenderer::LMIRenderer() {}

LMIRenderer::~LMIRenderer() {}

void LMIRenderer::initialize(float width, float height) {
    mWidth = width;
    mHeight = height;
}

void LMIRenderer::draw() { ++mDrawCount; }

}  // namespace Lumora
