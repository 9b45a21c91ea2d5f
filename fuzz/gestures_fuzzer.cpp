// The gesture file parser takes text from anywhere. Whatever it accepts
// must come back unchanged through the formatter: the same header (size,
// seed, pictures, fit) and the same events, positions to the bit. Whatever it refuses must be named
// in one line that points at the source and line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/HostMessages.h"
#include "host/Gestures.h"

namespace {

// Compares the stored bytes, not the values: a NaN matches the same NaN, which == would deny, and
// 0.0 differs from -0.0, which == would take as equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameEvent(const host::GestureEvent& a, const host::GestureEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && sameBits(a.x, b.x) && sameBits(a.y, b.y) &&
           a.width == b.width && a.height == b.height;
}

bool sameHeader(const host::GestureScript& a, const host::GestureScript& b) {
    const host::PictureFiles &p = a.pictures, &q = b.pictures;
    return a.width == b.width && a.height == b.height && a.hasSeed == b.hasSeed &&
           a.seed == b.seed && a.hasFit == b.hasFit && p.fit == q.fit && a.hasFlow == b.hasFlow &&
           p.noiseFromPhoto == q.noiseFromPhoto && p.background == q.background &&
           p.noise == q.noise && p.tube == q.tube && p.masks[0] == q.masks[0] &&
           p.masks[1] == q.masks[1] && p.masks[2] == q.masks[2];
}

// The script as one text, the header first and then an event a line; the newline is added here for
// each event.
std::string format(const host::GestureScript& script) {
    std::string text = host::formatGestureHeader(script);
    for (const host::GestureEvent& event : script.events) text += host::formatGesture(event) + "\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::GestureScript script;
    std::string error;
    if (!host::parseGestures(text, "input", script, error)) {
        // rfind with position 0 can match only at the very start, so a source name further into
        // the message does not count.
        fuzz::check(error.rfind("input:", 0) == 0, "a refusal names the source first");
        fuzz::check(fuzz::shownAsOneLine(error), "a refusal shows as one line");
        fuzz::check(script.events.empty() && script.width == 0,
                    "a refusal leaves the script alone");
        return 0;
    }
    // Starting at 1 lets scripts with no event or a single one pass; events that share a frame are
    // allowed.
    for (size_t i = 1; i < script.events.size(); ++i)
        fuzz::check(script.events[i - 1].frame <= script.events[i].frame, "frames never decrease");

    const std::string again = format(script);
    host::GestureScript reparsed;
    // The other source name tells a refusal of the formatter's own text from a refusal of the
    // input.
    if (!host::parseGestures(again, "formatted", reparsed, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        fuzz::fail("the formatted script parses again");
    }
    fuzz::check(sameHeader(reparsed, script), "same header");
    // Must come before the loop, which indexes both lists by the first one's count.
    fuzz::check(reparsed.events.size() == script.events.size(), "same number of events");
    for (size_t i = 0; i < script.events.size(); ++i)
        fuzz::check(sameEvent(script.events[i], reparsed.events[i]), "same events");
    // Comparing the whole text also catches a change in anything the formatter writes but the
    // comparisons above leave out.
    fuzz::check(format(reparsed) == again, "formatting is stable");
    return 0;
}
