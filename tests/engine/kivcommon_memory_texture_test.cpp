/*
 * Checks how MemoryTexture ties a pixel buffer in memory to a GL texture. The texture comes into
 * being at the first prepare, keeps its name through later ones, and ends by release or
 * destruction, while forgetting drops the name and leaves the GL object alone. The GL tests
 * compare object counts and texels read back through a framebuffer; the buffer's size rules are
 * tested without the GL fixture.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "kivcommon/MemoryTexture.h"
#include "support/HeadlessGL.h"

namespace {

using testsupport::countGLObjects;
using testsupport::GLObjectCount;
using testsupport::GLTest;

// The texels of a texture, read through a framebuffer.
std::vector<uint8_t> readTexture(unsigned texture, int width, int height) {
    // GLES 2 cannot read a texture directly, so it is attached to a temporary framebuffer.
    // Framebuffer 0 is bound afterwards, whatever was bound before.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels = testsupport::readPixels(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

std::vector<uint8_t> filled(int pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < pixels; ++i) bytes.insert(bytes.end(), {r, g, b, a});
    return bytes;
}

using MemoryTextureTest = GLTest;

TEST_F(MemoryTextureTest, PrepareCreatesOnceAndUploadsEveryTime) {
    // Counted before the inner scope, so that the comparison after it shows what the destructor
    // left behind.
    const GLObjectCount before = countGLObjects();
    {
        MemoryTexture texture(3, 2, filled(6, 10, 20, 30, 40));
        EXPECT_EQ(texture.mTextureId, 0u);
        texture.prepare();
        const unsigned first = texture.mTextureId;
        ASSERT_NE(first, 0u);
        EXPECT_TRUE(glIsTexture(first));
        EXPECT_EQ(readTexture(first, 3, 2), filled(6, 10, 20, 30, 40));

        // A smaller picture under the same name: the read back at 2 x 2 shows that the storage was
        // replaced along with the texels.
        texture.setPixels(2, 2, filled(4, 200, 100, 50, 255));
        texture.prepare();
        EXPECT_EQ(texture.mTextureId, first);
        EXPECT_EQ(texture.mTextureWidth, 2);
        EXPECT_EQ(readTexture(first, 2, 2), filled(4, 200, 100, 50, 255));
        EXPECT_EQ(texture.mPrepareCount, 2);
        EXPECT_EQ(countGLObjects().textures, before.textures + 1);
    }
    // The destructor deleted it.
    EXPECT_EQ(countGLObjects(), before);
}

TEST_F(MemoryTextureTest, ReleaseDeletesAndForgetDoesNot) {
    MemoryTexture texture(1, 1, filled(1, 1, 2, 3, 4));
    texture.releaseTexture();  // nothing made yet: nothing to delete
    texture.prepare();
    const unsigned name = texture.mTextureId;
    texture.releaseTexture();
    EXPECT_EQ(texture.mTextureId, 0u);
    EXPECT_FALSE(glIsTexture(name));

    texture.prepare();
    const unsigned second = texture.mTextureId;
    texture.forgetTexture();
    EXPECT_EQ(texture.mTextureId, 0u);
    EXPECT_TRUE(glIsTexture(second));
    // With the name forgotten, release has nothing to delete, so the texture outlives it and the
    // test has to delete it by hand.
    texture.releaseTexture();
    EXPECT_TRUE(glIsTexture(second));
    GLuint leftover = second;
    glDeleteTextures(1, &leftover);
}

// The buffer is cut or padded with zeros to width * height * 4 bytes: 4 bytes given for 2 x 2 grow
// to 16, and 12 given for 1 x 1 shrink to 4. A negative side becomes 0, which leaves no pixels to
// point at.
TEST(MemoryTexture, PixelsAlwaysCoverTheSize) {
    MemoryTexture shortData(2, 2, {1, 2, 3, 4});
    ASSERT_EQ(shortData.pixels().size(), 16u);
    EXPECT_EQ(shortData.pixels()[3], 4);
    EXPECT_EQ(shortData.pixels()[15], 0);
    MemoryTexture longData(1, 1, filled(3, 9, 9, 9, 9));
    EXPECT_EQ(longData.pixels().size(), 4u);
    MemoryTexture negative(-1, 5, {});
    EXPECT_EQ(negative.mTextureWidth, 0);
    EXPECT_EQ(negative.getPixels(), nullptr);
    EXPECT_EQ(longData.getPixels(), longData.pixels().data());
}

// Deleting through a SharedTexture pointer reaches MemoryTexture's cleanup only while the base
// destructor is virtual.
TEST_F(MemoryTextureTest, DeleteThroughTheBaseReleasesTheTexture) {
    const int textures = countGLObjects().textures;
    SharedTexture* record = new MemoryTexture(2, 1, filled(2, 5, 5, 5, 5));
    record->prepare();
    EXPECT_EQ(countGLObjects().textures, textures + 1);
    delete record;
    EXPECT_EQ(countGLObjects().textures, textures);
}

}  // namespace
