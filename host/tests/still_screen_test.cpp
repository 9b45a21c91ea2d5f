// When a render may take the screen as still.

#include <gtest/gtest.h>

#include <string>

#include "host/StillScreen.h"

namespace {

host::Image shade(uint8_t level) {
    host::Image image(4, 3);
    for (uint8_t& b : image.rgba) b = level;
    return image;
}

TEST(StillScreen, StillOnlyAfterThirtyOneUnchangedFramesInARow) {
    struct Case {
        const char* what;
        std::string levels;  // one picture a frame, by its shade
        long stillAt;        // the frame take first answers true; -1: never
        long since;
    } const cases[] = {
        {"one picture throughout", std::string(40, 'a'), 31, 0},
        {"thirty repeats are not enough", std::string(31, 'a'), -1, 0},
        {"a change starts the count again", std::string(20, 'a') + "b" + std::string(31, 'b'), 51,
         20},
        {"a change back counts as a change", std::string(20, 'a') + "b" + std::string(40, 'a'), 52,
         21},
        {"every frame new", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", -1, 41},
    };
    for (const Case& c : cases) {
        host::StillScreen still;
        long stillAt = -1;
        for (size_t frame = 0; frame < c.levels.size(); ++frame) {
            if (still.take(long(frame), shade(uint8_t(c.levels[frame]))) && stillAt < 0)
                stillAt = long(frame);
        }
        EXPECT_EQ(stillAt, c.stillAt) << c.what;
        EXPECT_EQ(still.since(), c.since) << c.what;
    }
    // A picture of another size is another picture, whatever its bytes.
    host::StillScreen still;
    host::Image wide(6, 2);
    for (long frame = 0; frame < 40; ++frame) {
        EXPECT_FALSE(still.take(frame, frame % 2 ? wide : shade(0))) << frame;
    }
}

}  // namespace
