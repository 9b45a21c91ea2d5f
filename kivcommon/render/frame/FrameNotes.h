#pragma once

#include <vector>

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

// What the engine's passes drew into a texture: how often, and the size of
// the last draw's viewport. Zero for a texture none of them drew into.
struct DrawnTexture {
    unsigned draws = 0;
    int width = 0;
    int height = 0;
};

// Where the passes drew into a texture since a reader last took the note:
// the smallest rectangle holding the centres of the texels drawn, in the
// texture's 0..1 coordinates, and the size of the viewport drawn with.
// Nothing drawn since: any is false. An edge may be NaN or infinite (a drop
// placed anywhere); readers check the edges before they trust them.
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
//
// The notes are found by the current EGL context: the renderers are the
// engine's objects, made by the plug-in through the engine's public
// headers, with nothing shared between them but the context they draw in.
// Texture names are the context's, reused by GL, so a context's notes stay
// as large as the number of its targets in use.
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
    void noteRegion(unsigned texture, int width, int height, float x0, float y0, float x1,
                    float y1);
    DrawnTexture drawn(unsigned texture) const;

    // Rule 3.
    DrawnRegion take(unsigned texture, const void* reader);

private:
    // A reader's share of a texture's notes: the region drawn since its last
    // take.
    struct Reader {
        const void* reader;
        DrawnRegion region;
    };
    struct Drawn {
        unsigned texture;
        DrawnTexture what;
        std::vector<Reader> readers;
    };
    const Drawn* find(unsigned texture) const;
    Drawn& entryFor(unsigned texture);

    std::vector<DeferredDraw*> mDeferred;
    std::vector<Drawn> mDrawn;
};

}  // namespace render
}  // namespace Lumora
