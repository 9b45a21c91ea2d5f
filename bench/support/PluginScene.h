#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/BenchPictures.h"
#include "tests/support/HostSceneView.h"

class MemoryTexture;

namespace bench {

// The host's six pictures, made once; each PluginScene copies them into
// records of its own.
struct HostPictures {
    Picture background;
    Picture noise;
    Picture tube;
    Picture masks[3];
    static const HostPictures& forSurface(int width, int height);
};

// The host's side of one scene: the pictures in the current context's
// table of the engine's texture map, and a scene of the dlopen'ed plug-in.
// Needs the same current context for its whole life.
class PluginScene {
public:
    PluginScene(void* context, const HostPictures& pictures);
    ~PluginScene();
    PluginScene(const PluginScene&) = delete;
    PluginScene& operator=(const PluginScene&) = delete;

    // createScene, the size fields, onInit; false when the plug-in did not load.
    bool start(int width, int height, std::string& error);
    hostview::HostScene& scene() { return mScene; }
    // Destroys the scene, if any.
    void stop();

private:
    void* mContext;
    std::vector<std::unique_ptr<MemoryTexture>> mRecords;
    hostview::HostScene mScene{nullptr};
};

}  // namespace bench
