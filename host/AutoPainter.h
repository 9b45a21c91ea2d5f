#pragma once

#include <string>
#include <vector>

#include "host/Gestures.h"
#include "host/Image.h"

namespace host {

// How the automatic painter lays its paint.
enum class AutoStyle {
    Loose,     // the scene's own large drops: broad washes, a few long strokes
    Detailed,  // drops half as large: more washes, strokes along finer edges, dabs on detail
};

// "loose" or "detailed"; false for any other word.
bool parseAutoStyle(const std::string& word, AutoStyle& style);
const char* autoStyleName(AutoStyle style);

// The drop-size factor a style asks for on a surface of this size (the
// factor of the drop-size brush control), or 0 when the style keeps the
// scene's own size.
double autoStyleDropSize(AutoStyle style, int width, int height);
// The scene's base drop size in pixels on a surface of this size: from the
// drop-size factor when one is given (above 0), else the scene's own rule.
float baseDropPixels(int width, int height, double dropSizeFactor);

// What the painter plans to lay, one entry a gesture it chose.
enum class StrokeKind { Wash, Edge, Dab };
struct PlannedStroke {
    StrokeKind kind;
    std::vector<float> points;  // x, y pairs, fractions of the surface
    long firstFrame;
};

struct AutoPlan {
    GestureScript script;
    std::vector<PlannedStroke> strokes;
    // The share of the surface that the plan expects its paint to reach.
    double expectedCoverage = 0.0;
};

// Plans the painting of picture, the background as the surface shows it,
// whose base drop is baseDrop pixels across at the picture's size. The
// plan depends on nothing but its arguments: a seed gives one plan.
AutoPlan planPainting(const Image& picture, float baseDrop, AutoStyle style, unsigned seed);

}  // namespace host
