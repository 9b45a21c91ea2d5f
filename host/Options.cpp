/*
 * Turns the arguments of the render and paint commands into checked option structures and holds
 * the help and version texts. Each command builds a table of options whose handlers write straight
 * into a local structure, and one shared loop walks the arguments through that table. Rules that
 * involve several options are tested after the loop, so the order of arguments does not matter to
 * them. The caller's structure is assigned only when everything passed; on failure it keeps its
 * old contents and error holds one line. A gesture file's header is merged in separately and gives
 * way to what the command line set.
 */
#include "host/Options.h"

#include <functional>

#include "host/SurfaceSize.h"

namespace host {

// WATERCOLOR_VERSION has to be a macro that expands to a string literal, since the three pieces
// are joined at compile time. The extern declarations in the header give these constants external
// linkage; a const pointer at namespace scope is otherwise local to its file.
const char* const kVersionLine = "watercolor-host " WATERCOLOR_VERSION "\n";

const char* const kMainHelp =
    "usage: watercolor-host render [options]   paint the effect headless into pictures\n"
    "       watercolor-host paint [options]    paint with the mouse in a window\n"
    "       watercolor-host COMMAND --help     the options of a command\n"
    "       watercolor-host --version          the version of this program\n";

// A macro and not a constant, because only adjacent literals can be joined into the two help texts
// that use it. It must end in a newline, so that the command's own options start on a fresh line.
// The ranges and defaults are written by hand here and in kRenderHelp, so a changed limit, default
// or brush control needs its text changed as well.
#define WATERCOLOR_PICTURE_HELP                                                             \
    "  --plugin PATH        the plug-in to load (default: beside the engine library)\n"     \
    "  --size WxH           surface size in pixels, 64 to 8192 a side (default 960x640,\n"  \
    "                       or the photograph's size, longer side at most 1280)\n"          \
    "  --size photo         the photograph's own size, longer side at most 8192\n"          \
    "  --bg FILE            background photograph, PNG, JPEG or WebP (default: built-in)\n" \
    "  --fit MODE           how the photograph meets the surface: cover (fill, cut the\n"   \
    "                       overflow; default), stretch, or keep (its own size)\n"          \
    "  --noise FILE         noise picture whose contours the paint flows along\n"           \
    "  --flow SOURCE        what the paint flows along: noise (the noise picture;\n"        \
    "                       default) or photo (the photograph's shapes, smoothed)\n"        \
    "  --tube FILE          drop profile, centre on the left, rim on the right\n"           \
    "  --mask1 FILE, --mask2 FILE, --mask3 FILE\n"                                          \
    "                       blot masks, white where paint goes\n"                           \
    "  --seed N             seed the random generator after the scene is made, so that\n"   \
    "                       the same gestures give the same picture\n"                      \
    "  --fade-delay S       how long a fade-out keeps touches away, 0 to 60 (the scene's\n" \
    "                       own: 1.5): S x 20 frames, then 17 while its level falls.\n"     \
    "                       The wash runs at its own pace whatever S; paint left when\n"    \
    "                       the level has fallen goes at once\n"                            \
    "  --brightness B       brightness of the paint, 0.5 to 2 (the scene's own: 1.35)\n"    \
    "  --saturation S       saturation of the paint, 0 to 3 (the scene's own: 1.2)\n"       \
    "  --drop-size F        drops start F x 0.175 x the surface width across, 0.05 to 4\n"  \
    "                       (the scene's own: 2 x 0.8 x 0.175 x the shorter side)\n"

const char* const kRenderHelp =
    "usage: watercolor-host render [options]\n"
    "Plays gestures on the scene in a headless GL context and writes the pictures.\n" WATERCOLOR_PICTURE_HELP
    "  --gestures FILE      gesture file to play (default: the built-in demonstration)\n"
    "  --auto               paint the whole photograph by a plan made from its edges and\n"
    "                       regions, and write the plan as plan.txt beside the pictures\n"
    "  --style NAME         the plan of --auto: loose (large washes, long strokes;\n"
    "                       default) or detailed (half-size drops, more strokes, dabs)\n"
    "  --frames N           draw exactly N frames (default: until the scene rests, or\n"
    "                       its picture has not changed for 31 frames after the gestures)\n"
    "  --max-frames N       stop there if the scene has not come to rest (default 5000)\n"
    "  --out DIR            output folder (default watercolor-out): final.png,\n"
    "                       animation.webp, and frames/ with --every\n"
    "  --fps F              animation frame rate, 1 to 60 (default 30); the effect runs\n"
    "                       at 60 frames a second, so the animation plays in real time\n"
    "  --scale S            animation size as a factor of the surface, 0.05 to 2 (default 0.5)\n"
    "  --every N            also write every N-th frame as frames/frame-NNNNN.png\n"
    "  --no-animation       write no animation\n"
    "  --video FILE.mp4     also write the animation as H.264 video (MP4), at --fps and\n"
    "                       --scale, sides rounded down to even\n"
    "  --gif FILE.gif       also write the animation as a GIF, each frame with its own\n"
    "                       palette\n"
    "  --out -              write final.png to standard output, and nothing else there\n"
    "  --bg FILE... | DIR   several photographs, or a folder of them: each is rendered\n"
    "                       into its own folder of --out with the same gestures and\n"
    "                       seed; --video and --gif then name a file in each folder\n"
    "  --jobs N             renders of a batch at once (default: the CPUs this process may\n"
    "                       run on); each render gets an equal share of them as\n"
    "                       rasterizer threads, unless LP_NUM_THREADS is set\n"
    "  --quiet              no progress bar\n";

const char* const kPaintHelp =
    "usage: watercolor-host paint [options]\n"
    "Opens a window: the left button is a finger, the pointer without a button a\n"
    "hovering pen. Keys: F fade-out, R reset, B refresh background, S save a PNG,\n"
    "Q or Escape quit; Z or Ctrl+Z undo a stroke, a hover, a fade-out or a reset,\n"
    "Shift+Z, Ctrl+Shift+Z, Y or Ctrl+Y redo; 1/2 smaller/larger drops, 3/4 darker/\n"
    "brighter, 5/6 less/more saturated, 7/8 shorter/longer fade delay (recorded).\n"
    "Resizing the window re-initialises the scene at the new size.\n" WATERCOLOR_PICTURE_HELP
    "  --record FILE        write the session as a gesture file that render replays\n"
    "  --save-dir DIR       where S saves watercolor-paint-NNN.png (default: .)\n";

namespace {

using Handler = std::function<bool(const std::string& value, std::string& problem)>;

// One row of a command's table, filled by position in the tables below: name, takesValue, handle.
// The last two fields keep their defaults there and are changed afterwards, by name, in
// parseRenderOptions.
struct Option {
    // Compared with the whole argument, or with the part before "=", dashes included. The row does
    // not own the characters, so they must outlive the table.
    const char* name;
    bool takesValue;
    // Stores one value and returns true, or returns false with the reason in problem, which
    // parseWith prefixes with the option's name. Handlers hold references to the structure they
    // fill, so that structure must stay in place while the table is in use.
    Handler handle;
    // Takes the arguments that follow as further values, up to the next
    // one that begins with "-" (so that a shell's *.jpg fits).
    bool many = false;
    // Given again, as it was, to each render of a batch.
    bool passOn = true;
};

// Walks the arguments once, from left to right, and stops at the first one that fails. Values
// already stored by then stay in the target structure, which is why callers parse into a local
// one. command appears only in the hint about --help. passOn, when given, collects the accepted
// options that a batch hands to each of its renders.
bool parseWith(const std::vector<std::string>& arguments, const std::vector<Option>& options,
               const char* command, std::string& error,
               std::vector<std::string>* passOn = nullptr) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string name = argument, value;
        bool inlineValue = false;
        const size_t equals = argument.find('=');
        // Only arguments with two dashes are split, and at the first "=": "--out=a=b" gives the
        // name "--out" and the value "a=b". A short form such as "-h=1" stays whole and matches no
        // option.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            inlineValue = true;
        }
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (name == o.name) option = &o;
        }
        // A leading dash decides the wording alone: "--foo" is reported as an unknown option,
        // "foo" as an unexpected argument. The whole argument is quoted, with any "=value" part.
        if (!option) {
            error = (argument.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") +
                    argument + "' (see 'watercolor-host " + command + " --help')";
            return false;
        }
        // inlineValue, not an empty value, tells whether "=" was there, so "--out=" reaches the
        // handler with an empty value and does not swallow the next argument.
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = std::string("option ") + option->name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it begins with, which is what lets "--out -"
            // name standard output. Advancing i keeps the value from being read as an option.
            value = arguments[++i];
        } else if (!option->takesValue && inlineValue) {
            error = std::string("option ") + option->name + " takes no value";
            return false;
        }
        std::string problem;
        if (!option->handle(value, problem)) {
            error = std::string("option ") + option->name + ": " + problem;
            return false;
        }
        // For "--bg a.jpg b.jpg --fps 24" the first value was handled above, this loop takes b.jpg
        // and stops at --fps. It runs after "--bg=a.jpg" too. A lone "-" also ends the list.
        while (option->many && i + 1 < arguments.size() && arguments[i + 1].rfind("-", 0) != 0) {
            if (!option->handle(arguments[++i], problem)) {
                error = std::string("option ") + option->name + ": " + problem;
                return false;
            }
        }
        // Recorded only after the handler accepted the value, and always as separate arguments:
        // "--seed=7" becomes "--seed" and "7". The extra values of an option with many are not
        // recorded, so such an option must have passOn false, as --bg has.
        if (passOn && option->passOn) {
            passOn->push_back(option->name);
            if (option->takesValue) passOn->push_back(value);
        }
    }
    return true;
}

