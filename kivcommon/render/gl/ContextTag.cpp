#include "kivcommon/render/gl/ContextTag.h"

#include <EGL/egl.h>

#include <algorithm>
#include <vector>

namespace Lumora {
namespace render {
namespace {

struct Known {
    ContextTag tag;
    // The display the context was current on, to ask EGL whether it lives.
    EGLDisplay display;
};

// The contexts the engine has seen and not found gone. The renderers are
// the engine's objects, made through its public headers, with nothing
// shared between them but the context they draw in: what they must agree on
// about contexts lives here, once for the process.
std::vector<Known>& knownContexts() {
    static std::vector<Known> known;
    return known;
}

// Contexts EGL no longer knows go from the list: their handles may come back
// for new contexts, which must not find the old serials.
void forgetGoneContexts() {
    std::vector<Known>& known = knownContexts();
    known.erase(std::remove_if(known.begin(), known.end(),
                               [](const Known& k) {
                                   EGLint value = 0;
                                   return eglQueryContext(k.display,
                                                          static_cast<EGLContext>(k.tag.handle),
                                                          EGL_CONFIG_ID, &value) != EGL_TRUE;
                               }),
                known.end());
}

}  // namespace

uint64_t nextSerial() {
    static uint64_t last = 0;
    return ++last;
}

ContextTag ContextTag::current() {
    void* const handle = eglGetCurrentContext();
    if (handle == EGL_NO_CONTEXT) return ContextTag{};
    for (const Known& k : knownContexts()) {
        if (k.tag.handle == handle) return k.tag;
    }
    // A context not seen before: a good moment to drop the ones that went.
    forgetGoneContexts();
    knownContexts().push_back({ContextTag{handle, nextSerial()}, eglGetCurrentDisplay()});
    return knownContexts().back().tag;
}

bool ContextTag::isCurrent() const { return !empty() && *this == current(); }

void renewCurrentContext() {
    void* const handle = eglGetCurrentContext();
    std::vector<Known>& known = knownContexts();
    known.erase(std::remove_if(known.begin(), known.end(),
                               [handle](const Known& k) { return k.tag.handle == handle; }),
                known.end());
    forgetGoneContexts();
}

bool contextKnown(const ContextTag& tag) {
    if (tag.empty()) return false;
    forgetGoneContexts();
    for (const Known& k : knownContexts()) {
        if (k.tag == tag) return true;
    }
    return false;
}

}  // namespace render
}  // namespace Lumora
