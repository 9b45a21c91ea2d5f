// The page's side of the module: one scene on the page's canvas, driven by
// the kit's driver exactly as the desktop host drives it, through
// createScene and the scene's table of operations only. The plug-in is
// linked into the module, not loaded, but nothing here knows its classes.
// The page's script calls the functions below; they all run on the
// browser's main thread, where the canvas's WebGL context lives.

#include <EGL/egl.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"

extern "C" void* createScene();

namespace {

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

// The generated pictures, with the page's photograph as the background once
// the user has given one (the page cuts it to the canvas itself). A window
// takes many sizes in its life, so the generated background is made anew
// for each rather than kept for every size it ever had.
class PagePictures : public hostkit::GeneratedPictures {
public:
    bool picture(const std::string& name, int width, int height, hostkit::Picture& out) const override {
        if (name != "bg") return GeneratedPictures::picture(name, width, height, out);
        out = mPhotograph.empty() ? hostkit::makeBackground(width, height) : mPhotograph;
        return true;
    }
    bool hasPhotograph() const override { return !mPhotograph.empty(); }
    void setPhotograph(hostkit::Picture photograph) { mPhotograph = std::move(photograph); }

private:
    hostkit::Picture mPhotograph;
};

struct Page {
    const hostkit::Plugin plugin{createScene, "the page's module"};
    PagePictures pictures;
    hostkit::SceneDriver driver;
};

// The page's one scene, for as long as the page is open.
Page& page() {
    static Page page;
    return page;
}

// Pointer kinds as the page's script sends them, in this order.
constexpr hostkit::GestureKind kPointerKinds[] = {
    hostkit::GestureKind::Down,       hostkit::GestureKind::Move,      hostkit::GestureKind::Up,
    hostkit::GestureKind::AltDown,    hostkit::GestureKind::AltMove,   hostkit::GestureKind::AltUp,
    hostkit::GestureKind::HoverEnter, hostkit::GestureKind::HoverMove, hostkit::GestureKind::HoverExit,
};

void deliver(hostkit::GestureKind kind, float x = 0.0f, float y = 0.0f) {
    if (!page().driver.running()) return;
    hostkit::GestureEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    page().driver.deliver(event);
}

}  // namespace

extern "C" {

// Makes the canvas's context and a scene at width x height with the
// generated pictures (or the photograph given so far), and initialises it.
// A seed of 0 keeps the scene's own seeding by the time. Returns 0 when the
// browser gives no WebGL context or the scene cannot start.
EMSCRIPTEN_KEEPALIVE int wcStart(int width, int height, unsigned seed) {
    if (!makeCanvasContext()) return 0;
    std::string error;
    Page& p = page();
    if (!p.driver.start(p.plugin, p.pictures, width, height, seed != 0 ? &seed : nullptr, error)) {
        // The module's standard error is the console's.
        std::fprintf(stderr, "cannot start the scene: %s\n", error.c_str());
        return 0;
    }
    return 1;
}

// One frame: the engine's animations, then the scene's update and drawing.
// True while the scene (or an animation) wants another frame.
EMSCRIPTEN_KEEPALIVE int wcFrame() {
    return page().driver.running() && page().driver.drawFrame() ? 1 : 0;
}

// A pointer event at (x, y) in fractions of the canvas, origin top-left.
EMSCRIPTEN_KEEPALIVE void wcPointer(int kind, float x, float y) {
    if (kind < 0 || kind >= int(sizeof kPointerKinds / sizeof kPointerKinds[0])) return;
    deliver(kPointerKinds[kind], x, y);
}

EMSCRIPTEN_KEEPALIVE void wcFadeOut() { deliver(hostkit::GestureKind::FadeOut); }

EMSCRIPTEN_KEEPALIVE void wcReset() { deliver(hostkit::GestureKind::Reset); }

// The canvas now has this size: the scene is initialised anew at it, with
// the background made (or the photograph cut, by the page, beforehand) for
// that size.
EMSCRIPTEN_KEEPALIVE void wcResize(int width, int height) {
    if (page().driver.running()) page().driver.reinit(width, height);
}

// A photograph, RGBA, top row first, already cut to the canvas, becomes the
// background; with refresh set the scene takes it up now and repaints,
// otherwise at the next re-initialisation.
EMSCRIPTEN_KEEPALIVE void wcPhotograph(const uint8_t* pixels, int width, int height, int refresh) {
    if (width <= 0 || height <= 0) return;
    hostkit::Picture photograph(width, height);
    std::copy(pixels, pixels + photograph.rgba.size(), photograph.rgba.begin());
    page().pictures.setPhotograph(std::move(photograph));
    if (refresh && page().driver.running()) page().driver.backgroundChanged();
}

// The browser gave the canvas's context back after a loss: every GL name
// from before is gone, and the engine cannot tell, since Emscripten's EGL
// names every context alike. The driver has the pictures forget their
// names and tells the scene.
EMSCRIPTEN_KEEPALIVE void wcContextRestored() {
    if (page().driver.running()) page().driver.contextReplaced();
}

}  // extern "C"
