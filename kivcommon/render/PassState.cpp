#include "kivcommon/render/PassState.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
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

}  // namespace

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
