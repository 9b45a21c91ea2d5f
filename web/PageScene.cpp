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

#include "TextureParameters.h"
#include "hostdriver/BrushControl.h"
#include "hostdriver/FramePacer.h"
#include "hostdriver/PaintSession.h"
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
    const EGLint configAttributes[] = {
        EGL_RED_SIZE,   8, EGL_GREEN_SIZE,     8, EGL_BLUE_SIZE,    8,
        EGL_ALPHA_SIZE, 0, EGL_DEPTH_SIZE,     0, EGL_STENCIL_SIZE, 0,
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
    bool picture(const std::string& name, int width, int height,
                 hostkit::Picture& out) const override {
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
    // What the session started with: a step back starts the scene again
    // so and replays the session into it.
    int width = 0;
    int height = 0;
    unsigned seed = 0;
    hostkit::BrushControls startBrush;
    // The brush as the sliders have set it so far.
    hostkit::BrushControls brush;
    hostkit::PaintSession session{driver, [this](std::string& error) { return restart(error); }};
    hostkit::FramePacer pacer;

    bool restart(std::string& error) {
        if (!driver.start(plugin, pictures, width, height, &seed, error)) return false;
        driver.keepComponentParameters(startBrush.parameters());
        return true;
    }
    // A new session from a bare canvas, keeping the brush: the painting so
    // far was on another surface or background, which a replay could not
    // give back.
    bool startAfresh(std::string& error) {
        startBrush = brush;
        if (!restart(error)) return false;
        session.startedAfresh();
        pacer.rest();
        return true;
    }
};

// The page's one scene, for as long as the page is open.
Page& page() {
    static Page page;
    return page;
}

// Pointer kinds as the page's script sends them, in this order.
constexpr hostkit::GestureKind kPointerKinds[] = {
    hostkit::GestureKind::Down,       hostkit::GestureKind::Move,
    hostkit::GestureKind::Up,         hostkit::GestureKind::AltDown,
    hostkit::GestureKind::AltMove,    hostkit::GestureKind::AltUp,
    hostkit::GestureKind::HoverEnter, hostkit::GestureKind::HoverMove,
    hostkit::GestureKind::HoverExit,
};

void deliver(hostkit::GestureKind kind, float x = 0.0f, float y = 0.0f) {
    if (!page().driver.running()) return;
    hostkit::GestureEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    page().session.deliver(event);
}

void startAfreshOrSay() {
    std::string error;
    if (!page().startAfresh(error))
        std::fprintf(stderr, "cannot start the scene: %s\n", error.c_str());
}

}  // namespace

