#pragma once

#include <cstdint>

#include "KivExport.h"

namespace Lumora {

// Colour data registered with setTextureColor. The pixel bytes are the
// registry's own copy, allocated with new[], rows packed top row first (the
// picture's own order, not GL's); whoever takes them frees them with
// delete[] and leaves a null pointer behind.
struct KIV_API LMTextureColor {
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* pixels = nullptr;
    int32_t bytesPerPixel = 0;
};

// Process-wide registry of the textures that renderers resolve by name.
class KIV_API LMTextureManager {
public:
    static LMTextureManager* getInstancePtr();
    static void ReleaseInstance();

    // RGBA pixels, bottom row first as GL takes them, uploaded to a GL
    // texture when a renderer first needs it. The pixels stay the caller's
    // and must outlive the registration.
    void setTexture(const char* name, void* pixels, int width, int height);
    // As setTexture, and the colours are also kept for getTextureColor.
    void setTextureColor(const char* name, void* pixels, int width, int height);
    // A GL texture that the caller owns.
    void setTextureId(const char* name, unsigned glTextureId, int width, int height);

    // Null when no colour data was registered under name.
    LMTextureColor* getTextureColor(const char* name);

    // The GL context was re-created: every GL name the registry made is gone.
    void contextChanged();

    struct Impl;
    Impl* impl() { return mImpl; }

private:
    LMTextureManager();
    ~LMTextureManager();
    LMTextureManager(const LMTextureManager&) = delete;
    LMTextureManager& operator=(const LMTextureManager&) = delete;

    Impl* mImpl;
};

}  // namespace Lumora
