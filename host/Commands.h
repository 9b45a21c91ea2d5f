#pragma once

#include <string>
#include <vector>

#include "hostkit/Plugin.h"
#include "hostkit/SceneDriver.h"

namespace host {

struct CommonOptions;
class Pictures;

// Each returns the process exit status: 0 done, 1 a problem while running,
// 2 a bad command line. Problems are one line on standard error.
int runRender(const std::vector<std::string>& arguments);
int runPaint(const std::vector<std::string>& arguments);

// The line printed for a problem: "watercolor-host: " and the message.
void reportProblem(const std::string& message);

// Surface size: the option, else the size line of the gestures, else the
// photograph's own size (longer side at most 1280), else 960x640.
// The start that both commands make once their GL context of the surface
// size is current: the plug-in loaded on this thread, as the engine loads
// it, the pictures held against the GL's texture limit, and the scene
// started at width x height. False with one line in error.
bool startScene(const CommonOptions& options, const Pictures& pictures, int width, int height,
                hostkit::Plugin& plugin, hostkit::SceneDriver& driver, std::string& error);

void chooseSurfaceSize(int optionWidth, int optionHeight, int scriptWidth, int scriptHeight,
                       int photoWidth, int photoHeight, int& width, int& height);

}  // namespace host
