#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/AnimationWriter.h"
#include "host/Commands.h"
#include "host/Files.h"
#include "host/Gestures.h"
#include "host/Options.h"
#include "host/Outputs.h"
#include "host/Pictures.h"
#include "host/StopSignals.h"
#include "host/SurfaceSize.h"
#include "hostkit/HeadlessEGL.h"

namespace host {
namespace {

// The effect counts time in frames and is made for displays of this rate.
constexpr double kEffectFramesPerSecond = 60.0;
constexpr int kAnimationHoldMilliseconds = 1500;

// What --every writes, and all that a frames folder may hold for a new
// run to replace it.
bool isFrameFileName(const char* name) {
    return std::strncmp(name, "frame-", 6) == 0 && std::strlen(name) > 10 &&
           std::strcmp(name + std::strlen(name) - 4, ".png") == 0;
}

Image readFrame(int width, int height) {
    Image image(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    flipRows(image);
    // What the screen shows is opaque, whatever alpha the composite left.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : mEnabled(enabled) {}
    ~ProgressBar() { clear(); }

    void show(long frame, long total, bool settling) {
        if (!mEnabled) return;
        const auto now = std::chrono::steady_clock::now();
        if (mShown && now - mLast < std::chrono::milliseconds(80)) return;
        mLast = now;
        mShown = true;
        constexpr int kWidth = 30;
        const long done = total > 0 ? std::min<long>(kWidth, frame * kWidth / total) : 0;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < done ? '#' : '-';
        bar[kWidth] = '\0';
        if (settling) {
            std::fprintf(stderr, "\r[%s] frame %ld, waiting for the paint to dry\033[K", bar, frame);
        } else {
            std::fprintf(stderr, "\r[%s] frame %ld of %ld\033[K", bar, frame, total);
        }
        std::fflush(stderr);
    }

    void clear() {
        if (mEnabled && mShown) {
            std::fprintf(stderr, "\r\033[K");
            std::fflush(stderr);
        }
        mShown = false;
    }

private:
    bool mEnabled;
    bool mShown = false;
    std::chrono::steady_clock::time_point mLast;
};

bool takesAnimationFrame(long frame, double fps) {
    if (frame == 0) return true;
    const double ratio = fps / kEffectFramesPerSecond;
    return std::floor(double(frame) * ratio + 1e-9) > std::floor(double(frame - 1) * ratio + 1e-9);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

int runRender(const std::vector<std::string>& arguments) {
    RenderOptions options;
    const int status = readCommandLine(arguments, parseRenderOptions, kRenderHelp, options);
    if (status >= 0) return status;
    std::string error;

    // Everything that can be wrong with the input is found before the
    // first frame, so that a bad run leaves nothing behind.
    GestureScript script;
    if (options.gestures.empty()) {
        script = demonstrationGestures();
    } else if (!loadGestureFile(options.gestures, script, error)) {
        reportProblem(error);
        return 1;
    }
    // A recording names what it was painted with; the command line wins.
    applyGestureHeader(script, options.common);
    Pictures pictures;
    if (!pictures.load(options.common.pictures, error)) {
        reportProblem(error);
        return 1;
    }
    int width = 0, height = 0;
    chooseSurfaceSize(options.common.width, options.common.height, script.width, script.height,
                      pictures.photograph().width, pictures.photograph().height, width, height);

    hostkit::HeadlessContext gl;
    if (!gl.create(width, height)) {
        reportProblem(gl.error());
        return 1;
    }
    hostkit::Plugin plugin;
    hostkit::SceneDriver driver;
    if (!startScene(options.common, pictures, width, height, plugin, driver, error)) {
        reportProblem(error);
        return 1;
    }

    const int animationWidth = std::max(1, int(std::lround(width * options.scale)));
    const int animationHeight = std::max(1, int(std::lround(height * options.scale)));
    AnimationWriter animation;
    if (options.animation && !animation.begin(animationWidth, animationHeight, options.fps, error)) {
        reportProblem(error);
        return 1;
    }

    // From here on a signal stops the run at the next frame, and what the
    // run wrote goes with it.
    watchStopSignals();
    OutputSet outputs;
    if (!outputs.begin(options.out, error)) {
        reportProblem(error);
        return 1;
    }
    std::string framesFolder;
    int framesWritten = 0;
    if (options.every > 0 && !outputs.stageFolder("frames", isFrameFileName, framesFolder, error)) {
        reportProblem(error);
        return 1;
    }

    const long lastEvent = script.lastFrame();
    const long limit = options.frames > 0 ? options.frames : options.maxFrames;
    ProgressBar progress(!options.quiet && isatty(STDERR_FILENO));
    std::vector<double> milliseconds;
    size_t next = 0;
    long frame = 0;
    long restFrame = -1;  // first frame after the last event whose answer was false
    bool lastAnswer = true;
    Image finalFrame;
    auto addToAnimation = [&](const Image& picture) {
        if (picture.width == animationWidth && picture.height == animationHeight) {
            return animation.add(picture, error);
        }
        const double scaleX = double(animationWidth) / picture.width;
        const double scaleY = double(animationHeight) / picture.height;
        // The surface may change size mid-run; the animation keeps its own.
        if (std::fabs(scaleX - scaleY) < 0.01) {
            return animation.add(resample(picture, animationWidth, animationHeight), error);
        }
        return animation.add(fitInside(picture, animationWidth, animationHeight), error);
    };

    bool failed = false;
    for (; frame < limit && !stopSignal(); ++frame) {
        while (next < script.events.size() && script.events[next].frame == frame) {
            const GestureEvent& event = script.events[next++];
            if (event.kind == GestureKind::Reinit) {
                if (!gl.resize(event.width, event.height)) {
                    error = gl.error();
                    failed = true;
                    break;
                }
            } else if (event.kind == GestureKind::ContextLost) {
                if (!gl.replaceContext()) {
                    error = gl.error();
                    failed = true;
                    break;
                }
                driver.contextReplaced();
                continue;
            }
            driver.deliver(event);
        }
        if (failed) break;

        const auto start = std::chrono::steady_clock::now();
        lastAnswer = driver.drawFrame();
        glFinish();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

        const bool resting = frame > lastEvent && !lastAnswer;
        if (!resting) restFrame = -1;
        else if (restFrame < 0) restFrame = frame;

        const bool finishing = options.frames > 0 ? frame + 1 == limit
                                                  : (resting || frame + 1 == limit);
        const bool wantAnimation = options.animation && (takesAnimationFrame(frame, options.fps) || finishing);
        const bool wantSingle = options.every > 0 && frame % options.every == 0;
        if (wantAnimation || wantSingle || finishing) {
            Image picture = readFrame(gl.width(), gl.height());
            if (wantSingle) {
                // The folder takes its name only as a whole, so its files
                // need no temporary names of their own.
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
                std::vector<uint8_t> bytes;
                std::string problem;
                if (!encodePng(picture, bytes, error)) {
                    failed = true;
                    break;
                }
                if (!writeWholeFile(framesFolder + name, bytes, problem)) {
                    error = "cannot write '" + outputs.path("frames") + name + "': " + problem;
                    failed = true;
                    break;
                }
                ++framesWritten;
            }
            if (wantAnimation && !addToAnimation(picture)) {
                failed = true;
                break;
            }
            if (finishing) finalFrame = std::move(picture);
        }
        progress.show(frame + 1, options.frames > 0 ? options.frames : std::max(lastEvent + 1, 1L),
                      options.frames == 0 && frame > lastEvent);
        if (options.frames == 0 && resting) {
            ++frame;
            break;
        }
    }
    progress.clear();
    driver.stop();
    gl.release();
    if (failed) {
        reportProblem(error);
        return 1;
    }
    auto stopped = [&]() {
        const int signal = stopSignal();
        if (!signal) return false;
        outputs.abandon();
        reportProblem(std::string("stopped by ") + stopSignalName(signal) + " at frame " + std::to_string(frame) +
                      "; nothing was written");
        return true;
    };
    if (stopped()) return 128 + stopSignal();

    std::vector<uint8_t> pngBytes, webpBytes;
    if (!encodePng(finalFrame, pngBytes, error) ||
        (options.animation && !animation.finish(kAnimationHoldMilliseconds, webpBytes, error))) {
        reportProblem(error);
        return 1;
    }
    if (stopped()) return 128 + stopSignal();
    if ((options.animation && !outputs.addFile("animation.webp", webpBytes, error)) ||
        !outputs.addFile("final.png", pngBytes, error)) {
        reportProblem(error);
        return 1;
    }
    if (stopped()) return 128 + stopSignal();
    if (!outputs.commit(error)) {
        reportProblem(error);
        return 1;
    }
    const std::string finalPath = outputs.path("final.png");
    const std::string animationPath = outputs.path("animation.webp");

    std::string rest = restFrame >= 0 ? "at rest from frame " + std::to_string(restFrame) : "not at rest";
    const size_t unplayed = script.events.size() - next;
    if (unplayed) rest += ", " + std::to_string(unplayed) + " events after the last frame not played";
    // The surface may have changed size on the way; the final picture has
    // the size it ended at.
    std::printf("rendered %ld frames at %dx%d, %s, median %.2f ms per frame\n", frame, finalFrame.width,
                finalFrame.height, rest.c_str(), median(milliseconds));
    std::printf("picture:   %s\n", finalPath.c_str());
    if (options.animation) {
        std::printf("animation: %s (%d frames, %dx%d, %g fps, %.1f s)\n", animationPath.c_str(),
                    animation.storedFrames(), animationWidth, animationHeight, options.fps,
                    animation.durationMilliseconds(kAnimationHoldMilliseconds) / 1000.0);
    }
    if (options.every > 0) {
        std::printf("frames:    %s/ (%d pictures, every %ld-th frame)\n", outputs.path("frames").c_str(),
                    framesWritten, options.every);
    }
    return 0;
}

}  // namespace host
