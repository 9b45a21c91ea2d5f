#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/Gestures.h"
#include "host/HostScene.h"

class MemoryTexture;

namespace host {

class Pictures;
class Plugin;

// Runs one scene the way the engine host does. Every call needs the EGL
// context that the scene draws in to be current.
class SceneDriver {
public:
    SceneDriver() = default;
    ~SceneDriver() { stop(); }
    SceneDriver(const SceneDriver&) = delete;
    SceneDriver& operator=(const SceneDriver&) = delete;

    // createScene, then srand(seed) when a seed is given, the pictures the
    // scene asks for into the current context's texture table, the size,
    // and onInit.
    bool start(const Plugin& plugin, const Pictures& pictures, int width, int height,
               const unsigned* seed, std::string& error);

    // Touches, fade-out, reset and background refresh. A new size or a new
    // context involves the surface, so the caller handles those events and
    // calls reinit or contextReplaced.
    void deliver(const GestureEvent& event);
    // The surface now has this size: re-initialise the scene at it.
    void reinit(int width, int height);
    // The old context is gone and a fresh one is current: the pictures
    // forget their GL names, the scene hears of it and is initialised anew.
    void contextReplaced();

    // Advances the engine's animations and draws one frame; true while the
    // scene or an animation wants further frames.
    bool drawFrame();

    // Destroys the scene and takes the pictures out of the texture table.
    void stop();

    bool running() const { return mScene.valid(); }
    int width() const { return mScene.width(); }
    int height() const { return mScene.height(); }

private:
    void refreshBackgroundPixels();

    HostScene mScene;
    const Pictures* mPictures = nullptr;
    void* mContextKey = nullptr;
    std::vector<std::pair<std::string, MemoryTexture*>> mRecords;
    MemoryTexture* mBackground = nullptr;
};

}  // namespace host
