#pragma once

#include <EGL/egl.h>

#include <map>

namespace Lumora {
namespace render {

// One T for each EGL context, made on first use: the home of what the
// engine's renderers share within a context. They are made by the plug-in
// through the engine's public headers and share nothing else, so what they
// share is found by the context current at the call. Entries stay for the
// process; a context's are small.
template <class T>
class PerContext {
public:
    T& current() { return mByContext[eglGetCurrentContext()]; }
    template <class F>
    void forEach(F&& f) {
        for (auto& entry : mByContext) f(entry.second);
    }

private:
    std::map<void*, T> mByContext;
};

}  // namespace render
}  // namespace Lumora
