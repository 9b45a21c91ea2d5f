#pragma once

#include <string>
#include <vector>

#include "host/BrushControls.h"
#include "host/Pictures.h"
#include "hostdriver/SceneEvent.h"

namespace host {

// The events are the kit's: the driver delivers what the files say.
using hostkit::GestureEvent;
using hostkit::GestureKind;

struct GestureScript {
    std::vector<GestureEvent> events;  // frames never decrease
    // The surface size named by a "size" line; 0 when there is none.
    int width = 0;
    int height = 0;
    // What else a recording needs to paint again what the window showed,
    // each from its header line: the seed, the pictures (an empty name
    // when the file names none) and the fit.
    bool hasSeed = false;
    unsigned seed = 0;
    PictureFiles pictures;
    bool hasFit = false;
    bool hasFlow = false;  // a "flow" line: pictures.noiseFromPhoto holds it
    BrushControls brush;

    long lastFrame() const { return events.empty() ? -1 : events.back().frame; }
};

const char* gestureName(GestureKind kind);
bool gestureHasPosition(GestureKind kind);

// Parses the gesture format: "FRAME EVENT [ARGUMENTS]" a line, "#" starts a
// comment, blank lines are skipped, and before the first event optional
// header lines, each at most once: "size WxH", "seed N", "fit MODE",
// "flow noise" or "flow photo", a
// picture file each for "bg", "noise", "tube", "mask1" to "mask3", and a
// value each for the brush controls "fade-delay", "brightness",
// "saturation" and "drop-size". A word
// may be "quoted", with \", \\ and \xNN inside. On the first bad line
// returns false with error "SOURCE:LINE: problem".
bool parseGestures(const std::string& text, const std::string& source, GestureScript& out,
                   std::string& error);
// The file's pictures named by relative paths are found beside the file.
bool loadGestureFile(const std::string& path, GestureScript& out, std::string& error);

// The event as one line of the format, positions exact to the float.
std::string formatGesture(const GestureEvent& event);
// The header lines of script, each ending in a newline.
std::string formatGestureHeader(const GestureScript& script);

// The built-in demonstration: taps, a drag, a hovering pen, a fade-out that
// washes the painting away, then a tap that starts afresh and a second
// painting that stays.
GestureScript demonstrationGestures();

}  // namespace host
