/*
 * Reads gesture scripts from text, writes events and headers back in the same syntax, and builds a
 * demonstration script in code. Each line is split into words; the first word makes it a header
 * line or the frame number of an event, and the checked result goes into a GestureScript. Header
 * lines come before the first event and frame numbers never go back, which the later checks rely
 * on. Reading and writing mirror each other, so a change to the syntax on one side needs its match
 * on the other.
 */
#include "host/Gestures.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <sstream>

#include "host/Files.h"
#include "host/SurfaceSize.h"
#include "host/Text.h"

namespace host {
namespace {

struct KindName {
    GestureKind kind;
    const char* name;
};

// Used both to read and to print event names. GestureKind::Parameter has no row: its name in a
// file is that of the brush control it changes.
const KindName kKindNames[] = {
    {GestureKind::Down, "down"},
    {GestureKind::Move, "move"},
    {GestureKind::Up, "up"},
    {GestureKind::AltDown, "alt-down"},
    {GestureKind::AltMove, "alt-move"},
    {GestureKind::AltUp, "alt-up"},
    {GestureKind::HoverEnter, "hover-enter"},
    {GestureKind::HoverMove, "hover-move"},
    {GestureKind::HoverExit, "hover-exit"},
    {GestureKind::FadeOut, "fade-out"},
    {GestureKind::Reset, "reset"},
    {GestureKind::RefreshBackground, "refresh-background"},
    {GestureKind::Reinit, "reinit"},
    {GestureKind::ContextLost, "context-lost"},
};

// The header lines that name pictures, in the order of PictureFiles::all().
const char* const kPictureKeywords[6] = {"bg", "noise", "tube", "mask1", "mask2", "mask3"};

// At 60 frames a second this is about 46 hours, and it fits a 32-bit long.
constexpr long kMaxFrame = 10000000;
// A header line names a file of at most PATH_MAX bytes, each \xNN at
// worst; an event line is a few dozen bytes.
constexpr size_t kMaxLineBytes = 20000;
// Far more than a hand, a pen and a stalled frame's worth of mouse moves;
// each event costs the effect some microseconds within its frame.
constexpr long kMaxEventsPerFrame = 4096;
// Fractions well outside the surface are almost always pixels typed by
// mistake.
constexpr double kMinFraction = -1.0;
constexpr double kMaxFraction = 2.0;

// Gives -1 for a character that is no hex digit, which splitWords uses to refuse a bad escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of a line: runs of non-blank characters, or "quoted" words
// (for file names with blanks, '#' or odd bytes); '#' outside quotes
// starts a comment.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& problem) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            // Starts behind the opening quote. Only the closing quote leaves the loop normally;
            // running off the end of the line is an error.
            for (++i;; ++i) {
                if (i >= line.size()) {
                    problem = "a quoted word has no closing '\"'";
                    return false;
                }
                if (line[i] == '"') break;
                if (line[i] != '\\') {
                    word += line[i];
                    continue;
                }
                // The ++i steps onto the escaped character, so an escaped quote does not end the
                // word.
                if (i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[++i];
                } else if (i + 3 < line.size() && line[i + 1] == 'x' &&
                           hexDigit(line[i + 2]) >= 0 && hexDigit(line[i + 3]) >= 0) {
                    // \x41 gives 4 * 16 + 1 = 65, the letter A. Adding 3 to i, with the loop's own
                    // step, passes all four characters.
                    word += char(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
                    i += 3;
                } else {
                    problem = "a quoted word holds '\\' not followed by '\"', '\\' or xNN";
                    return false;
                }
            }
            ++i;
            // Pushed even when empty, so "" counts as a word and the parser can refuse it by name.
            // No blank is needed after the closing quote: "a"b is two words.
            words.push_back(word);
        } else {
            // A quote or '#' ends a bare word as a blank does: sky#1 is the word sky and a
            // comment.
            const size_t end = line.find_first_of(" \t\r#\"", i);
            words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return true;
}

// A word as the parser reads it back: bare when it can be, else quoted.
std::string quoteWord(const std::string& word) {
    // An empty word has to be quoted, or it would vanish from the line when read again.
    bool bare = !word.empty();
    for (char c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up force quotes but are then copied as they are; only control
        // characters, quotes and backslashes are escaped.
        if (u <= 0x20 || u >= 0x7f || c == '#' || c == '"' || c == '\\') bare = false;
    }
    if (bare) return word;
    std::string quoted = "\"";
    for (char c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20 || u == 0x7f) {
            // Room for the backslash, the x, two digits and the closing zero. A newline in a file
            // name becomes \x0a, which keeps the header on one line.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Lists the brush controls after the kinds, because parseGestures accepts both as the second word
// of an event line.
std::string allEventNames() {
    std::string names;
    for (const KindName& k : kKindNames) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    for (int c = 0; c < kBrushControlCount; ++c)
        names += std::string(", ") + brushControlInfo(BrushControl(c)).name;
    return names;
}

bool parsePosition(const std::string& word, float& value, std::string& problem) {
    double parsed = 0.0;
    if (!parseDecimal(word, parsed)) {
        problem = quoted(word) + " is not a number";
        return false;
    }
    // Both ends are allowed. A pixel position such as 640 is refused, while 1.5, off the edge,
    // passes.
    if (parsed < kMinFraction || parsed > kMaxFraction) {
        problem = "position " + shortened(word) +
                  " is outside -1 to 2 (0 to 1 is across the surface, beyond that off its edges)";
        return false;
    }
    value = static_cast<float>(parsed);
    return true;
}

}  // namespace

const char* gestureName(GestureKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

// Decides both how many arguments the parser asks for and what formatGesture prints. A new kind
// counts as having a position unless it is listed here.
bool gestureHasPosition(GestureKind kind) {
    switch (kind) {
        case GestureKind::FadeOut:
        case GestureKind::Reset:
        case GestureKind::RefreshBackground:
        case GestureKind::Reinit:
        case GestureKind::ContextLost:
        case GestureKind::Parameter:
            return false;
        default:
            return true;
    }
}

bool parseGestures(const std::string& text, const std::string& source, GestureScript& out,
                   std::string& error) {
    // Filled on the side and moved to out at the very end, so a failure on any line leaves out as
    // it was.
    GestureScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Returns false so that a caller can report and leave in one statement. number is captured by
    // reference, so the message names the line being read.
    auto fail = [&](const std::string& problem) {
        error = source + ":" + std::to_string(number) + ": " + problem;
        return false;
    };
    std::vector<std::string> headers;  // the header keywords seen
    std::vector<std::string> words;
    long eventsInFrame = 0;
    // Every event of a frame counts against the frame's bound.
    auto addEvent = [&](const GestureEvent& event) {
        // Looking at the last event is enough because frames never go back, which puts all events
        // of a frame side by side. Frames 5, 5, 6 give counts of 1, 2, 1. The check comes before
        // the push, so the 4097th event of a frame is refused.
        eventsInFrame = !script.events.empty() && script.events.back().frame == event.frame
                            ? eventsInFrame + 1
                            : 1;
        if (eventsInFrame > kMaxEventsPerFrame) {
            return fail("more than " + std::to_string(kMaxEventsPerFrame) + " events in frame " +
                        std::to_string(event.frame));
        }
        script.events.push_back(event);
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (line.size() > kMaxLineBytes) {
            return fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        std::string problem;
        if (!splitWords(line, words, problem)) return fail(problem);
        // Blank lines and lines with only a comment are skipped but still counted, so reported
        // numbers match the file.
        if (words.empty()) continue;

        std::string* picture = nullptr;
        for (size_t i = 0; i < std::size(kPictureKeywords); ++i) {
            // Points into script.pictures, so the assignment at the end of the header branch sets
            // the right field.
            if (words[0] == kPictureKeywords[i]) picture = script.pictures.all()[i];
        }
        int brush = -1;
        for (int c = 0; c < kBrushControlCount; ++c) {
            if (words[0] == brushControlInfo(BrushControl(c)).name) brush = c;
        }
        const bool header = picture || brush >= 0 || words[0] == "size" || words[0] == "seed" ||
                            words[0] == "fit" || words[0] == "flow";
        if (header) {
            const std::string& keyword = words[0];
            for (const std::string& seen : headers) {
                if (seen == keyword) return fail("a second '" + keyword + "' line");
            }
            // The header values describe the start of the run. Once painting has begun, a brush
            // control is changed by an event line with a frame number in front.
            if (!script.events.empty())
                return fail("'" + keyword + "' must come before the first event");
            headers.push_back(keyword);
            if (keyword == "size") {
                if (words.size() != 2) return fail("'size' takes one argument, WIDTHxHEIGHT");
                if (!parseSurfaceSize(words[1], script.width, script.height, problem))
                    return fail(problem);
            } else if (keyword == "seed") {
                uint64_t seed = 0;
                // The bound makes the cast below lossless where unsigned has 32 bits.
                if (words.size() != 2 || !parseWholeNumber(words[1], UINT32_MAX, seed)) {
                    return fail("'seed' takes one whole number from 0 to 4294967295");
                }
                script.hasSeed = true;
                script.seed = static_cast<unsigned>(seed);
            } else if (keyword == "fit") {
                if (words.size() != 2 || !parseBackgroundFit(words[1], script.pictures.fit)) {
                    return fail("'fit' takes one of cover, stretch or keep");
                }
                // pictures.fit holds a value whether or not a line set it; this flag records that
                // one did, and formatGestureHeader prints the fit only then.
                script.hasFit = true;
            } else if (keyword == "flow") {
                if (words.size() != 2 ||
                    !parseFlowSource(words[1], script.pictures.noiseFromPhoto)) {
                    return fail("'flow' takes noise or photo");
                }
                script.hasFlow = true;
            } else if (brush >= 0) {
                if (words.size() != 2) return fail("'" + keyword + "' takes one number");
                if (!parseBrushControl(BrushControl(brush), words[1], script.brush, problem)) {
                    return fail("'" + keyword + "': " + problem);
                }
            } else {
                // An empty name is refused because an empty string in pictures means that no file
                // was named.
                if (words.size() != 2 || words[1].empty()) {
                    return fail("'" + keyword +
                                "' takes one file name (in \"quotes\" if it has blanks)");
                }
                *picture = words[1];
            }
            continue;
        }

        GestureEvent event;
        uint64_t frame = 0;
        if (!parseWholeNumber(words[0], kMaxFrame, frame)) {
            return fail(quoted(words[0]) + " is not a frame number (a whole number from 0 to " +
                        std::to_string(kMaxFrame) + ")");
        }
        event.frame = static_cast<long>(frame);
        // Equal frames are allowed: events of one frame keep the order of their lines. Both
        // addEvent's count and the order of script.events depend on this check.
        if (!script.events.empty() && event.frame < script.events.back().frame) {
            return fail("frame " + shortened(words[0]) + " comes before frame " +
                        std::to_string(script.events.back().frame) + " of an earlier line");
        }
        if (words.size() < 2) return fail("frame " + shortened(words[0]) + " has no event");
        // A brush control changed while painting: its header keyword, with
        // the header line's range.
        int control = -1;
        for (int c = 0; c < kBrushControlCount; ++c) {
            if (words[1] == brushControlInfo(BrushControl(c)).name) control = c;
        }
        if (control >= 0) {
            // A scratch set, so that the event is range-checked like a header line without
            // changing the starting values in script.brush.
            BrushControls changed;
            if (words.size() != 3) return fail("'" + words[1] + "' takes one number");
            if (!parseBrushControl(BrushControl(control), words[2], changed, problem)) {
                return fail("'" + words[1] + "': " + problem);
            }
            event.kind = GestureKind::Parameter;
            event.parameter = brushControlInfo(BrushControl(control)).parameter;
            event.value = static_cast<float>(changed.value[control]);
            if (!addEvent(event)) return false;
            continue;
        }
        const KindName* kind = nullptr;
        for (const KindName& k : kKindNames) {
            if (words[1] == k.name) kind = &k;
        }
        if (!kind)
            return fail("unknown event " + quoted(words[1]) + " (events: " + allEventNames() + ")");
        event.kind = kind->kind;

        // Cannot wrap below zero, since lines with fewer than two words were refused above.
        const size_t arguments = words.size() - 2;
        if (gestureHasPosition(event.kind)) {
            if (arguments != 2) {
                return fail(std::string("'") + kind->name +
                            "' takes a position, x and y as fractions of the surface");
            }
            if (!parsePosition(words[2], event.x, problem) ||
                !parsePosition(words[3], event.y, problem)) {
                return fail(problem);
            }
        } else if (event.kind == GestureKind::Reinit) {
            if (arguments != 1) return fail("'reinit' takes the new size, WIDTHxHEIGHT");
            if (!parseSurfaceSize(words[2], event.width, event.height, problem))
                return fail(problem);
        } else if (arguments != 0) {
            return fail(std::string("'") + kind->name + "' takes no arguments");
        }
        if (!addEvent(event)) return false;
    }
    out = std::move(script);
    return true;
}

bool loadGestureFile(const std::string& path, GestureScript& out, std::string& error) {
    // Far more than an hour of painting at 60 frames a second.
    constexpr size_t kMaxGestureFileBytes = size_t(64) << 20;
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readWholeFile(path, kMaxGestureFileBytes, bytes, problem)) {
        error = "cannot read gesture file '" + path + "': " + problem;
        return false;
    }
    GestureScript script;
    // Covers the copy of the bytes into a string as well as the parsing, which together need much
    // more memory than the file itself.
    try {
        if (!parseGestures(std::string(bytes.begin(), bytes.end()), path, script, error))
            return false;
    } catch (const std::bad_alloc&) {
        error = "gesture file '" + path + "' is too large for the memory left";
        return false;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // The slash is kept, so a script in the root folder gives "/". For takes/one.txt, the
        // picture sky.png becomes takes/sky.png, while an absolute name stays. A path without a
        // slash leaves names relative to the working directory.
        const std::string folder = path.substr(0, slash + 1);
        for (std::string* name : script.pictures.all()) {
            if (!name->empty() && (*name)[0] != '/') *name = folder + *name;
        }
    }
    out = std::move(script);
    return true;
}

// The reverse of an event line in parseGestures, without a newline at the end.
std::string formatGesture(const GestureEvent& event) {
    char buffer[128];
    if (gestureHasPosition(event.kind)) {
        // %.9g gives back the same float when read again.
        std::snprintf(buffer, sizeof buffer, "%ld %s %.9g %.9g", event.frame,
                      gestureName(event.kind), double(event.x), double(event.y));
    } else if (event.kind == GestureKind::Reinit) {
        std::snprintf(buffer, sizeof buffer, "%ld reinit %dx%d", event.frame, event.width,
                      event.height);
    } else if (event.kind == GestureKind::Parameter) {
        // The event stores the component's parameter, not the control, so the name has to be
        // looked up again. An unmatched parameter prints as "?", which the parser would refuse.
        const int control = brushControlOfParameter(event.parameter);
        std::snprintf(buffer, sizeof buffer, "%ld %s %.9g", event.frame,
                      control >= 0 ? brushControlInfo(BrushControl(control)).name : "?",
                      double(event.value));
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld %s", event.frame, gestureName(event.kind));
    }
    return buffer;
}

std::string formatGestureHeader(const GestureScript& script) {
    std::string header;
    // A width of 0 means that no size was given, and no line is printed.
    if (script.width > 0)
        header +=
            "size " + std::to_string(script.width) + "x" + std::to_string(script.height) + "\n";
    if (script.hasSeed) header += "seed " + std::to_string(script.seed) + "\n";
    const auto pictures = script.pictures.all();
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Quoting lets names with blanks, '#' or control characters come back unchanged through
        // splitWords.
        if (!pictures[i]->empty())
            header += std::string(kPictureKeywords[i]) + " " + quoteWord(*pictures[i]) + "\n";
    }
    if (script.hasFit)
        header += std::string("fit ") + backgroundFitName(script.pictures.fit) + "\n";
    // A recording made with it on says so whether a line asked for it or an option.
    if (script.pictures.noiseFromPhoto)
        header += "flow photo\n";
    else if (script.hasFlow)
        header += "flow noise\n";
    header += formatBrushControls(script.brush);
    return header;
}

namespace {

// Appends without sorting or checking, so callers have to add events in frame order. Kinds without
// a position leave x and y at 0.
void add(GestureScript& s, long frame, GestureKind kind, float x = 0.0f, float y = 0.0f) {
    GestureEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    s.events.push_back(e);
}

// The finger stays down for hold frames: a tap at frame 2 with the default hold is lifted at frame
// 8.
void tap(GestureScript& s, long frame, float x, float y, long hold = 6) {
    add(s, frame, GestureKind::Down, x, y);
    add(s, frame + hold, GestureKind::Up, x, y);
}

// A finger drawn along a gentle S from (x0, y0) to (x1, y1), one move a frame.
void drag(GestureScript& s, long frame, long frames, float x0, float y0, float x1, float y1,
          float bow) {
    add(s, frame, GestureKind::Down, x0, y0);
    for (long i = 1; i <= frames; ++i) {
        // Starts above 0 and reaches exactly 1 on the last move, so the drag ends at (x1, y1).
        // frames has to be at least 1 for any move to be made.
        const float t = float(i) / float(frames);
        const float x = x0 + (x1 - x0) * t;
        // One full sine wave added to the straight line: bow is added at a quarter of the way and
        // subtracted at three quarters. In the first drag below, move 12 of 48 has t = 0.25, so y
        // is 0.70 - 0.015 + 0.08 = 0.765.
        const float y = y0 + (y1 - y0) * t + bow * std::sin(t * 2.0f * 3.14159265f);
        add(s, frame + i, GestureKind::Move, x, y);
    }
    // Lifted one frame after the last move: a drag from frame 34 over 48 frames moves in frames 35
    // to 82 and ends at 83.
    add(s, frame + frames + 1, GestureKind::Up, x1, y1);
}

}  // namespace

GestureScript demonstrationGestures() {
    // The frame numbers are set by hand and have to keep rising across the calls, with each
    // gesture ended before the next begins. The last event is the lift at frame 377.
    GestureScript s;
    // First painting: two taps, a long drag, a hovering pen, one more tap.
    tap(s, 2, 0.22f, 0.34f);
    tap(s, 18, 0.68f, 0.30f);
    drag(s, 34, 48, 0.12f, 0.70f, 0.88f, 0.64f, 0.08f);
    add(s, 100, GestureKind::HoverEnter, 0.30f, 0.16f);
    for (long i = 1; i <= 60; ++i) {
        const float t = float(i) / 60.0f;
        // Three half waves, so the pen is back at height 0.16 when t reaches 1, just where
        // HoverExit follows two frames later.
        add(s, 100 + i, GestureKind::HoverMove, 0.30f + 0.45f * t,
            0.16f + 0.06f * std::sin(t * 3.0f * 3.14159265f));
    }
    add(s, 162, GestureKind::HoverExit, 0.75f, 0.16f);
    tap(s, 170, 0.50f, 0.48f);
    // The fade-out washes it all away; touches are ignored until it is done.
    add(s, 230, GestureKind::FadeOut);
    // Once the wash is through, a touch starts afresh on a clean canvas.
    tap(s, 300, 0.50f, 0.50f, 2);
    tap(s, 312, 0.30f, 0.42f);
    tap(s, 326, 0.72f, 0.56f);
    drag(s, 340, 36, 0.20f, 0.78f, 0.80f, 0.22f, 0.05f);
    return s;
}

}  // namespace host
