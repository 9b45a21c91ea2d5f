#include <GLES2/gl2.h>
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "host/Commands.h"
#include "host/Gestures.h"
#include "host/Image.h"
#include "host/Options.h"
#include "host/Pictures.h"
#include "host/SurfaceSize.h"
#include "hostdriver/FramePacer.h"
#include "hostdriver/PaintSession.h"

namespace host {
namespace {

class Window {
public:
    ~Window() {
        if (mContext) SDL_GL_DeleteContext(mContext);
        if (mWindow) SDL_DestroyWindow(mWindow);
        if (mStarted) SDL_Quit();
    }

    bool open(int width, int height, std::string& error) {
        // The scene binds to the current EGL context, so the window's
        // context must be an EGL one, not GLX.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") &&
            !SDL_getenv("SDL_VIDEODRIVER")) {
            error = "no display to open a window on (set DISPLAY; render needs none)";
            return false;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        mStarted = true;
        // Without a display SDL falls back to drivers that show nothing and
        // take no input; a window there would be no use to anyone.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!asked || !*asked) &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            error = "no display to open a window on (set DISPLAY; render needs none)";
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        mWindow = SDL_CreateWindow("watercolor-host paint", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!mWindow) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(mWindow, kMinSurfaceSide, kMinSurfaceSide);
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0) {
            error = std::string("no GLES 2 context for the window: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    // The context is destroyed and a new one made current for the same
    // window, as when a device takes the GL context from an app.
    bool replaceContext(std::string& error) {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        if (mContext) SDL_GL_DeleteContext(mContext);
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0) {
            error = std::string("no new GLES 2 context for the window: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    // Pixels of the GL surface; on a high-density display more than the
    // window's own size.
    void drawableSize(int& width, int& height) const {
        SDL_GL_GetDrawableSize(mWindow, &width, &height);
    }
    void windowSize(int& width, int& height) const { SDL_GetWindowSize(mWindow, &width, &height); }
    void swap() { SDL_GL_SwapWindow(mWindow); }

private:
    bool mStarted = false;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

class Session {
public:
    Session(hostkit::SceneDriver& driver, hostkit::PaintSession& paint, Window& window,
            const PaintOptions& options)
        : mDriver(driver),
          mPaint(paint),
          mWindow(window),
          mOptions(options),
          mBrush(options.common.brush) {}

    void begin(int width, int height) {
        // Everything the replay needs to paint the same picture.
        GestureScript header;
        header.width = width;
        header.height = height;
        header.hasSeed = true;
        header.seed = mOptions.common.seed;
        header.pictures = absolutePaths(mOptions.common.pictures);
        header.hasFit = true;
        header.brush = mOptions.common.brush;
        mHeader =
            "# recorded by watercolor-host paint; play it with\n"
            "#   watercolor-host render --gestures FILE\n" +
            formatGestureHeader(header);
    }

    // One event of SDL; false once the user asked to quit.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_KEYDOWN:
                return key(e.key.keysym);
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // A pen that touches down stops hovering first.
                    if (mHovering) send(GestureKind::HoverExit, e.button.x, e.button.y);
                    mHovering = false;
                    mTouching = true;
                    send(GestureKind::Down, e.button.x, e.button.y);
                }
                return true;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mTouching) {
                    mTouching = false;
                    send(GestureKind::Up, e.button.x, e.button.y);
                }
                return true;
            case SDL_MOUSEMOTION:
                if (mTouching) {
                    send(GestureKind::Move, e.motion.x, e.motion.y);
                } else if (!leavingThroughEdge(e.motion.x, e.motion.y)) {
                    if (!mHovering) send(GestureKind::HoverEnter, e.motion.x, e.motion.y);
                    mHovering = true;
                    send(GestureKind::HoverMove, e.motion.x, e.motion.y);
                    mLastX = e.motion.x;
                    mLastY = e.motion.y;
                }
                return true;
            case SDL_WINDOWEVENT:
                return windowEvent(e.window);
            default:
                return true;
        }
    }

    bool saveRequested() const { return mSaveRequested; }
    // A step back or forward could not start the scene again.
    bool failed() const { return mFailed; }
    // The canvas changed without a frame of the scene (a step back or
    // forward): it must be drawn and shown even if the scene rests.
    bool redrawRequested() {
        const bool requested = mRedraw;
        mRedraw = false;
        return requested;
    }

    void saveFrame() {
        mSaveRequested = false;
        int width = 0, height = 0;
        mWindow.drawableSize(width, height);
        Image image(width, height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        flipRows(image);
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        std::string path;
        struct stat info;
        do {
            char name[64];
            std::snprintf(name, sizeof name, "/watercolor-paint-%03d.png", ++mSaveCount);
            path = mOptions.saveDir + name;
        } while (stat(path.c_str(), &info) == 0);
        std::string error;
        if (savePng(path, image, error)) {
            // The frame just drawn, counted from 0 as in the recording.
            std::printf("saved %s at frame %ld\n", path.c_str(), mPaint.frame() - 1);
        } else {
            reportProblem(error);
        }
        std::fflush(stdout);
    }

    bool writeRecording(std::string& error) const {
        if (mOptions.record.empty()) return true;
        std::string text = mHeader;
        for (const GestureEvent& event : mPaint.history().events())
            text += formatGesture(event) + "\n";
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        return writeFileAtomically(mOptions.record, bytes, error);
    }

private:
    bool key(const SDL_Keysym& key) {
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        switch (key.sym) {
            case SDLK_q:
            case SDLK_ESCAPE:
                return false;
            case SDLK_f:
                send(GestureKind::FadeOut);
                break;
            case SDLK_r:
                send(GestureKind::Reset);
                break;
            case SDLK_b:
                send(GestureKind::RefreshBackground);
                break;
            case SDLK_s:
                mSaveRequested = true;
                break;
            case SDLK_l:
                return loseContext();
            // Z and Ctrl+Z take a step back; Shift+Z, Ctrl+Shift+Z, Y and
            // Ctrl+Y bring it back.
            case SDLK_z:
                return shift ? step(false) : step(true);
            case SDLK_y:
                return step(false);
            case SDLK_1:
                changeBrush(kDropSize, -1);
                break;
            case SDLK_2:
                changeBrush(kDropSize, 1);
                break;
            case SDLK_3:
                changeBrush(kBrightness, -1);
                break;
            case SDLK_4:
                changeBrush(kBrightness, 1);
                break;
            case SDLK_5:
                changeBrush(kSaturation, -1);
                break;
            case SDLK_6:
                changeBrush(kSaturation, 1);
                break;
            case SDLK_7:
                changeBrush(kFadeDelay, -1);
                break;
            case SDLK_8:
                changeBrush(kFadeDelay, 1);
                break;
            default:
                break;
        }
        return true;
    }

    bool step(bool back) {
        // Whatever was going on ended with the step.
        mTouching = false;
        mHovering = false;
        if (back ? mPaint.undo() : mPaint.redo()) {
            mLastStep = back ? "undo" : "redo";
        } else {
            std::printf("nothing to %s\n", back ? "undo" : "redo");
            std::fflush(stdout);
        }
        return true;
    }

public:
    // The replay that the steps taken since the last frame call for, once
    // for all of them; false when the scene could not be started again.
    bool catchUp() {
        if (!mPaint.replayDue()) return true;
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!mPaint.catchUp(error)) {
            // The scene is gone: nothing more can be painted.
            reportProblem(error);
            mFailed = true;
            return false;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: replayed %ld frames in %.2f s\n", mLastStep, mPaint.replayedFrames(),
                    seconds);
        std::fflush(stdout);
        mRedraw = true;
        return true;
    }

private:
    void changeBrush(BrushControl control, int steps) {
        const double current = mBrush.set[control]
                                   ? mBrush.value[control]
                                   : sceneBrushValue(control, mDriver.width(), mDriver.height());
        mBrush.set[control] = true;
        mBrush.value[control] = steppedBrushValue(control, current, steps);
        GestureEvent event;
        event.kind = GestureKind::Parameter;
        event.parameter = brushControlInfo(control).parameter;
        event.value = static_cast<float>(mBrush.value[control]);
        mPaint.deliver(event);
        std::printf("brush: %s %g\n", brushControlInfo(control).name, mBrush.value[control]);
        std::fflush(stdout);
    }

    // SDL reports a pointer that leaves the window by one last motion
    // clamped to the window's edge, queued together with the leave. A pen
    // that jumped away was never at that edge, so that motion leaves no drop.
    bool leavingThroughEdge(int x, int y) const {
        int width = 0, height = 0;
        mWindow.windowSize(width, height);
        if (x > 0 && y > 0 && x < width - 1 && y < height - 1) return false;
        SDL_Event queued[32];
        const int count =
            SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < count; ++i) {
            if (queued[i].window.event == SDL_WINDOWEVENT_LEAVE) return true;
        }
        return false;
    }

