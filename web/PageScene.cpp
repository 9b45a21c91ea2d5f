// The page's side of the module: one scene on the page's canvas, driven the
// way the engine's host drives it, through createScene and the scene's table
// of operations only. The plug-in is linked into the module, not loaded, but
// nothing here knows its classes. The page's script calls the functions
// below; they all run on the browser's main thread, where the canvas's
// WebGL context lives.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/GeneratedPictures.h"
#include "hostkit/HostScene.h"
#include "kivcommon/MemoryTexture.h"

extern "C" void* createScene();

namespace {

// Matches the gesture kinds the page's script sends.
enum PointerKind : int {
    kDown = 0,
    kMove = 1,
    kUp = 2,
    kAltDown = 3,
    kAltMove = 4,
    kAltUp = 5,
    kHoverEnter = 6,
    kHoverMove = 7,
    kHoverExit = 8,
};

// The canvas's WebGL context, made once through EGL: the scene binds to the
// current EGL context. The browser keeps the same context object across a
// loss and a restore, so it is never made again.
bool makeCanvasContext() {
    static bool made = false;
    if (made) return true;
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    // Opaque, no depth, stencil or multisampling: the effect draws quads
    // into its own targets and composites once onto the canvas.
    const EGLint configAttributes[] = {EGL_RED_SIZE,   8, EGL_GREEN_SIZE,   8, EGL_BLUE_SIZE,      8,
                                       EGL_ALPHA_SIZE, 0, EGL_DEPTH_SIZE,   0, EGL_STENCIL_SIZE,   0,
                                       EGL_SAMPLES,    0, EGL_SAMPLE_BUFFERS, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
    EGLSurface surface = eglCreateWindowSurface(display, config, 0, nullptr);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(display, surface, surface, context)) return false;
    made = true;
    return true;
}

struct Page {
    hostkit::HostScene scene;
    void* contextKey = nullptr;
    std::vector<std::pair<std::string, MemoryTexture*>> records;
    MemoryTexture* background = nullptr;
    bool photograph = false;
};

Page gPage;

const hostkit::GeneratedPictures& builtInPictures() {
    static const hostkit::GeneratedPictures pictures;
    return pictures;
}

void stopScene() {
    gPage.scene.destroy();
    auto table = gTextureMap.find(gPage.contextKey);
    for (auto& record : gPage.records) {
        if (table != gTextureMap.end()) {
            auto entry = table->second.find(record.first);
            if (entry != table->second.end() && entry->second == record.second) table->second.erase(entry);
        }
        delete record.second;
    }
    gPage.records.clear();
    gPage.background = nullptr;
    gPage.photograph = false;
    if (table != gTextureMap.end() && table->second.empty()) gTextureMap.erase(table);
}

}  // namespace

