#pragma once

namespace hostkit {

// What a host does to a scene, one event at a time.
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
    // A parameter of the scene's component changed while painting: it holds
    // from here on, as one given at the start does.
    Parameter,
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
    // Parameter's index and value (the component's setParameter).
    int parameter = 0;
    float value = 0.0f;
};

}  // namespace hostkit
