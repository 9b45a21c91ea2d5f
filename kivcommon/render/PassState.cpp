#include "kivcommon/render/PassState.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumora {
namespace render {

void PassTextures::bind(int unit, unsigned name) {
    if (unit < 0 || unit > 31) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, name);
    mUnits |= 1u << unit;
    mEnded = false;
}

void PassTextures::end() {
    if (mEnded) return;
    for (int unit = 31; unit >= 0; --unit) {
        if (!(mUnits & (1u << unit))) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    mUnits = 0;
    mEnded = true;
}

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

struct Drawn {
    unsigned texture;
    void* context;
    DrawnTexture what;
    DrawnRegion region;
};

// One entry per texture name and context the engine drew into; names are
// reused by GL, so the list stays as long as the number of targets in use.
std::vector<Drawn>& drawnTextures() {
    static std::vector<Drawn> list;
    return list;
}

}  // namespace

namespace {

Drawn* noteDraw(unsigned texture, int width, int height) {
    if (texture == 0) return nullptr;
    void* const context = eglGetCurrentContext();
    for (Drawn& d : drawnTextures()) {
        if (d.texture == texture && d.context == context) {
            ++d.what.draws;
            d.what.width = width;
            d.what.height = height;
            return &d;
        }
    }
    drawnTextures().push_back({texture, context, DrawnTexture{1u, width, height}, DrawnRegion{}});
    return &drawnTextures().back();
}

}  // namespace

void noteDrawnInto(unsigned texture, int width, int height) { noteDraw(texture, width, height); }

void noteDrawnRegion(unsigned texture, int width, int height, float x0, float y0, float x1,
                     float y1) {
    Drawn* const d = noteDraw(texture, width, height);
    if (!d) return;
    DrawnRegion& r = d->region;
    if (!r.any) {
        r = DrawnRegion{true, x0, y0, x1, y1, width, height};
        return;
    }
    // A NaN edge must make the region the whole texture, not vanish in a
    // comparison: the reader checks the edges before it trusts them.
    r.x0 = x0 < r.x0 || std::isnan(x0) ? x0 : r.x0;
    r.y0 = y0 < r.y0 || std::isnan(y0) ? y0 : r.y0;
    r.x1 = x1 > r.x1 || std::isnan(x1) ? x1 : r.x1;
    r.y1 = y1 > r.y1 || std::isnan(y1) ? y1 : r.y1;
    r.width = width;
    r.height = height;
}

DrawnRegion takeDrawnRegion(unsigned texture) {
    if (texture == 0) return DrawnRegion{};
    void* const context = eglGetCurrentContext();
    for (Drawn& d : drawnTextures()) {
        if (d.texture == texture && d.context == context) {
            const DrawnRegion taken = d.region;
            d.region = DrawnRegion{};
            return taken;
        }
    }
    return DrawnRegion{};
}

DrawnTexture drawnInto(unsigned texture) {
    if (texture == 0) return DrawnTexture{};
    void* const context = eglGetCurrentContext();
    for (const Drawn& d : drawnTextures()) {
        if (d.texture == texture && d.context == context) return d.what;
    }
    return DrawnTexture{};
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
