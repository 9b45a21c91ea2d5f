#include <GLES2/gl2.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "host/AnimationWriter.h"
#include "host/AutoRender.h"
#include "host/Commands.h"
#include "host/Files.h"
#include "host/FrameFiles.h"
#include "host/Gestures.h"
#include "host/MovieWriter.h"
#include "host/Options.h"
#include "host/Outputs.h"
#include "host/Pictures.h"
#include "host/ProgressBar.h"
#include "host/StillScreen.h"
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

// How far the render is: a bar for the user, or for a render of a batch,
// "FRAME TOTAL SETTLING" lines on the batch's channel.
class FrameProgress {
public:
    FrameProgress(bool bar, int reportFd) : mBar(bar && reportFd < 0), mReportFd(reportFd) {}

    void show(long frame, long total, bool settling) {
        if (mReportFd >= 0) {
            const auto now = std::chrono::steady_clock::now();
            if (mReported && now - mLast < std::chrono::milliseconds(80)) return;
            mLast = now;
            mReported = true;
            char line[64];
            const int n =
                std::snprintf(line, sizeof line, "%ld %ld %d\n", frame, total, settling ? 1 : 0);
            // A batch that has gone away only loses its bar.
            if (write(mReportFd, line, size_t(n)) < 0) mReportFd = -1;
            return;
        }
        if (!mBar.due()) return;
        const double fraction = total > 0 ? double(frame) / double(total) : 0.0;
        mBar.show(fraction,
                  settling ? "frame " + std::to_string(frame) + ", waiting for the paint to dry"
                           : "frame " + std::to_string(frame) + " of " + std::to_string(total));
    }
    void clear() { mBar.clear(); }

private:
    ProgressBar mBar;
    int mReportFd;
    bool mReported = false;
    std::chrono::steady_clock::time_point mLast;
};

bool takesAnimationFrame(long frame, double fps) {
    if (frame == 0) return true;
    const double ratio = fps / kEffectFramesPerSecond;
    return std::floor(double(frame) * ratio + 1e-9) > std::floor(double(frame - 1) * ratio + 1e-9);
}

// A frame at the size of a movie or animation: the surface may change
// size mid-run, and each keeps its own.
Image sizedFor(const Image& picture, int width, int height) {
    if (picture.width == width && picture.height == height) return picture;
    const double scaleX = double(width) / picture.width;
    const double scaleY = double(height) / picture.height;
    if (std::fabs(scaleX - scaleY) < 0.01) return resample(picture, width, height);
    return fitInside(picture, width, height);
}