// Refuses an empty value because the option structures use an empty string for "not given";
// accepting one would make the option silently vanish. Given twice, the later value replaces the
// earlier.
Handler text(std::string& target) {
    return [&target](const std::string& value, std::string& problem) {
        if (value.empty()) {
            problem = "needs a non-empty value";
            return false;
        }
        target = value;
        return true;
    };
}

// minimum must not be negative, since it is compared as an unsigned number. The callers pass 1, so
// 0 cannot be typed and stays free to mean "not given" in frames, every and jobs: "--jobs 0" fails
// with "'0' is not a whole number from 1 to 256".
Handler whole(long& target, long minimum, long maximum) {
    return [&target, minimum, maximum](const std::string& value, std::string& problem) {
        uint64_t parsed = 0;
        if (!parseWholeNumber(value, static_cast<uint64_t>(maximum), parsed) ||
            parsed < static_cast<uint64_t>(minimum)) {
            problem = "'" + value + "' is not a whole number from " + std::to_string(minimum) +
                      " to " + std::to_string(maximum);
            return false;
        }
        target = static_cast<long>(parsed);
        return true;
    };
}

// Both limits are allowed values. what completes the message "'70' is not a frame rate from 1 to
// 60", so it has to state the same limits as minimum and maximum.
Handler decimal(double& target, double minimum, double maximum, const char* what) {
    return [&target, minimum, maximum, what](const std::string& value, std::string& problem) {
        double parsed = 0.0;
        if (!parseDecimal(value, parsed) || parsed < minimum || parsed > maximum) {
            problem = "'" + value + "' is not " + what;
            return false;
        }
        target = parsed;
        return true;
    };
}

