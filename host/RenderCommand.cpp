#include <GLES2/gl2.h>
#include <dirent.h>
#include <sys/stat.h>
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
#include "host/Gestures.h"
#include "host/Options.h"
#include "host/Pictures.h"
#include "host/SurfaceSize.h"
#include "hostkit/HeadlessEGL.h"

namespace host {
namespace {

// The effect counts time in frames and is made for displays of this rate.
constexpr double kEffectFramesPerSecond = 60.0;
constexpr int kAnimationHoldMilliseconds = 1500;

bool makeDirectories(const std::string& path, std::string& error) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        partial = path.substr(0, slash == std::string::npos ? path.size() : slash);
        start = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make folder '" + partial + "': " + std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "'" + path + "' is not a folder";
        return false;
    }
    return true;
}

bool isFrameFileName(const char* name) {
    return std::strncmp(name, "frame-", 6) == 0 && std::strlen(name) > 10 &&
           std::strcmp(name + std::strlen(name) - 4, ".png") == 0;
}

// Frame files of a folder are removed, then the folder if nothing else is
// left in it; files of other kinds are never touched.
void removeFrameFolder(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        if (isFrameFileName(entry->d_name)) std::remove((path + "/" + entry->d_name).c_str());
    }
    closedir(dir);
    rmdir(path.c_str());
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

// Frames go to a hidden folder while the run lasts and take their real
// name only once the run has succeeded.
class FrameFolder {
public:
    ~FrameFolder() {
        if (!mStaging.empty()) removeFrameFolder(mStaging);
    }

    bool begin(const std::string& out, std::string& error) {
        mFinal = out + "/frames";
        mStaging = out + "/.frames-partial-" + std::to_string(getpid());
        if (mkdir(mStaging.c_str(), 0777) != 0) {
            error = "cannot make folder '" + mStaging + "': " + std::strerror(errno);
            mStaging.clear();
            return false;
        }
        return true;
    }

    bool write(long frame, const Image& image, std::string& error) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
        ++mCount;
        return savePng(mStaging + name, image, error);
    }

    bool commit(std::string& error) {
        removeFrameFolder(mFinal);
        if (std::rename(mStaging.c_str(), mFinal.c_str()) != 0) {
            error = "cannot rename '" + mStaging + "' to '" + mFinal + "': " + std::strerror(errno) +
                    " (does it hold other files?)";
            return false;
        }
        mStaging.clear();
        return true;
    }

    const std::string& path() const { return mFinal; }
    int count() const { return mCount; }

private:
    std::string mStaging;
    std::string mFinal;
    int mCount = 0;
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

    if (!makeDirectories(options.out, error)) {
        reportProblem(error);
        return 1;
    }
    FrameFolder frameFolder;
    if (options.every > 0 && !frameFolder.begin(options.out, error)) {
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
    for (; frame < limit; ++frame) {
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
            if (wantSingle && !frameFolder.write(frame, picture, error)) {
                failed = true;
                break;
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

    const std::string finalPath = options.out + "/final.png";
    const std::string animationPath = options.out + "/animation.webp";
    std::vector<uint8_t> pngBytes, webpBytes;
    if (!encodePng(finalFrame, pngBytes, error) ||
        (options.animation && !animation.finish(kAnimationHoldMilliseconds, webpBytes, error)) ||
        (options.every > 0 && !frameFolder.commit(error)) ||
        (options.animation && !writeFileAtomically(animationPath, webpBytes, error)) ||
        !writeFileAtomically(finalPath, pngBytes, error)) {
        reportProblem(error);
        return 1;
    }

    std::string rest = restFrame >= 0 ? "at rest from frame " + std::to_string(restFrame) : "not at rest";
    const size_t unplayed = script.events.size() - next;
    if (unplayed) rest += ", " + std::to_string(unplayed) + " events after the last frame not played";
    std::printf("rendered %ld frames at %dx%d, %s, median %.2f ms per frame\n", frame, width, height,
                rest.c_str(), median(milliseconds));
    std::printf("picture:   %s\n", finalPath.c_str());
    if (options.animation) {
        std::printf("animation: %s (%d frames, %dx%d, %g fps)\n", animationPath.c_str(), animation.frames(),
                    animationWidth, animationHeight, options.fps);
    }
    if (options.every > 0) {
        std::printf("frames:    %s/ (%d pictures, every %ld-th frame)\n", frameFolder.path().c_str(),
                    frameFolder.count(), options.every);
    }
    return 0;
}

}  // namespace host
