/*
 * Checks the texture registry from both ends: the host registers pictures by name through
 * LMTextureManager, and drawing code turns a name into a GL texture with resolveTexture.
 * Registering makes no GL object; the first resolve uploads the pixels, and the upload is
 * remembered for the context it was made in. The tests follow who owns what: a caller's texture id
 * is passed through and never deleted, uploads die with their registration or the registry, and
 * colour data is a copy whose pixels a taker may free. The registry is one shared instance, so the
 * fixture releases it around each test.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LMTextureManager.h"
#include "kivcommon/TextureRegistry.h"
#include "support/HeadlessGL.h"

namespace {

using Lumora::LMTextureManager;
using Lumora::resolveTexture;
using Lumora::TextureKind;
using testsupport::countGLObjects;
using testsupport::GLObjectCount;

// Rows come back bottom first, the order the fixture's pixels are in, so the result can be
// compared with them directly.
std::vector<uint8_t> readTexture(unsigned texture, int width, int height) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels = testsupport::readPixels(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// Stands for a texture the host made itself: the registry may hand out its name, but deleting it
// stays with the test.
unsigned makeCallerTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The release in SetUp comes before the count, so that uploads left by an earlier test are not
// part of the baseline. The one in TearDown comes before the base class's, while the context that
// holds the uploads is still there to delete them in.
class TextureRegistryTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        LMTextureManager::ReleaseInstance();
        before = countGLObjects();
    }
    void TearDown() override {
        LMTextureManager::ReleaseInstance();
        GLTest::TearDown();
    }
    // Makes the instance if there is none, unlike currentTextureRegistry, which answers null;
    // tests that need no instance to exist must not call it first.
    LMTextureManager* registry() { return LMTextureManager::getInstancePtr(); }
    GLObjectCount before;
    // 2 x 2 RGBA, bottom row first.
    std::vector<uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                   0,   0, 255, 255, 255, 255, 255, 128};
};

// Two records are kept: calls is a log in which every registration stays, and the registrations
// hold one entry per name. Tube, registered twice, therefore appears twice in the log but is found
// only as the later id, with its earlier pixel pointer cleared.
TEST_F(TextureRegistryTest, RecordsCallsInOrderAndLaterNamesReplace) {
    registry()->setTextureId("bg", 7, 640, 480);
    registry()->setTextureColor("Noise", pixels.data(), 2, 2);
    registry()->setTexture("Tube", pixels.data(), 2, 1);
    registry()->setTextureId("Tube", 9, 4, 4);

    const auto& calls = Lumora::currentTextureRegistry()->calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, TextureKind::Id);
    EXPECT_EQ(calls[0].name, "bg");
    EXPECT_EQ(calls[0].textureId, 7u);
    EXPECT_EQ(calls[0].width, 640);
    EXPECT_EQ(calls[1].op, TextureKind::Color);
    EXPECT_EQ(calls[1].pixels, pixels.data());
    EXPECT_EQ(calls[2].op, TextureKind::Pixels);
    EXPECT_EQ(calls[2].height, 1);
    EXPECT_EQ(calls[3].name, "Tube");

    const Lumora::TextureRegistration* tube = Lumora::findTextureRegistration("Tube");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->kind, TextureKind::Id);
    EXPECT_EQ(tube->callerTexture, 9u);
    EXPECT_EQ(tube->pixels, nullptr);
    EXPECT_EQ(tube->width, 4);
    const Lumora::TextureRegistration* noise = Lumora::findTextureRegistration("Noise");
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->kind, TextureKind::Color);
    EXPECT_EQ(noise->pixels, pixels.data());
    // Names are matched by case.
    EXPECT_EQ(Lumora::findTextureRegistration("noise"), nullptr);

    LMTextureManager::ReleaseInstance();
    EXPECT_EQ(Lumora::currentTextureRegistry(), nullptr);
    EXPECT_EQ(Lumora::findTextureRegistration("bg"), nullptr);
    // The release took the log too: registry() makes a new instance here, and it starts empty.
    EXPECT_TRUE(registry()->impl()->calls.empty());
}

TEST_F(TextureRegistryTest, ColorDataIsAStableCopy) {
    EXPECT_EQ(registry()->getTextureColor("Noise"), nullptr);
    registry()->setTextureColor("Noise", pixels.data(), 2, 2);
    registry()->setTexture("Tube", pixels.data(), 2, 2);
    // Only setTextureColor gives colour data; the same pixels registered through setTexture do
    // not.
    EXPECT_EQ(registry()->getTextureColor("Tube"), nullptr);

    Lumora::LMTextureColor* color = registry()->getTextureColor("Noise");
    ASSERT_NE(color, nullptr);
    ASSERT_NE(color->pixels, nullptr);
    // The registration keeps the caller's pointer, as the test above shows, while the colour
    // record must have memory of its own.
    EXPECT_NE(static_cast<void*>(color->pixels), static_cast<void*>(pixels.data()));
    EXPECT_EQ(color->width, 2);
    EXPECT_EQ(color->height, 2);
    EXPECT_EQ(color->bytesPerPixel, 4);
    // Top row first: the registered pixels' second row comes first.
    const std::vector<uint8_t> topFirst = {0,   0, 255, 255, 255, 255, 255, 128,
                                           255, 0, 0,   255, 0,   255, 0,   255};
    pixels[0] = 1;  // the caller's later changes do not reach the copy
    EXPECT_EQ(std::vector<uint8_t>(color->pixels, color->pixels + 16), topFirst);

    // Other registrations leave the record where it is; a taker may free
    // the pixels and the registry must not free them again.
    registry()->setTexture("Mask1", pixels.data(), 2, 2);
    EXPECT_EQ(registry()->getTextureColor("Noise"), color);
    // The copy is freed with delete[], and clearing the pointer is what tells the registry that
    // the pixels are gone.
    delete[] color->pixels;
    color->pixels = nullptr;

    // Registering again under the name refreshes the same record.
    registry()->setTextureColor("Noise", pixels.data(), 1, 1);
    EXPECT_EQ(registry()->getTextureColor("Noise"), color);
    ASSERT_NE(color->pixels, nullptr);
    // The 1 written to the caller's pixels above shows up now, since registering again takes a new
    // copy.
    EXPECT_EQ(color->pixels[0], 1);
    EXPECT_EQ(color->width, 1);

    // Any other kind of registration takes the colour data away.
    registry()->setTextureId("Noise", 3, 1, 1);
    EXPECT_EQ(registry()->getTextureColor("Noise"), nullptr);
}

// A null pointer, a zero width or a negative height leaves nothing to copy or upload. The record
// still exists and reports the size exactly as given, even -1, so callers must check pixels and
// not just the record.
TEST_F(TextureRegistryTest, ColorWithoutPixelsKeepsOnlyTheSize) {
    struct Case {
        void* pixels;
        int width, height;
    };
    const Case cases[] = {{nullptr, 8, 4}, {pixels.data(), 0, 4}, {pixels.data(), 2, -1}};
    for (const Case& c : cases) {
        registry()->setTextureColor("Noise", c.pixels, c.width, c.height);
        Lumora::LMTextureColor* color = registry()->getTextureColor("Noise");
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->pixels, nullptr);
        EXPECT_EQ(color->width, c.width);
        EXPECT_EQ(color->height, c.height);
        EXPECT_EQ(resolveTexture("Noise", nullptr, nullptr), 0u);
    }
    EXPECT_EQ(countGLObjects(), before);
}

TEST_F(TextureRegistryTest, ResolveUploadsPixelsOnceOnFirstUse) {
    registry()->setTexture("Tube", pixels.data(), 2, 2);
    registry()->setTextureColor("Noise", pixels.data(), 2, 2);
    EXPECT_EQ(countGLObjects(), before);  // nothing uploaded yet

    int width = 0, height = 0;
    const unsigned tube = resolveTexture("Tube", &width, &height);
    ASSERT_NE(tube, 0u);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // The upload keeps the registered row order, bottom first; only the colour copy is turned
    // over.
    EXPECT_EQ(readTexture(tube, 2, 2), pixels);
    EXPECT_EQ(resolveTexture("Tube", nullptr, nullptr), tube);
    // Resolving twice adds one texture, not two. Noise is still waiting for its own first use.
    EXPECT_EQ(countGLObjects().textures, before.textures + 1);

    const unsigned noise = resolveTexture("Noise", nullptr, nullptr);
    EXPECT_NE(noise, 0u);
    EXPECT_NE(noise, tube);
    // The upload is filed under its context, which is how a later resolve finds it.
    EXPECT_EQ(registry()->impl()->registrations.at("Tube").uploadIn(gl->context()), tube);
}

TEST_F(TextureRegistryTest, ResolveAnswersIdsAndZeroForWhatCannotBeDrawn) {
    int width = -1, height = -1;
    // A failed resolve must set both sizes to 0 instead of leaving the caller's -1, and must not
    // create the registry as a side effect.
    EXPECT_EQ(resolveTexture("bg", &width, &height), 0u);  // no instance
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(Lumora::currentTextureRegistry(), nullptr);  // and none was made

    // No texture 42 was made: an id is answered as registered, with its registered size and no
    // upload.
    registry()->setTextureId("bg", 42, 640, 480);
    registry()->setTexture("Empty", nullptr, 2, 2);
    registry()->setTexture("Flat", pixels.data(), 0, 2);
    EXPECT_EQ(resolveTexture("bg", &width, &height), 42u);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(resolveTexture("Missing", &width, &height), 0u);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(resolveTexture("Empty", nullptr, nullptr), 0u);
    EXPECT_EQ(resolveTexture("Flat", nullptr, nullptr), 0u);
    EXPECT_EQ(resolveTexture(nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(countGLObjects(), before);
}

TEST_F(TextureRegistryTest, ReleaseDeletesOnlyItsOwnTextures) {
    const unsigned callerTexture = makeCallerTexture();
    registry()->setTextureId("bg", callerTexture, 1, 1);
    registry()->setTexture("Tube", pixels.data(), 2, 2);
    registry()->setTextureColor("Noise", pixels.data(), 2, 2);
    ASSERT_NE(resolveTexture("Tube", nullptr, nullptr), 0u);
    ASSERT_NE(resolveTexture("Noise", nullptr, nullptr), 0u);
    ASSERT_EQ(resolveTexture("bg", nullptr, nullptr), callerTexture);
    // Three more than at the start: the caller's texture and the uploads of Tube and Noise.
    EXPECT_EQ(countGLObjects().textures, before.textures + 3);

    LMTextureManager::ReleaseInstance();
    EXPECT_TRUE(glIsTexture(callerTexture));
    EXPECT_EQ(countGLObjects().textures, before.textures + 1);
    GLuint name = callerTexture;
    glDeleteTextures(1, &name);
    EXPECT_EQ(countGLObjects(), before);
}

TEST_F(TextureRegistryTest, ReplacingAnUploadedNameDeletesTheUpload) {
    registry()->setTexture("Mask1", pixels.data(), 2, 2);
    const unsigned first = resolveTexture("Mask1", nullptr, nullptr);
    ASSERT_NE(first, 0u);
    registry()->setTexture("Mask1", pixels.data(), 1, 1);
    // The old upload goes when the name is registered again, not at the next resolve. This has to
    // be checked before that resolve, which could be given the freed number again.
    EXPECT_FALSE(glIsTexture(first));
    int width = 0;
    EXPECT_NE(resolveTexture("Mask1", &width, nullptr), 0u);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(countGLObjects().textures, before.textures + 1);
}

// For a context that was lost: its texture names mean nothing any more, and deleting them could
// hit unrelated textures of the new one. Here the context is in fact still alive, so the forgotten
// texture can be seen to survive.
TEST_F(TextureRegistryTest, ContextChangedForgetsWithoutDeleting) {
    registry()->setTexture("Tube", pixels.data(), 2, 2);
    registry()->setTextureId("bg", 42, 1, 1);
    const unsigned old = resolveTexture("Tube", nullptr, nullptr);
    ASSERT_NE(old, 0u);

    registry()->contextChanged();
    EXPECT_TRUE(glIsTexture(old));
    EXPECT_EQ(registry()->impl()->registrations.at("Tube").uploads.empty(), true);
    EXPECT_EQ(resolveTexture("bg", nullptr, nullptr), 42u);  // the caller's stays
    const unsigned rebuilt = resolveTexture("Tube", nullptr, nullptr);
    EXPECT_NE(rebuilt, 0u);
    // The old texture still holds its number, so the new upload must get another.
    EXPECT_NE(rebuilt, old);
    EXPECT_EQ(readTexture(rebuilt, 2, 2), pixels);

    // Released now, the registry deletes only what it still knows.
    LMTextureManager::ReleaseInstance();
    EXPECT_TRUE(glIsTexture(old));
    EXPECT_FALSE(glIsTexture(rebuilt));
    GLuint name = old;
    glDeleteTextures(1, &name);
    EXPECT_EQ(countGLObjects(), before);
}

// Texture names are only meaningful in their own context. The registry must upload once in each,
// and on release delete only the uploads of the context that is current, or it would delete a
// stranger's texture that has the same number.
TEST_F(TextureRegistryTest, EachContextGetsItsOwnUploadAndKeepsOthersSafe) {
    registry()->setTexture("Tube", pixels.data(), 2, 2);
    const unsigned inFirst = resolveTexture("Tube", nullptr, nullptr);
    ASSERT_NE(inFirst, 0u);
    const unsigned firstOwn = makeCallerTexture();
    {
        // Creating it also makes it current, so the next texture and upload land in the second
        // context.
        testsupport::HeadlessGL second;
        ASSERT_TRUE(second.ok()) << second.error();
        // Names count from 1 in each context, so these two may well carry
        // the numbers of the first context's two textures.
        const unsigned secondOwn = makeCallerTexture();
        const unsigned inSecond = resolveTexture("Tube", nullptr, nullptr);
        ASSERT_NE(inSecond, 0u);
        EXPECT_EQ(readTexture(inSecond, 2, 2), pixels);

        gl->makeCurrent();
        EXPECT_EQ(resolveTexture("Tube", nullptr, nullptr), inFirst);  // no re-upload
        // The first context's upload and firstOwn; the second context's textures are not counted
        // here.
        EXPECT_EQ(countGLObjects().textures, before.textures + 2);
        // Released with the first context current, so inFirst goes while inSecond stays, until its
        // context ends with this scope.
        LMTextureManager::ReleaseInstance();
        EXPECT_FALSE(glIsTexture(inFirst));
        EXPECT_TRUE(glIsTexture(firstOwn));

        second.makeCurrent();
        EXPECT_TRUE(glIsTexture(secondOwn));
        EXPECT_TRUE(glIsTexture(inSecond));
    }
    // The second context was current when it was destroyed, so the first must be made current
    // again before any GL call.
    gl->makeCurrent();
    GLuint name = firstOwn;
    glDeleteTextures(1, &name);
    EXPECT_EQ(countGLObjects(), before);
}

}  // namespace
