/*
 * Holds the steps that commands share around a scene: choosing the surface size, starting the
 * scene, and telling the user about problems and lost output. The size has to be settled first,
 * because startScene takes it as given and asks the current GL context for its texture limit.
 */
#include "host/Commands.h"

#include <stdio_ext.h>
#include <algorithm>
#include <cmath>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <GLES2/gl2.h>

#include "host/Options.h"
#include "host/Pictures.h"
#include "host/SurfaceSize.h"
#include "host/Text.h"

namespace host {

void reportProblem(const std::string& message) {
    // Names and lines from files are shown as text, never as terminal commands.
    std::fprintf(stderr, "watercolor-host: %s\n", printable(message).c_str());
}

int flushSummary(FILE* stream, const std::string& done) {
    // Cleared so that an old errno is not blamed. If the error flag was set by an earlier write,
    // the flush may succeed and leave errno at 0; EIO then stands in.
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream)) return 0;
    // Kept before reportProblem runs, since its own output may change errno.
    const int reason = errno ? errno : EIO;
    reportProblem(
        done + ", but the summary cannot be written to standard output: " + std::strerror(reason));
    // What could not be written goes, so that no later flush reports it
    // a second time.
    __fpurge(stream);
    std::clearerr(stream);
    return 1;
}

bool startScene(const CommonOptions& options, const Pictures& pictures, int width, int height,
                hostkit::Plugin& plugin, hostkit::SceneDriver& driver, std::string& error) {
    const std::string path =
        options.plugin.empty() ? hostkit::Plugin::defaultPath() : options.plugin;
    if (!plugin.load(path, error)) return false;
    GLint maxTexture = 0;
    // Needs a current context; should the query set nothing, the limit stays 0 and a picture with
    // any larger side is refused.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (pictures.largestFixedSide(0, 0) > maxTexture) {
        error = "a picture is larger than this GL's texture limit of " +
                std::to_string(maxTexture) + " pixels a side";
        return false;
    }
    // Gestures of a file or a window may come from the first frame on.
    driver.holdEventsDuringSetUp(true);
    if (!driver.start(plugin, pictures, width, height, options.hasSeed ? &options.seed : nullptr,
                      error)) {
        return false;
    }
    driver.keepComponentParameters(options.brush.parameters());
    return true;
}

void chooseSurfaceSize(int optionWidth, int optionHeight, int scriptWidth, int scriptHeight,
                       int photoWidth, int photoHeight, int& width, int& height, bool photoSize) {
    const bool photo = photoWidth > 0 && photoHeight > 0;
    if (photoSize && photo) {
        // Capping the scale at 1 means that a small photograph is never enlarged.
        const double scale =
            std::min(1.0, double(kMaxSurfaceSide) / std::max(photoWidth, photoHeight));
        width = int(std::lround(photoWidth * scale));
        height = int(std::lround(photoHeight * scale));
    } else if (optionWidth > 0) {
        // The width alone decides whether a size was given; the height is taken along with it
        // unchecked.
        width = optionWidth;
        height = optionHeight;
    } else if (scriptWidth > 0) {
        width = scriptWidth;
        height = scriptHeight;
    } else if (photo) {
        // The photograph's proportions at a size that renders quickly.
        constexpr int kLongestSide = 1280;
        // For example, 4000x3000 gives a scale of 0.32 and so 1280x960, while 800x600 stays as it
        // is.
        const double scale =
            std::min(1.0, double(kLongestSide) / std::max(photoWidth, photoHeight));
        width = int(std::lround(photoWidth * scale));
        height = int(std::lround(photoHeight * scale));
    } else {
        width = 960;
        height = 640;
    }
    // Holds for every branch above. A long, thin photograph may have its short side raised here,
    // which changes its proportions.
    width = std::min(std::max(width, kMinSurfaceSide), kMaxSurfaceSide);
    height = std::min(std::max(height, kMinSurfaceSide), kMaxSurfaceSide);
}

}  // namespace host
