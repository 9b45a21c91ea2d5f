#pragma once

#include <string>
#include <vector>

namespace host {

// Each returns the process exit status: 0 done, 1 a problem while running,
// 2 a bad command line. Problems are one line on standard error.
int runRender(const std::vector<std::string>& arguments);
int runPaint(const std::vector<std::string>& arguments);

// The line printed for a problem: "watercolor-host: " and the message.
void reportProblem(const std::string& message);

// Surface size: the option, else the size line of the gestures, else the
// photograph's own size (longer side at most 1280), else 960x640.
void chooseSurfaceSize(int optionWidth, int optionHeight, int scriptWidth, int scriptHeight,
                       int photoWidth, int photoHeight, int& width, int& height);

}  // namespace host
