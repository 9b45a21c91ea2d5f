#include "kivcommon/MemoryTexture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <utility>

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

void MemoryTexture::forgetTexture() {
    mTextureId = 0;
    mTextureContext = nullptr;
}

void MemoryTexture::prepare() {
    ++mPrepareCount;
    void* context = eglGetCurrentContext();
    if (mTextureId != 0 && mTextureContext != context) forgetTexture();
    if (mTextureId == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        mTextureId = name;
        mTextureContext = context;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, mTextureId);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mTextureWidth, mTextureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, getPixels());
    glBindTexture(GL_TEXTURE_2D, 0);
}
