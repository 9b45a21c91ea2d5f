#pragma once

#include <cstdint>
#include <vector>

#include "engine/KivExport.h"
#include "engine/SharedTexture.h"

// A host picture kept as RGBA8 bytes in memory, rows bottom to top as GL
// takes them.
class KIV_API MemoryTexture : public SharedTexture {
public:
    // pixels should hold width * height * 4 bytes; a shorter vector is padded
    // with zeros and a longer one cut, so getPixels() always covers the size.
    MemoryTexture(int width, int height, std::vector<uint8_t> pixels);
    ~MemoryTexture() override;

    void* getPixels() override;
    void releaseTexture() override;
    // Creates the GL texture on the first call and uploads the pixels on
    // every call, so a host that replaced them sees them after prepare().
    void prepare() override;

    // Takes new pixels, and with them a new size; the GL texture follows on
    // the next prepare().
    void setPixels(int width, int height, std::vector<uint8_t> pixels);
    const std::vector<uint8_t>& pixels() const { return mPixels; }

    // The GL context is gone and the texture with it: drop the name
    // without deleting.
    void forgetTexture();

    int mPrepareCount = 0;

private:
    MemoryTexture(const MemoryTexture&) = delete;
    MemoryTexture& operator=(const MemoryTexture&) = delete;

    std::vector<uint8_t> mPixels;
    // The context the texture was made in; names mean nothing in others.
    void* mTextureContext = nullptr;
};
