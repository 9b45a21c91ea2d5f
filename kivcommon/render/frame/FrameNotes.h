#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivcommon/render/gl/TextureStamps.h"

namespace Lumora {
namespace render {

// Drawing a renderer put off so that many of its draws go out as one call
// (the drops of a frame): see FrameNotes, rule 1.
class DeferredDraw {
public:
    // Sends what is put off; afterwards nothing of it is left in the notes.
    virtual void flushDeferred() = 0;

protected:
    ~DeferredDraw() = default;
};

// What the engine's passes drew into a texture object: a number that
// changes with every draw and was never an earlier object's, the size of
// the last draw's viewport, and how many texels on each side of it that
// draw's projection laid beyond the screen (ScreenInTexture). Zero for a
// texture none of them drew into, and for one the engine cannot tell from
// the next object under its name.
struct DrawnTexture {
    uint64_t draws = 0;
    int width = 0;
    int height = 0;
    int border = 0;
};

// Where the screen lies in a texture of width x height texels drawn with
// border texels beyond the screen on each side: the screen's 0..1 is the
// texture's offset + scale * (0..1). The drops' picture is coarse (tens of
// screen pixels a texel) and read clamped to its edge; a border lets drops
// beyond the screen land in real texels there, where the edge texel alone
// made the water near an edge depend on the place along it alone.
struct ScreenInTexture {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};
// The screen's place for a border of border texels: none at 0, and none
// along a side that would keep fewer than ten texels across the screen.
ScreenInTexture screenIn(int width, int height, int border);

// Where the passes drew into a texture since a reader last took the note:
// the smallest rectangle holding the centres of the texels drawn, in the
// texture's 0..1 coordinates, and the size of the viewport drawn with. A
// pass may leave out texels it drew exactly as they were.
// Nothing drawn since: any is false. An edge may be NaN or infinite (a drop
// placed anywhere); readers check the edges before they trust them. border
// is the last draw's, as in DrawnTexture.
struct DrawnRegion {
    bool any = false;
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    int width = 0;
    int height = 0;
    int border = 0;
};

// region with its edges in the screen's 0..1 (ScreenInTexture) and its
// width and height the texels across the screen, the border left out.
DrawnRegion onScreen(const DrawnRegion& region);

// texel, a texel's index, within 0..side: saturated in double before the
// conversion to int, which would be undefined for values out of its range
// (a region's edge may be anywhere, or infinite).
int texelWithin(double texel, int side);

// What the passes of one EGL context tell each other within a frame. The
// radial brush puts the frame's drops off (rule 1) and notes where they
// land (rule 2); the advect pass flushes them, reads the drops' region, and
// notes where it drew into the painting; the mix brush reads both regions
// to redraw only that part of its look layer.
//
// 1. Put off: a renderer may put its drawing off (defer) until flush. Every
//    renderer's draw() first flushes the context's notes, so that nothing
//    reads a target before the drawing meant for it is there; engine code
//    that reads a target directly flushes first as well. Flushed oldest
//    first.
// 2. Drawn: every pass that draws into a texture notes it, whole (noteDrawn)
//    or the part it drew (noteRegion). A note counts as a draw, sets the
//    viewport size, and widens the region of every reader of the texture.
//    Texture 0 is never noted.
// 3. Taken: a reader takes the region drawn since its last take, which
//    starts a new one. Its first take gives the whole texture: it did not
//    see what came before.
// 4. Gone: a renderer that goes leaves the notes of every context
//    (withdraw, forgetReader), and one whose context is lost withdraws what
//    it put off: the context current then need not be the one it drew in.
// 5. Objects, not names: notes belong to the texture object they were made
//    of. Drivers give a deleted texture's name to the next one made, and the
//    plug-in deletes and makes its targets with GL calls of its own, so the
//    object carries its generation (TextureStamps). A name whose object is
//    new has nothing noted; one the engine cannot mark is never noted, and
//    every take of it is whole.
//
// The notes are found by the current EGL context (PerContext): the
// renderers are the engine's objects, made by the plug-in through the
// engine's public headers, with nothing shared between them but the context
// they draw in. A context's notes stay as large as the number of its
// targets in use, and go with the context.
class FrameNotes {
public:
    // The current context's notes, made empty on first use.
    static FrameNotes& current();
    // Rule 4, in every context.
    static void withdraw(DeferredDraw* draw);
    static void forgetReader(const void* reader);

    // Rule 1.
    void defer(DeferredDraw* draw);
    void flush();

    // Rule 2.
    void noteDrawn(unsigned texture, int width, int height);
    void noteRegion(unsigned texture, int width, int height, float x0, float y0, float x1, float y1,
                    int border = 0);
    DrawnTexture drawn(unsigned texture);

    // Rule 3.
    DrawnRegion take(unsigned texture, const void* reader);

    // Rule 5: the generation of the texture object under this name, given
    // now if it has none; 0 when objects under the name cannot be told
    // apart. A pass that compares its inputs by name compares this too.
    uint64_t generation(unsigned texture);

    // For the engine's tests: how many contexts hold notes.
    static size_t contextsHeld();

private:
    // A reader's share of a texture's notes: the region drawn since its last
    // take.
    struct Reader {
        const void* reader;
        DrawnRegion region;
    };
    struct Drawn {
        unsigned texture;
        // The object's generation: the name's next object has another.
        uint64_t generation;
        DrawnTexture what;
        std::vector<Reader> readers;
    };
    // The entry of the object under the name; an earlier object's goes.
    Drawn* find(unsigned texture);
    // The object's entry, made with nothing drawn if there is none; none
    // when the object cannot be marked.
    Drawn* entryFor(unsigned texture);

    std::vector<DeferredDraw*> mDeferred;
    std::vector<Drawn> mDrawn;
    TextureStamps mStamps;
};

}  // namespace render
}  // namespace Lumora
