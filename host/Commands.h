#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/Options.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/Plugin.h"

namespace host {

class Pictures;

// The line printed for a problem: "watercolor-host: " and the message.
void reportProblem(const std::string& message);

// What a command printed on stream (its summary) made to reach it once its
// results are in place, done saying what they are: 0, or 1 after one line
// that says what was done and what could not be written. Nothing of the
// summary is left to be written again.
int flushSummary(FILE* stream, const std::string& done);

// Each returns the process exit status: 0 done, 1 a problem while running,
// 2 a bad command line. Problems are one line on standard error.
int runRender(const std::vector<std::string>& arguments);
// render with several photographs or a folder of them: each rendered by a
// child process of its own into its own folder of --out.
bool isBatch(const RenderOptions& options);
int runBatch(const RenderOptions& options);
int runPaint(const std::vector<std::string>& arguments);

// A command's options read from its arguments: -1 to go on, else the exit
// status, 2 after reporting a bad command line, 0 after printing the help
// or the version.
template <typename Options>
int readCommandLine(const std::vector<std::string>& arguments,
                    bool (*parse)(const std::vector<std::string>&, Options&, std::string&),
                    const char* help, Options& options) {
    std::string error;
    if (!parse(arguments, options, error)) {
        reportProblem(error);
        return 2;
    }
    if (options.common.help) {
        std::fputs(help, stdout);
        return 0;
    }
    if (options.common.version) {
        std::fputs(kVersionLine, stdout);
        return 0;
    }
    return -1;
}

// The start that both commands make once their GL context of the surface
// size is current: the plug-in loaded on this thread, as the engine loads
// it, the pictures held against the GL's texture limit, and the scene
// started at width x height with the brush controls kept in force. False
// with one line in error.
bool startScene(const CommonOptions& options, const Pictures& pictures, int width, int height,
                hostkit::Plugin& plugin, hostkit::SceneDriver& driver, std::string& error);

// Surface size: the option, else the size line of the gestures, else the
// photograph's own size (longer side at most 1280), else 960x640. With
// photoSize (--size photo) the photograph's own size comes first, its
// longer side at most the surface limit.
void chooseSurfaceSize(int optionWidth, int optionHeight, int scriptWidth, int scriptHeight,
                       int photoWidth, int photoHeight, int& width, int& height,
                       bool photoSize = false);

}  // namespace host