    bool windowEvent(const SDL_WindowEvent& w) {
        // A pen that enters starts hovering with its first motion.
        if (w.event == SDL_WINDOWEVENT_LEAVE) {
            if (mHovering) send(GestureKind::HoverExit, mLastX, mLastY);
            mHovering = false;
        } else if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int width = 0, height = 0;
            mWindow.drawableSize(width, height);
            width = std::min(std::max(width, kMinSurfaceSide), kMaxSurfaceSide);
            height = std::min(std::max(height, kMinSurfaceSide), kMaxSurfaceSide);
            if (width != mDriver.width() || height != mDriver.height()) {
                GestureEvent event;
                event.kind = GestureKind::Reinit;
                event.width = width;
                event.height = height;
                mPaint.deliver(event);
            }
        }
        return true;
    }

    void send(GestureKind kind, int windowX = 0, int windowY = 0) {
        GestureEvent event;
        event.kind = kind;
        if (gestureHasPosition(kind)) {
            int width = 1, height = 1;
            mWindow.windowSize(width, height);
            // While the button is held the pointer may leave the window; the
            // positions stay within what a gesture file can say.
            event.x = std::min(2.0f, std::max(-1.0f, float(windowX) / float(std::max(width, 1))));
            event.y = std::min(2.0f, std::max(-1.0f, float(windowY) / float(std::max(height, 1))));
        }
        mPaint.deliver(event);
    }

