/*
 * Loads one scene from a plug-in, feeds it pictures and gestures, and draws its frames. start
 * makes the scene, puts a MemoryTexture for each picture into the texture table of the current EGL
 * context, and only then calls onInit. mRecords owns those records while the table holds plain
 * pointers to them, so stop destroys the scene first, then unlists and frees them. reinit and
 * contextReplaced keep the same records for the running scene.
 */
#include "host/SceneDriver.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstdlib>

#include "host/Pictures.h"
#include "host/Plugin.h"
#include "kivcommon/MemoryTexture.h"

namespace host {
namespace {

// Flips the rows in place and hands over the pixel buffer. A member is not moved implicitly on
// return, so without std::move the whole picture would be copied.
std::vector<uint8_t> bottomRowFirst(Image image) {
    flipRows(image);
    return std::move(image.rgba);
}

}  // namespace

bool SceneDriver::start(const Plugin& plugin, const Pictures& pictures, int width, int height,
                        const unsigned* seed, std::string& error) {
    stop();
    // refreshBackgroundPixels reads this again later, so the caller's Pictures has to outlive the
    // running scene.
    mPictures = &pictures;
    mContextKey = eglGetCurrentContext();
    mScene = HostScene(plugin.createScene());
    if (!mScene.valid()) {
        error = "plug-in '" + plugin.path() + "' made no scene";
        return false;
    }
    // The scene seeds the generator with the time; a given seed replaces
    // that, so that the same gestures paint the same picture.
    if (seed) srand(*seed);

    TextureTable& table = gTextureMap[mContextKey];
    if (mScene.textures() != &table) {
        error = "plug-in '" + plugin.path() + "' made a scene this host does not understand";
        mScene = HostScene();  // nothing is known about it, so nothing is called on it
        return false;
    }
    std::vector<std::string> names = {"bg"};
    for (const std::string& name : mScene.textureNames()) names.push_back(name);
    for (const std::string& name : names) {
        Image image;
        if (!pictures.picture(name, width, height, image)) {
            error = "the scene asks for a picture '" + name + "' that this host does not have";
            stop();
            return false;
        }
        // Read before the constructor call, because its arguments are evaluated in no fixed order
        // and one of them moves image away.
        const int w = image.width, h = image.height;
        MemoryTexture* record = new MemoryTexture(w, h, bottomRowFirst(std::move(image)));
        mRecords.emplace_back(name, record);
        table[name] = record;
        if (name == "bg") mBackground = record;
    }
    mScene.setSize(width, height);
    // The engine's 2D projection for this surface, as a host sets it up.
    mScene.setOrthoProjection();
    mScene.onInit();
    return true;
}

void SceneDriver::deliver(const GestureEvent& event) {
    const float position[2] = {event.x, event.y};
    switch (event.kind) {
        case GestureKind::Down: mScene.onTouchDown(position); break;
        case GestureKind::Move: mScene.onTouchMove(position); break;
        case GestureKind::Up: mScene.onTouchUp(position); break;
        case GestureKind::AltDown: mScene.onAltTouchDown(position); break;
        case GestureKind::AltMove: mScene.onAltTouchMove(position); break;
        case GestureKind::AltUp: mScene.onAltTouchUp(position); break;
        case GestureKind::HoverEnter: mScene.onHoverEnter(position); break;
        case GestureKind::HoverMove: mScene.onHoverMove(position); break;
        case GestureKind::HoverExit: mScene.onHoverExit(position); break;
        case GestureKind::FadeOut: mScene.onFadeOut(); break;
        case GestureKind::Reset: mScene.onReset(); break;
        case GestureKind::RefreshBackground: mScene.refreshBackground(); break;
        case GestureKind::Reinit: reinit(event.width, event.height); break;
        case GestureKind::ContextLost: break;  // the context's owner replaces it first
    }
}

void SceneDriver::refreshBackgroundPixels() {
    if (!mBackground || !mPictures) return;
    Image image;
    mPictures->picture("bg", mScene.width(), mScene.height(), image);
    // Equal sizes are not enough to skip the work with a photograph: its pixels are replaced each
    // time.
    if (image.width == mBackground->mTextureWidth && image.height == mBackground->mTextureHeight &&
        !mPictures->hasPhotograph()) {
        return;  // the built-in background of this size is already there
    }
    const int w = image.width, h = image.height;
    // The scene keeps the record it found first, so the same record takes
    // the new pixels; its next prepare() uploads them.
    mBackground->setPixels(w, h, bottomRowFirst(std::move(image)));
}

void SceneDriver::reinit(int width, int height) {
    // Compared before setSize overwrites the old size. The background refresh in turn has to
    // follow setSize, as it asks for a picture of the scene's size.
    const bool resized = width != mScene.width() || height != mScene.height();
    mScene.setSize(width, height);
    if (resized) refreshBackgroundPixels();
    mScene.setOrthoProjection();
    mScene.onReinit();
}

void SceneDriver::contextReplaced() {
    for (auto& record : mRecords) record.second->forgetTexture();
    mScene.onContextChanged();
    mScene.onReinit();
}

// The animations advance first so that this frame can show their new values. anyActive is asked
// after drawing, so an animation started by onDrawFrame still counts. Without a manager the scene
// alone decides.
bool SceneDriver::drawFrame() {
    zo::IAnimationManager* animations = mScene.animationManager();
    if (animations) animations->update();
    bool more = mScene.onDrawFrame();
    if (animations && animations->anyActive()) more = true;
    return more;
}

// Also runs on a fresh driver, from start, and again from the destructor; a repeated call finds no
// records left to free.
void SceneDriver::stop() {
    mScene.destroy();
    auto table = gTextureMap.find(mContextKey);
    for (auto& record : mRecords) {
        if (table != gTextureMap.end()) {
            auto entry = table->second.find(record.first);
            // If a name was registered twice, the table points to the later record, so the entry
            // goes only with the record it points to.
            if (entry != table->second.end() && entry->second == record.second) table->second.erase(entry);
        }
        delete record.second;
    }
    mRecords.clear();
    mBackground = nullptr;
    if (table != gTextureMap.end() && table->second.empty()) gTextureMap.erase(table);
    mContextKey = nullptr;
}

}  // namespace host