extern "C" {

// Makes the canvas's context and a scene at width x height with the
// generated pictures (or the photograph given so far), and initialises it.
// The seed is the page's choice: a step back replays the session with it.
// Returns 0 when the browser gives no WebGL context or the scene cannot
// start.
EMSCRIPTEN_KEEPALIVE int wcStart(int width, int height, unsigned seed) {
    if (!makeCanvasContext()) return 0;
    std::string error;
    Page& p = page();
    p.width = width;
    p.height = height;
    p.seed = seed;
    // Touches in the scene's two set-up frames reach it after them, as in
    // the desktop window.
    p.driver.holdEventsDuringSetUp(true);
    if (!p.startAfresh(error)) {
        // The module's standard error is the console's.
        std::fprintf(stderr, "cannot start the scene: %s\n", error.c_str());
        return 0;
    }
    return 1;
}

// A display refresh at now (the animation frame's time, milliseconds): the
// scene steps as often as 60 steps a second make due, and draws only then.
// Bit 1: a step was drawn; bit 2: the scene wants further refreshes.
EMSCRIPTEN_KEEPALIVE int wcAdvance(double now) {
    Page& p = page();
    if (!p.driver.running()) return 0;
    // Steps back or forward since the last refresh, replayed once for all.
    std::string error;
    if (!p.session.catchUp(error) && !error.empty()) {
        std::fprintf(stderr, "cannot replay the session: %s\n", error.c_str());
        return 0;
    }
    const int steps = p.pacer.stepsDue(now);
    bool more = true;
    for (int i = 0; i < steps && more; ++i) more = p.session.drawFrame();
    if (!more) p.pacer.rest();
    return (steps > 0 ? 1 : 0) | (more ? 2 : 0);
}

// A step back or forward; 1 when one was taken. The canvas shows it from
// the next refresh on.
EMSCRIPTEN_KEEPALIVE int wcUndo() {
    return page().driver.running() && page().session.undo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int wcRedo() {
    return page().driver.running() && page().session.redo() ? 1 : 0;
}

// Bit 1: there is a step to take back (a stroke under way counts: it ends
// and goes); bit 2: one to bring back.
EMSCRIPTEN_KEEPALIVE int wcHistory() {
    const hostkit::UndoHistory& history = page().session.history();
    return (history.canUndo() || history.stepOpen() ? 1 : 0) | (history.canRedo() ? 2 : 0);
}

// A brush control, by its place in the host's table (fade delay,
// brightness, saturation, drop size): what = 0 its least value, 1 its
// greatest, 2 its step, 3 its value now (the scene's own until set).
EMSCRIPTEN_KEEPALIVE double wcBrushControl(int control, int what) {
    if (control < 0 || control >= hostkit::kBrushControlCount) return 0.0;
    const hostkit::BrushControl c = hostkit::BrushControl(control);
    const hostkit::BrushControlInfo& info = hostkit::brushControlInfo(c);
    switch (what) {
        case 0:
            return info.minimum;
        case 1:
            return info.maximum;
        case 2:
            return info.step;
        default: {
            const Page& p = page();
            return p.brush.set[c] ? p.brush.value[c]
                                  : hostkit::sceneBrushValue(c, p.width, p.height);
        }
    }
}

// A slider moved: the control takes the value from the next frame on, and
// the session keeps the change at its frame. The value comes from the
// page's script, so it is held to the control's range here rather than
// trusted.
EMSCRIPTEN_KEEPALIVE void wcSetBrush(int control, double value) {
    Page& p = page();
    if (control < 0 || control >= hostkit::kBrushControlCount || !p.driver.running()) return;
    const hostkit::BrushControl c = hostkit::BrushControl(control);
    const hostkit::BrushControlInfo& info = hostkit::brushControlInfo(c);
    if (!(value >= info.minimum)) value = info.minimum;
    if (value > info.maximum) value = info.maximum;
    p.brush.set[c] = true;
    p.brush.value[c] = value;
    hostkit::GestureEvent event;
    event.kind = hostkit::GestureKind::Parameter;
    event.parameter = info.parameter;
    event.value = static_cast<float>(value);
    p.session.deliver(event);
}

// A pointer event at (x, y) in fractions of the canvas, origin top-left.
EMSCRIPTEN_KEEPALIVE void wcPointer(int kind, float x, float y) {
    if (kind < 0 || kind >= int(sizeof kPointerKinds / sizeof kPointerKinds[0])) return;
    deliver(kPointerKinds[kind], x, y);
}

EMSCRIPTEN_KEEPALIVE void wcFadeOut() { deliver(hostkit::GestureKind::FadeOut); }

EMSCRIPTEN_KEEPALIVE void wcReset() { deliver(hostkit::GestureKind::Reset); }

// The canvas now has this size: the scene starts afresh at it, with the
// background made (or the photograph cut, by the page, beforehand) for
// that size.
EMSCRIPTEN_KEEPALIVE void wcResize(int width, int height) {
    if (!page().driver.running()) return;
    page().width = width;
    page().height = height;
    startAfreshOrSay();
}

// A photograph, RGBA, top row first, already cut to the canvas, becomes the
// background; with refresh set the scene starts afresh on it now,
// otherwise at the next start.
EMSCRIPTEN_KEEPALIVE void wcPhotograph(const uint8_t* pixels, int width, int height, int refresh) {
    if (width <= 0 || height <= 0) return;
    hostkit::Picture photograph(width, height);
    std::copy(pixels, pixels + photograph.rgba.size(), photograph.rgba.begin());
    page().pictures.setPhotograph(std::move(photograph));
    if (refresh && page().driver.running()) startAfreshOrSay();
}

// The browser gave the canvas's context back after a loss: every GL name
// from before is gone, and the engine cannot tell, since Emscripten's EGL
// names every context alike. The driver has the pictures forget their
// names and tells the scene.
EMSCRIPTEN_KEEPALIVE void wcContextRestored() {
    // The textures went with the old context; the new one has none bound.
    web::contextTextureParameters().reset();
    if (page().driver.running()) page().driver.contextReplaced();
}

}  // extern "C"
