/*
 * Holds RGBA pixels in memory and puts them into a GL texture when prepare is called. It remembers
 * the EGL context its texture name belongs to, and uses or deletes the name only while that
 * context is current. setPixels changes memory alone; GL sees the new picture at the next prepare.
 */
#include "kivcommon/MemoryTexture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <utility>

#include "kivcommon/render/gl/LinearTexture.h"

namespace {

size_t byteCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

MemoryTexture::MemoryTexture(int width, int height, std::vector<uint8_t> pixels) {
    setPixels(width, height, std::move(pixels));
}

MemoryTexture::~MemoryTexture() { releaseTexture(); }

void* MemoryTexture::getPixels() { return mPixels.empty() ? nullptr : mPixels.data(); }

void MemoryTexture::setPixels(int width, int height, std::vector<uint8_t> pixels) {
    mTextureWidth = width > 0 ? width : 0;
    mTextureHeight = height > 0 ? height : 0;
    mPixels = std::move(pixels);
    // Short data is filled up with zeros and long data cut, so a 2 by 2 texture holds exactly 16
    // bytes.
    mPixels.resize(byteCount(mTextureWidth, mTextureHeight), 0);
}

void MemoryTexture::releaseTexture() {
    if (mTextureId != 0) {
        // Deleting in another context would hit an unrelated texture.
        if (mTextureContext == eglGetCurrentContext()) {
            GLuint name = mTextureId;
            glDeleteTextures(1, &name);
        }
        mTextureId = 0;
    }
    mTextureContext = nullptr;
}

// Unlike releaseTexture this makes no GL call, for a name whose context is gone or not current.
void MemoryTexture::forgetTexture() {
    mTextureId = 0;
    mTextureContext = nullptr;
}

void MemoryTexture::prepare() {
    ++mPrepareCount;
    void* context = eglGetCurrentContext();
    if (mTextureId != 0 && mTextureContext != context) forgetTexture();
    if (mTextureId == 0) {
        mTextureId = Lumora::render::createLinearTexture(mTextureWidth, mTextureHeight, GL_RGBA,
                                                         getPixels());
        // A failed creation leaves no context behind, and the next prepare tries again.
        mTextureContext = mTextureId != 0 ? context : nullptr;
    } else {
        // The existing name is kept, so an id read earlier still refers to this texture.
        glBindTexture(GL_TEXTURE_2D, mTextureId);
        Lumora::render::uploadLevel0(mTextureWidth, mTextureHeight, GL_RGBA, getPixels());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}
