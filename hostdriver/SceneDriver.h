#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostdriver/SceneEvent.h"
#include "hostkit/HostScene.h"

class MemoryTexture;

namespace hostkit {

class PictureSource;
class Plugin;

// A parameter of the scene's component (setParameter's index and value).
struct ComponentParameter {
    int index;
    float value;
};

// Runs one scene the way the engine's host does: the pictures into the
// current context's table of the engine's texture map, the size fields and
// the projection, onInit, the events, and each frame the engine's
// animations and the scene's drawing. Every call needs the EGL context the
// scene draws in to be current.
class SceneDriver {
public:
    SceneDriver() = default;
    ~SceneDriver() { stop(); }
    SceneDriver(const SceneDriver&) = delete;
    SceneDriver& operator=(const SceneDriver&) = delete;

    // The six pictures for a surface of width x height into the current
    // context's texture table, as the host has them ready before it makes
    // a scene. False, with nothing placed, for a name pictures lacks.
    bool placePictures(const PictureSource& pictures, int width, int height, std::string& error);
    // createScene, then srand(seed) when a seed is given, the check that
    // the scene asks only for pictures that were placed, the size, the
    // projection and onInit. Any scene of before is destroyed first.
    bool start(const Plugin& plugin, int width, int height, const unsigned* seed,
               std::string& error);
    // Both.
    bool start(const Plugin& plugin, const PictureSource& pictures, int width, int height,
               const unsigned* seed, std::string& error) {
        return placePictures(pictures, width, height, error) &&
               start(plugin, width, height, seed, error);
    }

    // Touches, fade-out, reset, background refresh and a new size. A new
    // context involves the surface, so its owner replaces the context and
    // calls contextReplaced.
    void deliver(const GestureEvent& event);
    // The surface now has this size: re-initialise the scene at it.
    void reinit(int width, int height);
    // The background picture has changed at the same size (a new
    // photograph): its record takes the new pixels and the scene refreshes
    // its background.
    void backgroundChanged();
    // The old context is gone and a fresh one is current: the pictures
    // forget their GL names, the scene hears of it, takes up its background
    // again and gets its projection, and drawing goes on; a new size is a
    // separate reinit.
    void contextReplaced();

    // Advances the engine's animations and draws one frame; true while the
    // scene or an animation wants further frames.
    bool drawFrame();

    // The scene's first frame after each initialisation shows only the
    // background and its second sets the GL side up, which clears whatever
    // the events before it painted. A host that plays a user's input holds
    // the events of those two frames and delivers them, in order, just
    // before the third, so that nothing the user did is lost to the set-up.
    // Off by default: the scene then sees every event when it comes.
    void holdEventsDuringSetUp(bool hold) { mHoldDuringSetUp = hold; }

    // Parameters of the scene's component that hold for the driver's whole
    // run. The component takes them back whenever it resets (to its preset
    // colours and its own drop size) and a new component comes with every
    // initialisation, so the driver sends them again after each of those:
    // after the frames that set a new component up, after the frame that
    // runs a requested reset and after each touch (the touch that ends a
    // finished fade-out resets the scene). Parameter 0, the fade delay,
    // counts down once a fade-out starts, so it is sent as the fade-out
    // begins and only then, never into a running fade.
    void keepComponentParameters(std::vector<ComponentParameter> parameters);
    // One of them changed (or added) from now on; a Parameter event does
    // the same in its place among the others.
    void keepComponentParameter(ComponentParameter parameter);

    // Destroys the scene and takes the pictures out of the texture table.
    void stop();
    // Destroys the scene; the pictures stay.
    void stopScene() { mScene.destroy(); }

    bool running() const { return mScene.valid(); }
    HostScene& scene() { return mScene; }
    int width() const { return mScene.fields().width; }
    int height() const { return mScene.fields().height; }

private:
    void refreshBackgroundPixels();
    void setUpAgain();
    bool settingUp() const { return mFramesSinceInit < 2; }
    // Every kept parameter but the fade delay.
    void applyKeptParameters();
    void applyKeptFadeDelay();

    HostScene mScene;
    const PictureSource* mPictures = nullptr;
    void* mContextKey = nullptr;
    std::vector<std::pair<std::string, MemoryTexture*>> mRecords;
    MemoryTexture* mBackground = nullptr;
    bool mHoldDuringSetUp = false;
    long mFramesSinceInit = 0;  // drawn through drawFrame
    std::vector<GestureEvent> mHeld;
    std::vector<ComponentParameter> mKept;
    int mKeptDueDraws = 0;       // frames after which to send them again
    bool mFadeDelayDue = false;  // no fade-out has started since a reset
};

}  // namespace hostkit
