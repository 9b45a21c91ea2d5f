#include "hostdriver/SceneDriver.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstdlib>

#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"
#include "kivcommon/MemoryTexture.h"

namespace hostkit {

bool SceneDriver::placePictures(const PictureSource& pictures, int width, int height,
                                std::string& error) {
    stop();
    mPictures = &pictures;
    mContextKey = eglGetCurrentContext();
    TextureTable& table = gTextureMap[mContextKey];
    for (const char* name : PictureSource::kNames) {
        Picture picture;
        if (!pictures.picture(name, width, height, picture)) {
            error = std::string("no picture '") + name + "' to hand to the scene";
            stop();
            return false;
        }
        const int w = picture.width, h = picture.height;
        MemoryTexture* record = new MemoryTexture(w, h, bottomRowFirst(std::move(picture)));
        mRecords.emplace_back(name, record);
        table[name] = record;
        if (mBackground == nullptr) mBackground = record;  // "bg" comes first
    }
    return true;
}

bool SceneDriver::start(const Plugin& plugin, int width, int height, const unsigned* seed,
                        std::string& error) {
    mScene.destroy();
    if (mRecords.empty()) mContextKey = eglGetCurrentContext();
    mScene = plugin.createScene();
    if (!mScene.valid()) {
        error = "plug-in '" + plugin.path() + "' made no scene";
        return false;
    }
    // The scene seeds the generator with the time; a given seed replaces
    // that, so that the same gestures paint the same picture.
    if (seed) srand(*seed);

    if (mScene.fields().textures != &gTextureMap[mContextKey]) {
        error = "plug-in '" + plugin.path() + "' made a scene this host does not understand";
        mScene = HostScene();  // nothing is known about it, so nothing is called on it
        return false;
    }
    for (const std::string& name : mScene.fields().textureNames) {
        const bool placed = std::any_of(mRecords.begin(), mRecords.end(),
                                        [&](const auto& record) { return record.first == name; });
        if (!placed) {
            error = "the scene asks for a picture '" + name + "' that this host does not have";
            stop();
            return false;
        }
    }
    mScene.setSize(width, height);
    // The engine's 2D projection for this surface, as a host sets it up.
    mScene.call(kSetOrthoProjection);
    mScene.call(kOnInit);
    setUpAgain();
    return true;
}

void SceneDriver::setUpAgain() {
    mFramesSinceInit = 0;
    // They were meant for the scene that is gone.
    mHeld.clear();
    // A new component: it takes the kept parameters back as it sets itself
    // up in these two frames.
    mKeptDueDraws = 2;
    mFadeDelayDue = true;
}

void SceneDriver::keepComponentParameters(std::vector<ComponentParameter> parameters) {
    mKept = std::move(parameters);
    applyKeptParameters();
}

void SceneDriver::keepComponentParameter(ComponentParameter parameter) {
    auto kept = std::find_if(mKept.begin(), mKept.end(), [&](const ComponentParameter& p) {
        return p.index == parameter.index;
    });
    if (kept != mKept.end())
        *kept = parameter;
    else
        mKept.push_back(parameter);
    // The fade delay waits for the next fade-out to begin, never changing a
    // running one.
    Lumora::LMISceneComponent* component = mScene.valid() ? mScene.component() : nullptr;
    if (component && parameter.index != 0)
        component->setParameter(parameter.index, parameter.value);
}

void SceneDriver::applyKeptParameters() {
    Lumora::LMISceneComponent* component = mScene.valid() ? mScene.component() : nullptr;
    if (!component) return;
    for (const ComponentParameter& p : mKept) {
        if (p.index != 0) component->setParameter(p.index, p.value);
    }
}

void SceneDriver::applyKeptFadeDelay() {
    Lumora::LMISceneComponent* component = mScene.valid() ? mScene.component() : nullptr;
    if (!component || !mFadeDelayDue) return;
    mFadeDelayDue = false;
    for (const ComponentParameter& p : mKept) {
        if (p.index == 0) component->setParameter(p.index, p.value);
    }
}

void SceneDriver::deliver(const GestureEvent& event) {
    if (mHoldDuringSetUp && event.kind != GestureKind::Reinit && settingUp()) {
        mHeld.push_back(event);
        return;
    }
    const float position[2] = {event.x, event.y};
    switch (event.kind) {
        case GestureKind::Down:
            mScene.callTouch(kOnTouchDown, position);
            break;
        case GestureKind::Move:
            mScene.callTouch(kOnTouchMove, position);
            break;
        case GestureKind::Up:
            mScene.callTouch(kOnTouchUp, position);
            break;
        case GestureKind::AltDown:
            mScene.callTouch(kOnAltTouchDown, position);
            break;
        case GestureKind::AltMove:
            mScene.callTouch(kOnAltTouchMove, position);
            break;
        case GestureKind::AltUp:
            mScene.callTouch(kOnAltTouchUp, position);
            break;
        case GestureKind::HoverEnter:
            mScene.callTouch(kOnHoverEnter, position);
            break;
        case GestureKind::HoverMove:
            mScene.callTouch(kOnHoverMove, position);
            break;
        case GestureKind::HoverExit:
            mScene.callTouch(kOnHoverExit, position);
            break;
        case GestureKind::FadeOut:
            mScene.call(kOnFadeOut);
            break;
        case GestureKind::Reset:
            mScene.call(kOnReset);
            break;
        case GestureKind::RefreshBackground:
            mScene.call(kRefreshBackground);
            break;
        case GestureKind::Reinit:
            reinit(event.width, event.height);
            break;
        case GestureKind::ContextLost:
            break;  // the context's owner replaces it first
        case GestureKind::Parameter:
            keepComponentParameter({event.parameter, event.value});
            break;
    }
    switch (event.kind) {
        case GestureKind::Down:
        case GestureKind::AltDown:
            applyKeptParameters();
            mFadeDelayDue = true;
            break;
        case GestureKind::FadeOut:
            applyKeptFadeDelay();
            break;
        case GestureKind::Reset:
            // The reset runs in the next frame.
            mKeptDueDraws = std::max(mKeptDueDraws, 1);
            mFadeDelayDue = true;
            break;
        default:
            break;
    }
}

void SceneDriver::refreshBackgroundPixels() {
    if (!mBackground || !mPictures) return;
    Picture picture;
    mPictures->picture("bg", width(), height(), picture);
    if (picture.width == mBackground->mTextureWidth &&
        picture.height == mBackground->mTextureHeight && !mPictures->hasPhotograph()) {
        return;  // the generated background of this size is already there
    }
    const int w = picture.width, h = picture.height;
    // The scene keeps the record it found first, so the same record takes
    // the new pixels; its next prepare() uploads them.
    mBackground->setPixels(w, h, bottomRowFirst(std::move(picture)));
}

void SceneDriver::reinit(int width, int height) {
    const bool resized = width != this->width() || height != this->height();
    mScene.setSize(width, height);
    if (resized) refreshBackgroundPixels();
    mScene.call(kSetOrthoProjection);
    mScene.call(kOnReinit);
    setUpAgain();
}

void SceneDriver::backgroundChanged() {
    refreshBackgroundPixels();
    mScene.call(kRefreshBackground);
}

void SceneDriver::contextReplaced() {
    for (auto& record : mRecords) record.second->forgetTexture();
    mScene.call(kOnContextChanged);
    // "bg" is registered by its GL name, which died with the old context:
    // the refresh prepares the picture in the new one and registers it
    // again. Without targets it repaints nothing, so the painting the
    // scene kept comes back with the next frame.
    mScene.call(kRefreshBackground);
    // The new context starts with the engine's default matrices.
    mScene.call(kSetOrthoProjection);
}

bool SceneDriver::drawFrame() {
    if (!settingUp() && !mHeld.empty()) {
        std::vector<GestureEvent> held;
        held.swap(mHeld);
        for (const GestureEvent& event : held) deliver(event);
    }
    ++mFramesSinceInit;
    zo::IAnimationManager* animations = mScene.fields().animationManager;
    if (animations) animations->update();
    bool more = mScene.drawFrame();
    if (mKeptDueDraws > 0) {
        --mKeptDueDraws;
        applyKeptParameters();
    }
    if (animations && animations->anyActive()) more = true;
    // Held events wait for the next frame, which must come.
    if (!mHeld.empty()) more = true;
    return more;
}

void SceneDriver::stop() {
    mScene.destroy();
    auto table = gTextureMap.find(mContextKey);
    for (auto& record : mRecords) {
        if (table != gTextureMap.end()) {
            auto entry = table->second.find(record.first);
            if (entry != table->second.end() && entry->second == record.second)
                table->second.erase(entry);
        }
        delete record.second;
    }
    mRecords.clear();
    mBackground = nullptr;
    if (table != gTextureMap.end() && table->second.empty()) gTextureMap.erase(table);
    mContextKey = nullptr;
}

}  // namespace hostkit