extern "C" {

// Makes the canvas's context, a scene at width x height with the built-in
// pictures, and initialises it. A seed of 0 keeps the scene's own seeding
// by the time. Returns 0 when the browser gives no WebGL context or the
// scene asks for a picture this page does not have.
EMSCRIPTEN_KEEPALIVE int wcStart(int width, int height, unsigned seed) {
    if (!makeCanvasContext()) return 0;
    stopScene();
    gPage.contextKey = eglGetCurrentContext();
    gPage.scene = hostkit::HostScene(createScene());
    if (!gPage.scene.valid()) return 0;
    if (seed != 0) srand(seed);
    TextureTable& table = gTextureMap[gPage.contextKey];
    if (gPage.scene.fields().textures != &table) {
        gPage.scene = hostkit::HostScene();  // a scene this page does not understand is left alone
        return 0;
    }
    std::vector<std::string> names = {"bg"};
    for (const std::string& name : gPage.scene.fields().textureNames) names.push_back(name);
    for (const std::string& name : names) {
        hostkit::Picture image;
        if (!builtInPictures().picture(name, width, height, image)) {
            stopScene();
            return 0;
        }
        const int w = image.width, h = image.height;
        MemoryTexture* record = new MemoryTexture(w, h, hostkit::bottomRowFirst(std::move(image)));
        gPage.records.emplace_back(name, record);
        table[name] = record;
        if (name == "bg") gPage.background = record;
    }
    gPage.scene.setSize(width, height);
    gPage.scene.call(hostkit::kSetOrthoProjection);
    gPage.scene.call(hostkit::kOnInit);
    return 1;
}

// One frame: the engine's animations, then the scene's update and drawing.
// True while the scene (or an animation) wants another frame.
EMSCRIPTEN_KEEPALIVE int wcFrame() {
    if (!gPage.scene.valid()) return 0;
    zo::IAnimationManager* animations = gPage.scene.fields().animationManager;
    if (animations) animations->update();
    bool more = gPage.scene.drawFrame();
    if (animations && animations->anyActive()) more = true;
    return more ? 1 : 0;
}

// A pointer event at (x, y) in fractions of the canvas, origin top-left.
EMSCRIPTEN_KEEPALIVE void wcPointer(int kind, float x, float y) {
    if (!gPage.scene.valid()) return;
    const float position[2] = {x, y};
    hostkit::HostScene& scene = gPage.scene;
    switch (kind) {
        case kDown: scene.callTouch(hostkit::kOnTouchDown, position); break;
        case kMove: scene.callTouch(hostkit::kOnTouchMove, position); break;
        case kUp: scene.callTouch(hostkit::kOnTouchUp, position); break;
        case kAltDown: scene.callTouch(hostkit::kOnAltTouchDown, position); break;
        case kAltMove: scene.callTouch(hostkit::kOnAltTouchMove, position); break;
        case kAltUp: scene.callTouch(hostkit::kOnAltTouchUp, position); break;
        case kHoverEnter: scene.callTouch(hostkit::kOnHoverEnter, position); break;
        case kHoverMove: scene.callTouch(hostkit::kOnHoverMove, position); break;
        case kHoverExit: scene.callTouch(hostkit::kOnHoverExit, position); break;
        default: break;
    }
}

EMSCRIPTEN_KEEPALIVE void wcFadeOut() {
    if (gPage.scene.valid()) gPage.scene.call(hostkit::kOnFadeOut);
}

EMSCRIPTEN_KEEPALIVE void wcReset() {
    if (gPage.scene.valid()) gPage.scene.call(hostkit::kOnReset);
}

// The canvas now has this size: the scene is initialised anew at it. The
// built-in background is made again at the new size; a photograph is cut
// anew by the page, which hands it in afterwards.
EMSCRIPTEN_KEEPALIVE void wcResize(int width, int height) {
    if (!gPage.scene.valid()) return;
    if (!gPage.photograph && gPage.background) {
        gPage.background->setPixels(width, height,
                                    hostkit::bottomRowFirst(builtInPictures().background(width, height)));
    }
    gPage.scene.setSize(width, height);
    gPage.scene.call(hostkit::kSetOrthoProjection);
    gPage.scene.call(hostkit::kOnReinit);
}

// A photograph, already cut to the canvas, RGBA and bottom row first, takes
// the background's place; the scene takes it up again and repaints.
EMSCRIPTEN_KEEPALIVE void wcBackground(const uint8_t* pixels, int width, int height) {
    if (!gPage.scene.valid() || !gPage.background || width <= 0 || height <= 0) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    gPage.background->setPixels(width, height, std::vector<uint8_t>(pixels, pixels + bytes));
    gPage.photograph = true;
    gPage.scene.call(hostkit::kRefreshBackground);
}

// The browser gave the canvas's context back after a loss: every GL name
// from before is gone. The pictures forget theirs, the scene hears of the
// new context and is initialised again at its size.
EMSCRIPTEN_KEEPALIVE void wcContextRestored() {
    if (!gPage.scene.valid()) return;
    for (auto& record : gPage.records) record.second->forgetTexture();
    gPage.scene.call(hostkit::kOnContextChanged);
    gPage.scene.call(hostkit::kSetOrthoProjection);
    gPage.scene.call(hostkit::kOnReinit);
}

}  // extern "C"
