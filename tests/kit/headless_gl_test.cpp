/*
 * Checks the GL fixture itself: its context is current and reports OpenGL ES, a cleared colour
 * reads back, and the object census follows creation and deletion.
 */
#include <gtest/gtest.h>

#include "support/HeadlessGL.h"

using testsupport::GLTest;

TEST_F(GLTest, ContextIsGles2OnTheCurrentThread) {
    EXPECT_EQ(eglGetCurrentContext(), gl->context());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES", 0), 0u) << version;
}

TEST_F(GLTest, ClearedPixelsReadBack) {
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto px = testsupport::readPixels(3, 3, 1, 1);
    EXPECT_EQ(px[0], 255);
    // 0.5 x 255 is 127.5, which may be stored as 127 or 128, so one step either way passes.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, ObjectCensusSeesCreationAndDeletion) {
    auto before = testsupport::countGLObjects();
    GLuint fbo = 0, tex = 0;
    glGenFramebuffers(1, &fbo);
    // glGen* only reserves a name; the object comes into being at the first bind, so both names
    // are bound before the census.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    auto during = testsupport::countGLObjects();
    EXPECT_EQ(during.framebuffers, before.framebuffers + 1);
    EXPECT_EQ(during.textures, before.textures + 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    EXPECT_EQ(testsupport::countGLObjects(), before);
}