    // What a device does to an app sent to the background: the painting
    // must come back in the new context.
    bool loseContext() {
        std::string error;
        if (!mWindow.replaceContext(error)) {
            reportProblem(error);
            return false;
        }
        GestureEvent event;
        event.kind = GestureKind::ContextLost;
        mDriver.contextReplaced();
        mPaint.record(event);
        return true;
    }

    hostkit::SceneDriver& mDriver;
    hostkit::PaintSession& mPaint;
    Window& mWindow;
    const PaintOptions& mOptions;
    std::string mHeader;
    // The brush as the user has set it so far: the command line's, then
    // the keys'.
    BrushControls mBrush;
    bool mTouching = false;
    bool mHovering = false;
    int mLastX = 0;
    int mLastY = 0;
    bool mSaveRequested = false;
    bool mRedraw = false;
    bool mFailed = false;
    const char* mLastStep = "undo";
    int mSaveCount = 0;
};

double nowMilliseconds() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int runPaint(const std::vector<std::string>& arguments) {
    PaintOptions options;
    const int status = readCommandLine(arguments, parsePaintOptions, kPaintHelp, options);
    if (status >= 0) return status;
    std::string error;
    // The scene would seed the generator with the time; a seed chosen here
    // instead can go into the recording, so that its replay draws the same
    // drops.
    if (!options.common.hasSeed) {
        options.common.hasSeed = true;
        options.common.seed = static_cast<unsigned>(time(nullptr));
    }
    Pictures pictures;
    if (!pictures.load(options.common.pictures, error)) {
        reportProblem(error);
        return 1;
    }
    int width = 0, height = 0;
    chooseSurfaceSize(options.common.width, options.common.height, 0, 0,
                      pictures.photograph().width, pictures.photograph().height, width, height);
    Window window;
    if (!window.open(width, height, error)) {
        reportProblem(error);
        return 1;
    }
    int surfaceWidth = 0, surfaceHeight = 0;
    window.drawableSize(surfaceWidth, surfaceHeight);
    hostkit::Plugin plugin;
    hostkit::SceneDriver driver;
    if (!startScene(options.common, pictures, surfaceWidth, surfaceHeight, plugin, driver, error)) {
        reportProblem(error);
        return 1;
    }
    // A step back or forward starts the scene again as it was here and
    // replays the session into it.
    const unsigned seed = options.common.seed;
    auto restart = [&](std::string& problem) {
        if (!driver.start(plugin, pictures, surfaceWidth, surfaceHeight, &seed, problem))
            return false;
        driver.keepComponentParameters(options.common.brush.parameters());
        return true;
    };
    hostkit::PaintSession paint(driver, restart);
    Session session(driver, paint, window, options);
    session.begin(surfaceWidth, surfaceHeight);
    std::printf(
        "painting: left button paints, F fade-out, R reset, B refresh background, S save, Q quit;\n"
        "  Z undo, Shift+Z or Y redo; 1/2 drop size, 3/4 brightness, 5/6 saturation, 7/8 fade delay\n");
    std::fflush(stdout);

    // The scene steps 60 times a second whatever the display's rate; a
    // refresh without a step draws nothing.
    hostkit::FramePacer pacer;
    bool running = true;
    bool wantFrame = true;
    while (running) {
        SDL_Event e;
        bool input = false;
        // A resting canvas waits for input instead of drawing.
        if (!wantFrame) {
            pacer.rest();
            if (!SDL_WaitEvent(&e)) break;
            running = session.handle(e);
            input = true;
        }
        while (running && SDL_PollEvent(&e)) {
            running = session.handle(e);
            input = true;
        }
        if (!running || !session.catchUp()) break;
        const bool redraw = session.redrawRequested();
        if (!wantFrame && !input && !redraw) continue;

        int steps = pacer.stepsDue(nowMilliseconds());
        if (steps == 0 && !redraw) {
            // Until the next step, or sooner if input comes.
            const int wait = int(std::ceil(pacer.millisecondsToNextStep(nowMilliseconds())));
            if (SDL_WaitEventTimeout(&e, std::max(wait, 1))) running = session.handle(e);
            continue;
        }
        steps = std::max(steps, 1);
        for (int i = 0; i < steps; ++i) {
            wantFrame = paint.drawFrame();
            // A resting scene draws no further frames, as between refreshes.
            if (!wantFrame) break;
        }
        if (session.saveRequested()) session.saveFrame();
        window.swap();
    }
    driver.stop();
    if (!session.writeRecording(error)) {
        reportProblem(error);
        return 1;
    }
    if (!options.record.empty()) std::printf("recorded %s\n", options.record.c_str());
    return session.failed() ? 1 : 0;
}

}  // namespace host
