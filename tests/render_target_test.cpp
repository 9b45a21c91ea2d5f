// Off-screen render targets: what createTarget makes and what release deletes.

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "component/RenderTarget.h"
#include "component/WaterColorComponent.h"
#include "support/HeadlessGL.h"

namespace {

using testsupport::countGLObjects;
using testsupport::GLObjectCount;

// Starts at -1 because a query GL rejects writes nothing; a failed call then can't pass for
// binding 0 or for a real object name.
GLint getInt(GLenum what) {
    GLint v = -1;
    glGetIntegerv(what, &v);
    return v;
}

// Asks about the texture bound on the active unit, so it must run while the texture under test is
// still bound.
GLint texParameter(GLenum what) {
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
}

// Asks about the framebuffer bound at the time: bind the target first, since the screen has no
// GL_COLOR_ATTACHMENT0.
GLint attachment(GLenum point, GLenum what) {
    GLint v = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &v);
    return v;
}

class RenderTargets : public testsupport::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this return the
        // count would go ahead after a failed set-up.
        if (HasFatalFailure()) return;
        // The baseline, taken before a test makes anything. Tests compare with it after releasing,
        // which shows both a leaked object and one deleted too many.
        start = countGLObjects();
    }
    void TearDown() override {
        // GL holds an error until it is read, so this can report a call made much earlier in the
        // test. It answers for the current context only: a test that switches contexts must switch
        // back before it ends.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLTest::TearDown();
    }
    GLObjectCount start;
};

TEST_F(RenderTargets, CreateTargetMakesAClearedColourTarget) {
    WaterColorComponent component(true, 3);
    // Something else than the target's own clear colour beforehand.
    glClearColor(0.3f, 0.6f, 0.9f, 1.0f);

    // Unequal sides, so that swapped width and height would show in the pixel check below.
    RenderTarget t = component.createTarget(7, 5);

    ASSERT_NE(t.framebuffer, 0u);
    ASSERT_NE(t.texture, 0u);
    ASSERT_NE(t.renderbuffer, 0u);
    // The glIs calls are true only once a name has been bound, so they prove more than the
    // non-zero names above.
    EXPECT_TRUE(glIsFramebuffer(t.framebuffer));
    EXPECT_TRUE(glIsTexture(t.texture));
    EXPECT_TRUE(glIsRenderbuffer(t.renderbuffer));

    // Left behind: screen bound, the texture and the renderbuffer still bound.
    EXPECT_EQ(getInt(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), GLint(t.texture));
    EXPECT_EQ(getInt(GL_RENDERBUFFER_BINDING), GLint(t.renderbuffer));
    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0, 0, 0, 0}));

    // OpenGL ES 2 can sample a texture whose sides are not powers of two, such as 7 x 5, only with
    // clamped edges and a filter without mipmaps.
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // The renderbuffer has no storage and is not attached.
    GLint rbWidth = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &rbWidth);
    EXPECT_EQ(rbWidth, 0);

    // createTarget left the screen bound; the status, the attachment queries and the pixel read
    // all need the target.
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_TEXTURE);
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(t.texture));
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL), 0);
    EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    EXPECT_EQ(attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);

    // Cleared to transparent black over exactly 7 x 5 pixels: the reads past
    // the edge keep the sentinel.
    std::vector<uint8_t> px(8 * 6 * 4, 0x5A);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 8, 6, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The last cleared pixel is (6,4), at byte (4 * 8 + 6) * 4 = 152; column 7 and row 5
            // must still hold 0x5A.
            const uint8_t expected = (x < 7 && y < 5) ? 0x00 : 0x5A;
            const uint8_t* p = &px[(size_t(y) * 8 + x) * 4];
            EXPECT_TRUE(p[0] == expected && p[1] == expected && p[2] == expected &&
                        p[3] == expected)
                << "pixel " << x << "," << y;
        }
    }

    t.release();
    EXPECT_EQ(countGLObjects(), start);
}

