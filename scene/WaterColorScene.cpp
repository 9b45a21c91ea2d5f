/*
 * Lists five texture names at construction; at destruction it releases the shared texture registry
 * first and the component second, after which the base destructor stops the animations.
 */
#include "scene/WaterColorScene.h"

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"

WaterColorScene::WaterColorScene() {
    mTextureNames.push_back("waterbrush_tube");
    mTextureNames.push_back("watercolor_mask1");
    mTextureNames.push_back("watercolor_mask2");
    mTextureNames.push_back("watercolor_mask3");
    mTextureNames.push_back("watercolor_noise");
}

WaterColorScene::~WaterColorScene() {
    Lumora::LMTextureManager::getInstancePtr();
    Lumora::LMTextureManager::ReleaseInstance();
    if (mComponent) {
        delete mComponent;
        mComponent = nullptr;
    }
}
