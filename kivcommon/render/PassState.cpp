#include "kivcommon/render/PassState.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumora {
namespace render {

namespace {

struct Deferred {
    DeferredDraw* draw;
    void* context;
};

// The engine's one list of drawing put off, shared by all renderers of the
// process. Entries come and go with the renderers' batches; nothing stays
// here once a batch is drawn or its renderer is gone.
std::vector<Deferred>& deferred() {
    static std::vector<Deferred> list;
    return list;
}

// A reader's share of a texture's notes: the region drawn since its last
// take.
struct Reader {
    const void* reader;
    DrawnRegion region;
};

struct Drawn {
    unsigned texture;
    void* context;
    DrawnTexture what;
    std::vector<Reader> readers;
};

// One entry per texture name and context the engine drew into; names are
// reused by GL, so the list stays as long as the number of targets in use.
std::vector<Drawn>& drawnTextures() {
    static std::vector<Drawn> list;
    return list;
}

Drawn* findDrawn(unsigned texture) {
    void* const context = eglGetCurrentContext();
    for (Drawn& d : drawnTextures()) {
        if (d.texture == texture && d.context == context) return &d;
    }
    return nullptr;
}

// The texture's entry, made with nothing drawn if there is none.
Drawn& entryFor(unsigned texture) {
    if (Drawn* d = findDrawn(texture)) return *d;
    drawnTextures().push_back({texture, eglGetCurrentContext(), DrawnTexture{}, {}});
    return drawnTextures().back();
}

// region widened by x0..x1, y0..y1. A NaN edge must make the region the
// whole texture, not vanish in a comparison: readers check the edges before
// they trust them.
void widen(DrawnRegion& r, int width, int height, float x0, float y0, float x1, float y1) {
    if (!r.any) {
        r = DrawnRegion{true, x0, y0, x1, y1, width, height};
        return;
    }
    r.x0 = x0 < r.x0 || std::isnan(x0) ? x0 : r.x0;
    r.y0 = y0 < r.y0 || std::isnan(y0) ? y0 : r.y0;
    r.x1 = x1 > r.x1 || std::isnan(x1) ? x1 : r.x1;
    r.y1 = y1 > r.y1 || std::isnan(y1) ? y1 : r.y1;
    r.width = width;
    r.height = height;
}

}  // namespace

void noteDrawnInto(unsigned texture, int width, int height) {
    noteDrawnRegion(texture, width, height, 0.0f, 0.0f, 1.0f, 1.0f);
}

void noteDrawnRegion(unsigned texture, int width, int height, float x0, float y0, float x1,
                     float y1) {
    if (texture == 0) return;
    Drawn& d = entryFor(texture);
    ++d.what.draws;
    d.what.width = width;
    d.what.height = height;
    for (Reader& r : d.readers) widen(r.region, width, height, x0, y0, x1, y1);
}

DrawnTexture drawnInto(unsigned texture) {
    if (texture == 0) return DrawnTexture{};
    const Drawn* d = findDrawn(texture);
    return d ? d->what : DrawnTexture{};
}

DrawnRegion takeDrawnRegion(unsigned texture, const void* reader) {
    if (texture == 0) return DrawnRegion{};
    Drawn& d = entryFor(texture);
    for (Reader& r : d.readers) {
        if (r.reader == reader) {
            const DrawnRegion taken = r.region;
            r.region = DrawnRegion{};
            return taken;
        }
    }
    // Whatever was drawn before this reader first asked, it did not see.
    d.readers.push_back({reader, DrawnRegion{}});
    return DrawnRegion{true, 0.0f, 0.0f, 1.0f, 1.0f, d.what.width, d.what.height};
}

int texelWithin(double texel, int side) {
    return static_cast<int>(std::min(std::max(texel, 0.0), static_cast<double>(side)));
}

void forgetReader(const void* reader) {
    for (Drawn& d : drawnTextures()) {
        d.readers.erase(std::remove_if(d.readers.begin(), d.readers.end(),
                                       [reader](const Reader& r) { return r.reader == reader; }),
                        d.readers.end());
    }
}

void deferDraw(DeferredDraw* draw) {
    std::vector<Deferred>& list = deferred();
    for (const Deferred& d : list) {
        if (d.draw == draw) return;
    }
    list.push_back({draw, eglGetCurrentContext()});
}

void withdrawDeferred(DeferredDraw* draw) {
    std::vector<Deferred>& list = deferred();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [draw](const Deferred& d) { return d.draw == draw; }),
               list.end());
}

void flushDeferredDraws() {
    std::vector<Deferred>& list = deferred();
    if (list.empty()) return;
    void* const context = eglGetCurrentContext();
    // Each flush withdraws its own entry, so the list shrinks as it goes.
    for (size_t k = 0; k < list.size();) {
        if (list[k].context == context) {
            list[k].draw->flushDeferred();
        } else {
            ++k;
        }
    }
}

}  // namespace render
}  // namespace Lumora