TEST_F(RenderTargets, ReleaseDeletesItsNamesAndZeroesThem) {
    WaterColorComponent component(true, 3);
    RenderTarget t = component.createTarget(4, 4);
    // The copy keeps the names, so GL can still be asked about them once release has zeroed those
    // in t.
    const RenderTarget made = t;

    t.release();

    EXPECT_EQ(t.framebuffer, 0u);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.renderbuffer, 0u);
    EXPECT_FALSE(glIsFramebuffer(made.framebuffer));
    EXPECT_FALSE(glIsTexture(made.texture));
    EXPECT_FALSE(glIsRenderbuffer(made.renderbuffer));
    // The component is still alive here, so equal counts also require that it holds no GL objects
    // itself.
    EXPECT_EQ(countGLObjects(), start);

    // A second release must not reach objects that reuse the freed names.
    GLuint reused = 0;
    glGenTextures(1, &reused);
    // A generated name becomes a texture only when first bound; without this, glIsTexture below
    // would be false whatever release did.
    glBindTexture(GL_TEXTURE_2D, reused);
    t.release();
    EXPECT_TRUE(glIsTexture(reused));
    glDeleteTextures(1, &reused);
}

TEST_F(RenderTargets, ReleaseOfAPartialTargetDeletesOnlyWhatItNames) {
    GLuint own = 0, other = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);

    RenderTarget t;
    t.texture = own;
    // Set by hand because createTarget did not make this target: release deletes only when the
    // recorded context is the current one.
    t.context = eglGetCurrentContext();
    t.release();

    EXPECT_EQ(t.texture, 0u);
    EXPECT_FALSE(glIsTexture(own));
    EXPECT_TRUE(glIsTexture(other));
    glDeleteTextures(1, &other);
    EXPECT_EQ(countGLObjects(), start);
}

TEST_F(RenderTargets, ReleaseInAnotherContextForgetsWithoutDeleting) {
    WaterColorComponent component(true, 3);
    RenderTarget t = component.createTarget(4, 4);
    const RenderTarget made = t;
    EXPECT_EQ(t.context, eglGetCurrentContext());

    // Another context, whose own objects carry the same names.
    testsupport::HeadlessGL other(8, 8);
    ASSERT_TRUE(other.ok()) << other.error();
    other.makeCurrent();
    // Enough names to cover those the target got, as both contexts number their objects
    // separately. The assertion below stops the test if they don't overlap, since it would then
    // prove nothing.
    std::vector<GLuint> textures(8), framebuffers(4), renderbuffers(4);
    glGenTextures(8, textures.data());
    glGenFramebuffers(4, framebuffers.data());
    glGenRenderbuffers(4, renderbuffers.data());
    for (GLuint n : textures) glBindTexture(GL_TEXTURE_2D, n);
    for (GLuint n : framebuffers) glBindFramebuffer(GL_FRAMEBUFFER, n);
    for (GLuint n : renderbuffers) glBindRenderbuffer(GL_RENDERBUFFER, n);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(glIsTexture(made.texture) && glIsFramebuffer(made.framebuffer) &&
                glIsRenderbuffer(made.renderbuffer));

    // Deleting goes by name in the current context, so a delete here would hit this context's own
    // objects. The target must drop its names and its context instead.
    t.release();

    EXPECT_EQ(t.framebuffer, 0u);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.renderbuffer, 0u);
    EXPECT_EQ(t.context, nullptr);
    EXPECT_TRUE(glIsTexture(made.texture));
    EXPECT_TRUE(glIsFramebuffer(made.framebuffer));
    EXPECT_TRUE(glIsRenderbuffer(made.renderbuffer));
    // Deleted while the other context is still current; after the switch back the same numbers
    // would mean the fixture's objects.
    glDeleteTextures(8, textures.data());
    glDeleteFramebuffers(4, framebuffers.data());
    glDeleteRenderbuffers(4, renderbuffers.data());

    // Back in the context that made them, the objects are still there.
    gl->makeCurrent();
    EXPECT_TRUE(glIsTexture(made.texture));
    // t has lost its names, so the earlier copy is the only way left to delete the objects. Its
    // recorded context is current again, so this release does delete.
    RenderTarget back = made;
    back.release();
    EXPECT_EQ(countGLObjects(), start);
}

TEST_F(RenderTargets, ForgetDropsNamesWithoutDeleting) {
    WaterColorComponent component(true, 3);
    RenderTarget t = component.createTarget(4, 4);
    // Taken before forget, as the names in it are all that can still free the objects afterwards.
    RenderTarget copy = t;

    t.forget();

    EXPECT_EQ(t.framebuffer, 0u);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.renderbuffer, 0u);
    EXPECT_TRUE(glIsFramebuffer(copy.framebuffer));
    EXPECT_TRUE(glIsTexture(copy.texture));
    EXPECT_TRUE(glIsRenderbuffer(copy.renderbuffer));
    copy.release();
    EXPECT_EQ(countGLObjects(), start);
}

}  // namespace
