#pragma once

#include <cstdint>

#include "scene/SceneBase.h"

class SharedTexture;
class WaterColorComponent;

// The water-colour scene: owns the component and feeds it the host's events
// and pictures.
class WaterColorScene : public SceneBase {
public:
    WaterColorScene();
    virtual ~WaterColorScene();

    void onReset() override;
    void onFadeOut() override;
    void refreshBackground() override;
    void onInit() override;
    void onReinit() override;
    bool onDrawFrame() override;
    void onTouchDown(const float* position) override;
    void onTouchUp(const float* position) override;
    void onTouchMove(const float* position) override;
    void onHoverEnter(const float* position) override;
    void onHoverExit(const float* position) override;
    void onHoverMove(const float* position) override;
    void onAltTouchDown(const float* position) override;
    void onAltTouchUp(const float* position) override;
    void onAltTouchMove(const float* position) override;
    void onContextChanged() override;
    virtual void setOrthoProjection();
    virtual void setPerspectiveProjection();

    // Releases the texture registry, makes a new component sized to the
    // surface and registers the six pictures under the renderers' names.
    void initScene();
    // Prepares the background picture and registers it as "bg".
    void registerBackground();

    // The record named so in this scene's table; mDefaultTexture when the
    // name is missing (logged) or maps to null (silently).
    SharedTexture* findTexture(const char* name);
    // As findTexture("bg"), remembered once a real record was found.
    SharedTexture* getBackgroundTexture();

    void forwardTouch(int action, const float* position);
    // fraction of a surface extent as a whole pixel, truncated toward zero;
    // saturates at the int32 limits and gives 0 for NaN.
    static int32_t touchPixel(int32_t extent, float fraction);

    WaterColorComponent* mComponent = nullptr;
};
