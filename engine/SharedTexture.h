#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "KivExport.h"

// A picture that the host hands to a scene. The slot order of the virtual
// operations is fixed: destructor, getPixels, releaseTexture, prepare.
class KIV_API SharedTexture {
public:
    virtual ~SharedTexture();
    // Pixel data, mTextureWidth x mTextureHeight pixels.
    virtual void* getPixels() = 0;
    // Drops the GL texture made by prepare(), if any.
    virtual void releaseTexture() = 0;
    // Afterwards mTextureId names a GL texture in the current context.
    virtual void prepare() = 0;

    int32_t mFormat = 0;
    uint32_t mTextureId = 0;
    int32_t mFlags = 0;
    int32_t mTextureWidth = 0;
    int32_t mTextureHeight = 0;
};

// One context's pictures by name.
using TextureTable = std::map<std::string, SharedTexture*>;

// Contexts are ordered by their handle taken as an unsigned number.
struct ContextHandleLess {
    bool operator()(const void* a, const void* b) const {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    }
};

using TextureMap = std::map<void*, TextureTable, ContextHandleLess>;

// Per-context texture tables, keyed by EGLContext.
extern KIV_API TextureMap gTextureMap;
