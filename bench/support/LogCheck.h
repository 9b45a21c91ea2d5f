#pragma once

#include <string>

#include "platform/LogCapture.h"

namespace bench {

// The first line logged since capture began, "" when none. A healthy scene
// logs nothing while it starts and paints; any line (a shader that did not
// build, a picture not found) would make its timings meaningless.
// Only its first line, so that it fits a table cell.
inline std::string firstLogLine(const platform::LogCapture& capture) {
    if (capture.lines().empty()) return std::string();
    std::string line = capture.lines().front();
    line = line.substr(0, line.find('\n'));
    if (line.size() > 160) line = line.substr(0, 160) + "...";
    for (char& c : line)
        if (c == '|') c = '/';
    return "log: " + line;
}

}  // namespace bench
