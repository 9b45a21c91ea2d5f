/*
 * Keeps a renderer's size and its number of draws and, when a call log is set, records each call
 * with the size then in force; resize is logged as "resizeSurface".
 */
#include "engine/LMIRenderer.h"

#include "kivcommon/RendererCallLog.h"

namespace Lumora {

LMIRenderer::LMIRenderer() {}

LMIRenderer::~LMIRenderer() {}

void LMIRenderer::initialize(float width, float height) {
    mWidth = width;
    mHeight = height;
    if (mCallLog) mCallLog->calls.push_back({this, "initialize", width, height});
}

void LMIRenderer::resize(float width, float height) {
    mWidth = width;
    mHeight = height;
    if (mCallLog) mCallLog->calls.push_back({this, "resizeSurface", width, height});
}

void LMIRenderer::draw() {
    ++mDrawCount;
    if (mCallLog) mCallLog->calls.push_back({this, "draw", mWidth, mHeight});
}

}  // namespace Lumora
