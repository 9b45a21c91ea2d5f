#pragma once

#include <string>
#include <vector>

namespace host {

enum class GestureKind {
    Down,
    Move,
    Up,
    AltDown,
    AltMove,
    AltUp,
    HoverEnter,
    HoverMove,
    HoverExit,
    FadeOut,
    Reset,
    RefreshBackground,
    Reinit,
    ContextLost,
};

// One host event, delivered before the frame of its number is drawn
// (frames count from 0).
struct GestureEvent {
    long frame = 0;
    GestureKind kind = GestureKind::Down;
    // Fractions of the surface from its top-left corner, y downwards.
    float x = 0.0f;
    float y = 0.0f;
    // The new surface size of Reinit.
    int width = 0;
    int height = 0;
};

struct GestureScript {
    std::vector<GestureEvent> events;  // frames never decrease
    // The surface size named by a "size" line; 0 when there is none.
    int width = 0;
    int height = 0;

    long lastFrame() const { return events.empty() ? -1 : events.back().frame; }
};

const char* gestureName(GestureKind kind);
bool gestureHasPosition(GestureKind kind);

// Parses the gesture format: "FRAME EVENT [ARGUMENTS]" a line, "#" starts a
// comment, blank lines are skipped, and one optional "size WxH" line names
// the surface size. On the first bad line returns false with error
// "SOURCE:LINE: problem".
bool parseGestures(const std::string& text, const std::string& source, GestureScript& out,
                   std::string& error);
bool loadGestureFile(const std::string& path, GestureScript& out, std::string& error);

// The event as one line of the format, positions exact to the float.
std::string formatGesture(const GestureEvent& event);

// The built-in demonstration: taps, a drag, a hovering pen, a fade-out that
// washes the painting away, then a tap that starts afresh and a second
// painting that stays.
GestureScript demonstrationGestures();

}  // namespace host
