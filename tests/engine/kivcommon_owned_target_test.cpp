#include <dlfcn.h>

#include <GLES2/gl2.h>

#include <vector>

#include <gtest/gtest.h>

#include "kivcommon/render/gl/OwnedTexture.h"
#include "support/HeadlessGL.h"

// Every completeness check of the process passes through here on its way to
// the GL (the program exports its symbols, so the engine library's calls
// bind to this one). In WebGL each check is a synchronous round trip to the
// GPU process, so how often a target checks is what this counts.
namespace {
int gCompletenessChecks = 0;
}

extern "C" GLenum glCheckFramebufferStatus(GLenum target) {
    using Check = GLenum (*)(GLenum);
    static const Check real = reinterpret_cast<Check>(dlsym(RTLD_NEXT, "glCheckFramebufferStatus"));
    ++gCompletenessChecks;
    return real ? real(target) : 0;
}

namespace {

using testsupport::GLTest;
using OwnedTargetTest = GLTest;

// One bind of the target, at a size, or its forgetting (as after a lost
// context), and how many completeness checks the binds have made so far.
struct Step {
    int width;
    int height;
    bool forget;
    int checksSoFar;
};

// The target checks its framebuffer when it has just made it or given its
// texture a new size, and answers from that check on every other bind; the
// framebuffer it binds is its own, drawn into at the size asked.
TEST_F(OwnedTargetTest, ChecksCompletenessOnlyWhenItsAttachmentChanges) {
    const Step steps[] = {
        {8, 4, false, 1},  {8, 4, false, 1}, {8, 4, false, 1},  {16, 4, false, 2},
        {16, 4, false, 2}, {0, 0, true, 2},  {16, 4, false, 3}, {16, 4, false, 3},
    };
    Lumora::render::OwnedTarget target;
    const int before = gCompletenessChecks;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << s.width << "x" << s.height << (s.forget ? " forget" : ""));
        if (s.forget) {
            target.release();
            continue;
        }
        ASSERT_TRUE(target.bindOrCreate(s.width, s.height));
        EXPECT_EQ(gCompletenessChecks - before, s.checksSoFar);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer.name);
        // Cleared, the far corner reads back the colour: the texture has
        // the size asked for and is the framebuffer's colour.
        glViewport(0, 0, s.width, s.height);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<uint8_t> corner =
            testsupport::readPixels(s.width - 1, s.height - 1, 1, 1);
        EXPECT_EQ(corner, (std::vector<uint8_t>{0, 255, 0, 255}));
    }
    target.release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
