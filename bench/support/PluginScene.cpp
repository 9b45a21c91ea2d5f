/*
 * Sets up and tears down the host's half of a benchmark scene. Pictures are made once per surface
 * size and shared; a scene's constructor turns them into texture records and enters those by name
 * in the engine's global map, under its context. start then creates the plug-in's scene against
 * them, and the destructor undoes it all in reverse.
 */
#include "support/PluginScene.h"

#include <map>
#include <utility>

#include "engine/SharedTexture.h"
#include "kivcommon/MemoryTexture.h"

namespace bench {

const HostPictures& HostPictures::forSurface(int width, int height) {
    // Entries are not removed while the program runs, so a returned reference stays good for every
    // later scene of that size.
    static std::map<std::pair<int, int>, std::unique_ptr<HostPictures>> made;
    std::unique_ptr<HostPictures>& p = made[{width, height}];
    if (!p) {
        p.reset(new HostPictures{makeBackground(width, height), makeNoise(256), makeTube(),
                                 {makeMask(0), makeMask(1), makeMask(2)}});
    }
    return *p;
}

PluginScene::PluginScene(void* context, const HostPictures& pictures) : mContext(context) {
    const std::pair<const char*, const Picture*> named[] = {
        {"bg", &pictures.background},           {"watercolor_noise", &pictures.noise},
        {"waterbrush_tube", &pictures.tube},    {"watercolor_mask1", &pictures.masks[0]},
        {"watercolor_mask2", &pictures.masks[1]}, {"watercolor_mask3", &pictures.masks[2]},
    };
    for (const auto& entry : named) {
        mRecords.push_back(std::make_unique<MemoryTexture>(entry.second->width, entry.second->height,
                                                           entry.second->rgba));
        // The map gets a bare pointer; mRecords owns the record.
        gTextureMap[mContext][entry.first] = mRecords.back().get();
    }
}

PluginScene::~PluginScene() {
    // The scene goes while its textures are still listed, and the list goes before the records, so
    // the map does not point at freed ones.
    stop();
    gTextureMap.erase(mContext);
    mRecords.clear();
}

bool PluginScene::start(int width, int height, std::string& error) {
    hostview::Plugin& plugin = hostview::Plugin::instance();
    if (!plugin.ok()) {
        error = plugin.error();
        return false;
    }
    mScene = plugin.createScene();
    mScene.fields().width = width;
    mScene.fields().height = height;
    mScene.fields().aspect = static_cast<float>(width) / static_cast<float>(height);
    mScene.call(hostview::kOnInit);
    return true;
}

void PluginScene::stop() { mScene.destroy(); }

}  // namespace bench
