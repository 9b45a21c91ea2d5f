/*
 * Checks that a log call becomes one line of priority letter, tag and formatted message, which
 * goes to standard error or to the innermost live capture.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"
#include "platform/LogCapture.h"

TEST(AndroidLog, WritesPriorityLetterTagAndMessageToStandardError) {
    testing::internal::CaptureStderr();
    __android_log_print(platform::kLogError, platform::kLogTag,
                        "NATIVE WARNING: Texture '%s' not found", "bg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "E/kiv.zo: NATIVE WARNING: Texture 'bg' not found\n");
}

TEST(AndroidLog, CaptureCollectsLinesWhileAliveAndNests) {
    platform::LogCapture outer;
    __android_log_print(6, "kiv.zo", "one");
    {
        platform::LogCapture inner;
        __android_log_print(5, "tag", "two %d", 2);
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"W/tag: two 2"});
    }
    // inner is gone by now, so lines reach outer again; "two" went to inner alone.
    __android_log_print(4, "kiv.zo", "three");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"E/kiv.zo: one", "I/kiv.zo: three"}));
}

TEST(AndroidLog, LongMessagesAreCutNotOverrun) {
    platform::LogCapture capture;
    std::string longName(4000, 'x');
    __android_log_print(6, "kiv.zo", "%s", longName.c_str());
    // Where the cut falls is left open: one line must come out, with its start intact and under
    // 1100 characters.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].substr(0, 12), "E/kiv.zo: xx");
    EXPECT_LT(capture.lines()[0].size(), 1100u);
}
