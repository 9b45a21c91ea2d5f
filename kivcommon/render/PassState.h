#pragma once

namespace Lumora {
namespace render {

// Drawing a renderer put off so that many of its draws go out as one call
// (the drops of a frame). Every renderer's draw() first sends what is put off
// in the current context, so that nothing reads a target before the drawing
// meant for it is there; code of the engine's own that reads a target
// directly flushes first as well.
class DeferredDraw {
public:
    // Sends what is put off and withdraws itself.
    virtual void flushDeferred() = 0;

protected:
    ~DeferredDraw() = default;
};

// Keeps draw until it is flushed or withdrawn; made in the current context.
void deferDraw(DeferredDraw* draw);
void withdrawDeferred(DeferredDraw* draw);
// Flushes everything put off in the current context, oldest first.
void flushDeferredDraws();

// What the engine's passes drew into a texture of the current context: how
// often, and the size of the last draw's viewport, so that a pass that reads
// it knows whether it changed since it last looked, and how large it is.
// Zero for a texture none of them drew into.
struct DrawnTexture {
    unsigned draws = 0;
    int width = 0;
    int height = 0;
};
void noteDrawnInto(unsigned texture, int width, int height);
DrawnTexture drawnInto(unsigned texture);

// Where the engine's passes drew into a texture of the current context since
// a reader last took the note: the smallest rectangle holding the centres of
// the texels drawn, in the texture's 0..1 coordinates, and the size of the
// viewport drawn with. Nothing drawn since: any is false.
struct DrawnRegion {
    bool any = false;
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    int width = 0;
    int height = 0;
};
// texel, a texel's index, within 0..side: saturated in double before the
// conversion to int, which would be undefined for values out of its range
// (a region's edge may be anywhere, or infinite).
int texelWithin(double texel, int side);
// Counts as a draw (as noteDrawnInto, which notes the whole texture) and
// widens every reader's region by x0..x1, y0..y1.
void noteDrawnRegion(unsigned texture, int width, int height, float x0, float y0, float x1,
                     float y1);
// The region drawn since reader's last take, which starts a new one. A
// reader's first take gives the whole texture: it did not see what came
// before.
DrawnRegion takeDrawnRegion(unsigned texture, const void* reader);
// Drops reader's notes, when it goes.
void forgetReader(const void* reader);

}  // namespace render
}  // namespace Lumora
