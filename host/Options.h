#pragma once

#include <string>
#include <vector>

#include "host/AutoPainter.h"
#include "host/BrushControls.h"
#include "host/Gestures.h"
#include "host/Pictures.h"

namespace host {

// What both subcommands take.
struct CommonOptions {
    std::string plugin;  // empty: where the build put it
    int width = 0;       // 0: not given
    int height = 0;
    bool photoSize = false;  // --size photo: the photograph's own size
    PictureFiles pictures;
    // Every --bg given; pictures.background is the first.
    std::vector<std::string> backgrounds;
    bool hasFit = false;
    bool hasFlow = false;
    bool hasSeed = false;
    unsigned seed = 0;
    BrushControls brush;
    bool help = false;
    bool version = false;
};

struct RenderOptions {
    CommonOptions common;
    std::string gestures;  // empty: the built-in demonstration
    // Paint the photograph by a plan made from it, instead of gestures.
    bool autoPaint = false;
    AutoStyle style = AutoStyle::Loose;
    long frames = 0;  // 0: until the scene rests
    long maxFrames = 5000;
    std::string out = "watercolor-out";
    double fps = 30.0;
    double scale = 0.5;
    long every = 0;  // 0: no single frames
    bool animation = true;
    bool quiet = false;
    std::string video;  // empty: none
    std::string gif;    // empty: none
    long jobs = 0;      // 0: one per CPU this process may run on
    int progressFd = -1;
    // The options that each render of a batch is given again.
    std::vector<std::string> passOn;

    // final.png goes to standard output.
    bool toStandardOutput() const { return out == "-"; }
};

struct PaintOptions {
    CommonOptions common;
    std::string record;  // empty: no recording
    std::string saveDir = ".";
};

// On failure error holds one line; arguments exclude the program and the
// subcommand.
bool parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& out,
                        std::string& error);
bool parsePaintOptions(const std::vector<std::string>& arguments, PaintOptions& out,
                       std::string& error);

// What a gesture file's header names and the command line does not.
void applyGestureHeader(const GestureScript& script, CommonOptions& options);

// "watercolor-host VERSION" and a newline.
extern const char* const kVersionLine;
extern const char* const kRenderHelp;
extern const char* const kPaintHelp;
extern const char* const kMainHelp;

}  // namespace host