// Ignores its arguments: parseWith has already refused a value such as "--quiet=1". The value to
// store is fixed in the table, so --no-animation can store false where the other flags store true.
Handler flag(bool& target, bool value) {
    return [&target, value](const std::string&, std::string&) {
        target = value;
        return true;
    };
}

// Builds the rows that both commands share. The handlers write into o by reference, and copying
// the rows into a larger table keeps those references, so o must be neither moved nor destroyed
// before parsing ends.
std::vector<Option> commonOptions(CommonOptions& o) {
    return {
        {"--help", false, flag(o.help, true)},
        {"-h", false, flag(o.help, true)},
        {"--version", false, flag(o.version, true)},
        {"--plugin", true, text(o.plugin)},
        {"--size", true,
         [&o](const std::string& value, std::string& problem) {
             // Assigned on every --size, not just set, so the last one wins: "--size photo --size
             // 640x480" ends with photoSize false.
             o.photoSize = value == "photo";
             if (o.photoSize) {
                 // Drops a size from an earlier --size; 0 means that none was given.
                 o.width = o.height = 0;
                 return true;
             }
             return parseSurfaceSize(value, o.width, o.height, problem);
         }},
        {"--bg", true,
         [&o](const std::string& value, std::string& problem) {
             if (value.empty()) {
                 problem = "needs a non-empty value";
                 return false;
             }
             // Each call adds one photograph, so repeated --bg options and several values after
             // one --bg build the same list. pictures.background stays the first of them however
             // many follow.
             o.backgrounds.push_back(value);
             o.pictures.background = o.backgrounds.front();
             return true;
         }},
        {"--fit", true,
         [&o](const std::string& value, std::string& problem) {
             if (!parseBackgroundFit(value, o.pictures.fit)) {
                 problem = "'" + value + "' is not cover, stretch or keep";
                 return false;
             }
             // Set only once the value was understood. It separates a fit that was asked for from
             // the default, which is what applyGestureHeader needs to decide whether the gesture
             // file may choose.
             o.hasFit = true;
             return true;
         }},
        {"--noise", true, text(o.pictures.noise)},
        {"--flow", true,
         [&o](const std::string& value, std::string& problem) {
             if (!parseFlowSource(value, o.pictures.noiseFromPhoto)) {
                 problem = "'" + value + "' is not noise or photo";
                 return false;
             }
             o.hasFlow = true;
             return true;
         }},
        {"--tube", true, text(o.pictures.tube)},
        {"--mask1", true, text(o.pictures.masks[0])},
        {"--mask2", true, text(o.pictures.masks[1])},
        {"--mask3", true, text(o.pictures.masks[2])},
        {"--seed", true,
         [&o](const std::string& value, std::string& problem) {
             uint64_t parsed = 0;
             if (!parseWholeNumber(value, UINT32_MAX, parsed)) {
                 problem = "'" + value + "' is not a whole number from 0 to 4294967295";
                 return false;
             }
             // Kept apart from the number because 0 is a valid seed. The limit UINT32_MAX makes
             // the cast below lossless where unsigned has 32 bits.
             o.hasSeed = true;
             o.seed = static_cast<unsigned>(parsed);
             return true;
         }},
    };
}

