#pragma once

#include <cstddef>
#include <list>
#include <utility>

#include "kivcommon/render/gl/ContextTag.h"

namespace Lumora {
namespace render {

// One T for each EGL context, made on first use: the home of what the
// engine's renderers share within a context. They are made by the plug-in
// through the engine's public headers and share nothing else, so what they
// share is found by the context current at the call. Contexts are told
// apart by their tags (a handle may come back for a new context), and the
// entries of contexts that are gone or were made again go when another
// context becomes current, so the list is as long as the contexts alive.
template <class T>
class PerContext {
public:
    T& current() {
        const ContextTag tag = ContextTag::current();
        if (tag != mLast) {
            // Another context is current: those that went meanwhile go.
            mByContext.remove_if(
                [](const std::pair<ContextTag, T>& entry) { return !contextKnown(entry.first); });
            mLast = tag;
        }
        for (auto& entry : mByContext) {
            if (entry.first == tag) return entry.second;
        }
        mByContext.emplace_back(tag, T{});
        return mByContext.back().second;
    }
    template <class F>
    void forEach(F&& f) {
        for (auto& entry : mByContext) f(entry.second);
    }
    size_t size() const { return mByContext.size(); }

private:
    // A list: what current() gave stays where it is while others come.
    std::list<std::pair<ContextTag, T>> mByContext;
    ContextTag mLast;
};

}  // namespace render
}  // namespace Lumora
