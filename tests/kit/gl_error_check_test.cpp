// The fixture's GL error check: an error in the context fails the test that
// made it, through the debug callback where the context has one and
// through polling otherwise.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/HeadlessGL.h"

namespace {

using testsupport::GLErrorCheck;

class GLErrorChecks : public testsupport::GLTest {};

// 0x1234 is no texture target.
void badCall() { glBindTexture(GLenum(0x1234), 0); }

TEST_F(GLErrorChecks, CallbackFailsTheTestAtTheCall) {
    if (errorCheck != GLErrorCheck::DebugCallback)
        GTEST_SKIP() << "no GL_KHR_debug in this context";
    EXPECT_NONFATAL_FAILURE(badCall(), "GL error: GL_INVALID_ENUM");
    // Reported once: a poll afterwards does not report it again, or this
    // test would fail.
    testsupport::checkGLErrors("after the call");
}

TEST_F(GLErrorChecks, PollingFailsTheTestWhereItLooks) {
    ASSERT_EQ(testsupport::watchGLErrors(true), GLErrorCheck::Polling);
    EXPECT_NONFATAL_FAILURE(
        {
            badCall();
            testsupport::checkGLErrors("after the bad call");
        },
        "GL error GL_INVALID_ENUM (0x0500) after the bad call");
}

TEST_F(GLErrorChecks, PollingAtTheEndCatchesWhatNoFrameCheckSaw) {
    ASSERT_EQ(testsupport::watchGLErrors(true), GLErrorCheck::Polling);
    badCall();
    EXPECT_NONFATAL_FAILURE(GLTest::TearDown(),
                            "GL error GL_INVALID_ENUM (0x0500) by the end of the test");
}

}  // namespace