// Each output's own limits, held before the first frame: found at the end,
// they would cost the whole run.
bool outputsFit(const RenderOptions& options, int width, int height, std::string& error) {
    if (options.animation && !AnimationWriter::fits(width, height, error)) return false;
    const std::pair<const std::string*, MovieKind> movies[] = {{&options.video, MovieKind::Mp4},
                                                               {&options.gif, MovieKind::Gif}};
    for (const auto& [path, kind] : movies) {
        int movieWidth = 0, movieHeight = 0;
        MovieWriter::frameSize(kind, width, height, movieWidth, movieHeight);
        if (!path->empty() && !MovieWriter::fits(kind, movieWidth, movieHeight, error))
            return false;
    }
    return true;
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
    if (isBatch(options)) return runBatch(options);
    // A PNG is no text: on a terminal it would only garble the screen.
    if (options.toStandardOutput() && isatty(STDOUT_FILENO)) {
        reportProblem(
            "option --out: standard output is a terminal; send the picture to a file or a pipe");
        return 2;
    }
    // A render of a batch whose batch has gone away finds its pipes closed:
    // that is an error to report and clean up after, not a reason to die.
    if (options.progressFd >= 0) signal(SIGPIPE, SIG_IGN);
    // The picture goes to standard output; an animation would have no
    // folder to go to.
    if (options.toStandardOutput()) options.animation = false;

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
                      pictures.photograph().width, pictures.photograph().height, width, height,
                      options.common.photoSize);
    if (options.autoPaint) script = autoPaintScript(options, pictures, width, height);

    const int animationWidth = std::max(1, int(std::lround(width * options.scale)));
    const int animationHeight = std::max(1, int(std::lround(height * options.scale)));
    if (!outputsFit(options, animationWidth, animationHeight, error)) {
        reportProblem(error);
        return 1;
    }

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

    AnimationWriter animation;
    if (options.animation &&
        !animation.begin(animationWidth, animationHeight, options.fps, error)) {
        reportProblem(error);
        return 1;
    }

    // From here on a signal stops the run at the next frame, and what the
    // run wrote goes with it.
    watchStopSignals();
    OutputSet outputs;
    if (!options.toStandardOutput() && !outputs.begin(options.out, error)) {
        reportProblem(error);
        return 1;
    }
    // The movies are written while the frames are drawn, each under a
    // temporary name beside where it goes, and named with the rest.
    struct Movie {
        const std::string* path;
        MovieKind kind;
        MovieWriter writer;
        int width = 0, height = 0;
    };
    Movie movies[2] = {{&options.video, MovieKind::Mp4, {}}, {&options.gif, MovieKind::Gif, {}}};
    for (Movie& movie : movies) {
        if (movie.path->empty()) continue;
        MovieWriter::frameSize(movie.kind, animationWidth, animationHeight, movie.width,
                               movie.height);
        std::string staging;
        if (!outputs.stageFileAt(*movie.path, staging, error) ||
            !movie.writer.begin(staging, movie.kind, movie.width, movie.height, options.fps,
                                kAnimationHoldMilliseconds, error, *movie.path)) {
            reportProblem(error);
            return 1;
        }
    }
    std::string framesFolder;
    int framesWritten = 0;
    FrameFiles frameFiles;
    if (options.every > 0 && !outputs.stageFolder("frames", isFrameFileName, framesFolder, error)) {
        reportProblem(error);
        return 1;
    }

    const long lastEvent = script.lastFrame();
    const long limit = options.frames > 0 ? options.frames : options.maxFrames;
    FrameProgress progress(!options.quiet && isatty(STDERR_FILENO), options.progressFd);
    std::vector<double> milliseconds;
    size_t next = 0;
    long frame = 0;
    long restFrame = -1;  // first frame after the last event whose answer was false
    StillScreen stillScreen;
    long stillFrame = -1;  // first frame of a picture that stopped changing
    bool lastAnswer = true;
    Image finalFrame;
    const bool anyMovie = !options.video.empty() || !options.gif.empty();
    // One picture for each output of its size: the video's sides may be a
    // pixel shorter than the others'.
    auto addToAnimations = [&](const Image& picture) {
        Image sized = sizedFor(picture, animationWidth, animationHeight);
        if (options.animation && !animation.add(sized, error)) return false;
        for (Movie& movie : movies) {
            if (movie.path->empty()) continue;
            if (movie.width != sized.width || movie.height != sized.height) {
                if (!movie.writer.add(sizedFor(picture, movie.width, movie.height), error))
                    return false;
            } else if (!movie.writer.add(sized, error)) {
                return false;
            }
        }
        return true;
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
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());

        // A scene that asks for more frames after the gestures may draw
        // the same picture again and again; a run until rest ends once the
        // picture cannot change any more.
        Image picture;
        if (options.frames == 0 && frame > lastEvent && lastAnswer) {
            picture = readFrame(gl.width(), gl.height());
            if (stillScreen.take(frame, picture)) stillFrame = stillScreen.since();
        }
        const bool resting = frame > lastEvent && (!lastAnswer || stillFrame >= 0);
        if (!resting)
            restFrame = -1;
        else if (restFrame < 0 && stillFrame < 0)
            restFrame = frame;

        const bool finishing =
            options.frames > 0 ? frame + 1 == limit : (resting || frame + 1 == limit);
        const bool wantAnimation = (options.animation || anyMovie) &&
                                   (takesAnimationFrame(frame, options.fps) || finishing);
        const bool wantSingle = options.every > 0 && frame % options.every == 0;
        if (wantAnimation || wantSingle || finishing) {
            if (picture.empty()) picture = readFrame(gl.width(), gl.height());
            if (wantSingle) {
                // The folder takes its name only as a whole, so its files
                // need no temporary names of their own.
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
                if (!frameFiles.add(picture, framesFolder + name, outputs.path("frames") + name,
                                    error)) {
                    failed = true;
                    break;
                }
                ++framesWritten;
            }
            if (wantAnimation && !addToAnimations(picture)) {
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
    if (!failed && !frameFiles.finish(error)) failed = true;
    if (failed) {
        reportProblem(error);
        return 1;
    }
    auto stopped = [&]() {
        const int signal = stopSignal();
        if (!signal) return false;
        outputs.abandon();
        reportProblem(std::string("stopped by ") + stopSignalName(signal) + " at frame " +
                      std::to_string(frame) + "; nothing was written");
        return true;
    };
    if (stopped()) return 128 + stopSignal();

    std::vector<uint8_t> pngBytes, webpBytes;
    if (!encodePng(finalFrame, pngBytes, error) ||
        (options.animation && !animation.finish(kAnimationHoldMilliseconds, webpBytes, error))) {
        reportProblem(error);
        return 1;
    }
    for (Movie& movie : movies) {
        if (!movie.path->empty() && !movie.writer.finish(error)) {
            reportProblem(error);
            return 1;
        }
    }
    if (stopped()) return 128 + stopSignal();
    const std::string plan = options.autoPaint ? formatPlan(script, options.style) : std::string();
    if ((options.autoPaint &&
         !outputs.addFile("plan.txt", std::vector<uint8_t>(plan.begin(), plan.end()), error)) ||
        (options.animation && !outputs.addFile("animation.webp", webpBytes, error)) ||
        (!options.toStandardOutput() && !outputs.addFile("final.png", pngBytes, error))) {
        reportProblem(error);
        return 1;
    }
    if (stopped()) return 128 + stopSignal();
    if (!outputs.commit(error)) {
        reportProblem(error);
        return 1;
    }
    // Standard output cannot be taken back, so the picture goes there last,
    // once every file is in place; what follows on standard output would
    // spoil it, so the summary goes to standard error.
    FILE* summary = stdout;
    if (options.toStandardOutput()) {
        summary = stderr;
        // Past the stream's buffer, so that a failure is reported here once,
        // with its own reason, and leaves nothing for a later flush.
        std::string problem;
        if (std::fflush(stdout) != 0 || !writeAll(STDOUT_FILENO, pngBytes, problem)) {
            reportProblem("cannot write the picture to standard output: " +
                          (problem.empty() ? std::string(std::strerror(errno)) : problem));
            return 1;
        }
    }
    const std::string finalPath = outputs.path("final.png");
    const std::string animationPath = outputs.path("animation.webp");

    std::string rest = restFrame >= 0    ? "at rest from frame " + std::to_string(restFrame)
                       : stillFrame >= 0 ? "unchanged from frame " + std::to_string(stillFrame) +
                                               " while the scene asked for more frames"
                                         : "not at rest";
    const size_t unplayed = script.events.size() - next;
    if (unplayed)
        rest += ", " + std::to_string(unplayed) + " events after the last frame not played";
    // The surface may have changed size on the way; the final picture has
    // the size it ended at.
    std::fprintf(summary, "rendered %ld frames at %dx%d, %s, median %.2f ms per frame\n", frame,
                 finalFrame.width, finalFrame.height, rest.c_str(), median(milliseconds));
    std::fprintf(summary, "picture:   %s\n",
                 options.toStandardOutput() ? "standard output" : finalPath.c_str());
    if (options.animation) {
        std::fprintf(summary, "animation: %s (%d frames, %dx%d, %g fps, %.1f s)\n",
                     animationPath.c_str(), animation.storedFrames(), animationWidth,
                     animationHeight, options.fps,
                     animation.durationMilliseconds(kAnimationHoldMilliseconds) / 1000.0);
    }
    for (const Movie& movie : movies) {
        if (movie.path->empty()) continue;
        std::fprintf(
            summary, "%s %s (%d frames, %dx%d, %g fps)\n",
            movie.kind == MovieKind::Mp4 ? "video:    " : "gif:      ", movie.path->c_str(),
            movie.writer.frames(), movie.width, movie.height, options.fps);
    }
    if (options.autoPaint) {
        std::fprintf(summary, "plan:      %s (%zu events, style %s, seed %u)\n",
                     outputs.path("plan.txt").c_str(), script.events.size(),
                     autoStyleName(options.style), options.common.seed);
    }
    if (options.every > 0) {
        std::fprintf(summary, "frames:    %s/ (%d pictures, every %ld-th frame)\n",
                     outputs.path("frames").c_str(), framesWritten, options.every);
    }
    if (summary != stdout) return 0;
    return flushSummary(summary, "the results are in '" + options.out + "'");
}

}  // namespace host