// What the options of both commands refuse together.
bool checkCommonOptions(const CommonOptions& o, std::string& error) {
    if (o.pictures.noiseFromPhoto && !o.pictures.noise.empty()) {
        error = "option --flow: photo makes the noise picture that --noise names";
        return false;
    }
    return true;
}

// Adds one row for each brush control, with the name taken from brushControlInfo, so a new control
// becomes an option of both commands without a change here. The handler copies c, which changes
// with the loop, and refers to o, which must outlive the table.
void addBrushOptions(std::vector<Option>& options, CommonOptions& o) {
    // Option names live as long as the program.
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        for (int c = 0; c < kBrushControlCount; ++c)
            names.push_back(std::string("--") + brushControlInfo(BrushControl(c)).name);
        return names;
    }();
    for (int c = 0; c < kBrushControlCount; ++c) {
        options.push_back(
            {kNames[c].c_str(), true, [&o, c](const std::string& value, std::string& problem) {
                 return parseBrushControl(BrushControl(c), value, o.brush, problem);
             }});
    }
}

}  // namespace

// Fills gaps only: whatever the command line set stays. The has... flags are raised as well, so a
// choice taken from the header counts as made from then on. With "--flow noise" on the command
// line, a header that asks for photo is ignored, although noise is also the default.
void applyGestureHeader(const GestureScript& script, CommonOptions& options) {
    if (!options.hasSeed && script.hasSeed) {
        options.hasSeed = true;
        options.seed = script.seed;
    }
    if (!options.hasFit && script.hasFit) {
        options.hasFit = true;
        options.pictures.fit = script.pictures.fit;
    }
    // A script that has noiseFromPhoto set counts as naming a flow even when its hasFlow is false.
    if (!options.hasFlow && (script.hasFlow || script.pictures.noiseFromPhoto)) {
        options.hasFlow = true;
        options.pictures.noiseFromPhoto = script.pictures.noiseFromPhoto;
    }
    options.brush.fillFrom(script.brush);
    const auto chosen = options.pictures.all();
    const auto named = script.pictures.all();
    // Goes through both sets of file names in step, so all() must give the same picture at the
    // same index for each. A name missing on both sides just stays empty.
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]->empty()) *chosen[i] = *named[i];
    }
}

