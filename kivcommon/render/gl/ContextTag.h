#pragma once

#include <cstdint>

namespace Lumora {
namespace render {

// Which EGL context a GL object or a note belongs to. The handle alone does
// not say: EGL may give a context made after another was destroyed the dead
// one's handle. So each context gets a serial the first time the engine sees
// it, and a new one when the engine is told the context was made again
// (renewCurrentContext); a tag taken before then no longer matches.
struct ContextTag {
    void* handle = nullptr;
    uint64_t serial = 0;

    // The current context's tag; the empty tag when none is current.
    static ContextTag current();
    // True when this tag is the current context's: what made under it may be
    // deleted now.
    bool isCurrent() const;
    bool empty() const { return serial == 0; }
    bool operator==(const ContextTag& o) const { return handle == o.handle && serial == o.serial; }
    bool operator!=(const ContextTag& o) const { return !(*this == o); }
};

// The engine was told that the GL context was made again: the current
// context gets a new serial, so nothing tagged before matches it, and the
// contexts EGL no longer knows are forgotten.
void renewCurrentContext();
// False once tag's context is gone (EGL no longer knows it) or renewed.
bool contextKnown(const ContextTag& tag);
// A number never handed out before in this process, above 0.
uint64_t nextSerial();

}  // namespace render
}  // namespace Lumora