// Merges the shared, brush and render rows into one table, parses into a local structure, then
// refuses combinations that make no sense together. Only a complete success reaches the assignment
// to out.
bool parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& out,
                        std::string& error) {
    RenderOptions o;
    // o.style starts as Loose, so its value cannot show whether --style was typed; this flag can,
    // and the check below needs it.
    bool styleGiven = false;
    std::vector<Option> options = commonOptions(o.common);
    addBrushOptions(options, o.common);
    const std::vector<Option> own = {
        {"--gestures", true, text(o.gestures)},
        {"--auto", false, flag(o.autoPaint, true)},
        {"--style", true,
         [&o, &styleGiven](const std::string& value, std::string& problem) {
             if (!parseAutoStyle(value, o.style)) {
                 problem = "'" + value + "' is not loose or detailed";
                 return false;
             }
             styleGiven = true;
             return true;
         }},
        {"--frames", true, whole(o.frames, 1, 1000000)},
        {"--max-frames", true, whole(o.maxFrames, 1, 1000000)},
        {"--out", true, text(o.out)},
        {"--fps", true, decimal(o.fps, 1.0, 60.0, "a frame rate from 1 to 60")},
        {"--scale", true, decimal(o.scale, 0.05, 2.0, "a factor from 0.05 to 2")},
        {"--every", true, whole(o.every, 1, 1000000)},
        {"--no-animation", false, flag(o.animation, false)},
        {"--quiet", false, flag(o.quiet, true)},
        {"--video", true, text(o.video)},
        {"--gif", true, text(o.gif)},
        {"--jobs", true, whole(o.jobs, 1, 256)},
        // The channel through which a render of a batch tells the batch how
        // far it is; not for users.
        {"--progress-fd", true,
         [&o](const std::string& value, std::string& problem) {
             uint64_t fd = 0;
             // Descriptors 0, 1 and 2 are the standard streams and are refused. The upper limit, 1
             // << 20 or 1048576, keeps the number well inside int.
             if (!parseWholeNumber(value, 1 << 20, fd) || fd < 3) {
                 problem = "'" + value + "' is not an open file descriptor";
                 return false;
             }
             o.progressFd = int(fd);
             return true;
         }},
    };
    options.insert(options.end(), own.begin(), own.end());
    for (Option& option : options) {
        // Copied into a std::string so that the comparisons below compare text; two const char
        // pointers would compare addresses.
        const std::string name = option.name;
        if (name == "--bg") option.many = true;
        // Each render of a batch gets its own photograph and folder, and
        // its movies in that folder; the batch shows the progress.
        if (name == "--bg" || name == "--out" || name == "--video" || name == "--gif" ||
            name == "--jobs" || name == "--quiet" || name == "--progress-fd") {
            option.passOn = false;
        }
    }
    // The shared check runs only after a successful parse, so it cannot overwrite the message of
    // the argument that failed.
    if (!parseWith(arguments, options, "render", error, &o.passOn) ||
        !checkCommonOptions(o.common, error))
        return false;
    // every is 0 unless --every was given, because whole accepts nothing below 1 for it.
    if (o.out == "-" && o.every > 0) {
        error = "option --every: frames need an output folder, not standard output";
        return false;
    }
    if (o.autoPaint && o.out == "-") {
        error = "option --auto: the plan it writes needs an output folder, not standard output";
        return false;
    }
    if (o.autoPaint && !o.gestures.empty()) {
        error = "option --auto: paints by its own plan, not by --gestures";
        return false;
    }
    if (styleGiven && !o.autoPaint) {
        error = "option --style: chooses the plan of --auto, which is not given";
        return false;
    }
    out = o;
    return true;
}

// Same steps as parseRenderOptions, but without a passOn list, since a window has no batch.
bool parsePaintOptions(const std::vector<std::string>& arguments, PaintOptions& out,
                       std::string& error) {
    PaintOptions o;
    std::vector<Option> options = commonOptions(o.common);
    addBrushOptions(options, o.common);
    const std::vector<Option> own = {
        {"--record", true, text(o.record)},
        {"--save-dir", true, text(o.saveDir)},
    };
    options.insert(options.end(), own.begin(), own.end());
    if (!parseWith(arguments, options, "paint", error) || !checkCommonOptions(o.common, error))
        return false;
    // In this table --bg does not have many set, so "--bg a.jpg b.jpg" already fails in parseWith
    // with b.jpg as an unexpected argument. This check catches the repeated form, "--bg a.jpg --bg
    // b.jpg".
    if (o.common.backgrounds.size() > 1) {
        error = "option --bg: paint takes one photograph";
        return false;
    }
    // The shared table accepts "--size photo" for both commands, so paint has to turn it down
    // here.
    if (o.common.photoSize) {
        error = "option --size: photo is for render; a window takes WxH";
        return false;
    }
    out = o;
    return true;
}

}  // namespace host
