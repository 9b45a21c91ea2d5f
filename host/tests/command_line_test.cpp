/*
 * Gives argument lists to the parsers of the render and paint commands and checks either the
 * values they store or the exact sentence they refuse with. Most checks are rows of a table, and
 * each row starts with fresh options, so nothing carries over from the row before. The surface
 * size is tested in two parts: the function that picks it from the option, script and photograph
 * sizes, and the parsing that sets the flag it is given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/Options.h"

// Whole numbers are checked against their limits in 64 bits, so the limits
// hold the same on 32-bit targets, where long cannot hold 4294967295.

TEST(CommandLine, WholeNumbersAcceptedUpToTheirLimits) {
    // What a row expects of every field, not just the one it sets: an option left out has to stay
    // 0.
    struct Case {
        std::vector<std::string> arguments;
        unsigned seed;
        long frames;
        int width;
    };
    // The rows sit at the ends of each range. 2147483648 is the first value a signed 32-bit number
    // can't hold, and the leading zeros show that the value counts, not the number of digits.
    const Case cases[] = {
        {{"--seed", "0"}, 0u, 0, 0},
        {{"--seed", "5"}, 5u, 0, 0},
        {{"--seed=2147483648"}, 2147483648u, 0, 0},
        {{"--seed", "4294967295"}, 4294967295u, 0, 0},
        {{"--seed", "0004294967295"}, 4294967295u, 0, 0},
        {{"--frames", "1"}, 0u, 1, 0},
        {{"--frames", "1000000"}, 0u, 1000000, 0},
        {{"--size", "8192x64"}, 0u, 0, 8192},
    };
    for (const Case& c : cases) {
        host::RenderOptions options;
        std::string error;
        // Stops the test on a refusal, since the fields checked below mean nothing after one.
        ASSERT_TRUE(host::parseRenderOptions(c.arguments, options, error))
            << c.arguments[0] << ": " << error;
        EXPECT_EQ(options.common.seed, c.seed) << c.arguments[0];
        // Searching backwards from position 0 can match only at the start, so both --seed and
        // --seed=2147483648 count. The flag is what tells a seed of 0 from no seed at all.
        EXPECT_EQ(options.common.hasSeed, c.arguments[0].rfind("--seed", 0) == 0) << c.arguments[0];
        EXPECT_EQ(options.frames, c.frames) << c.arguments[0];
        EXPECT_EQ(options.common.width, c.width) << c.arguments[0];
    }
}

TEST(CommandLine, WholeNumbersOutsideTheirLimitsAreRefusedInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--seed", "4294967296"},
         "option --seed: '4294967296' is not a whole number from 0 to 4294967295"},
        {{"--seed", "-1"}, "option --seed: '-1' is not a whole number from 0 to 4294967295"},
        {{"--seed", "+5"}, "option --seed: '+5' is not a whole number from 0 to 4294967295"},
        {{"--seed", " 5"}, "option --seed: ' 5' is not a whole number from 0 to 4294967295"},
        {{"--seed="}, "option --seed: '' is not a whole number from 0 to 4294967295"},
        {{"--frames", "0"}, "option --frames: '0' is not a whole number from 1 to 1000000"},
        {{"--frames", "1000001"},
         "option --frames: '1000001' is not a whole number from 1 to 1000000"},
        {{"--frames", "2147483648"},
         "option --frames: '2147483648' is not a whole number from 1 to 1000000"},
        {{"--size", "9000x640"},
         "option --size: size 9000x640 is out of range (64 to 8192 pixels a side)"},
    };
    for (const Case& c : cases) {
        host::RenderOptions options;
        std::string error;
        EXPECT_FALSE(host::parseRenderOptions(c.arguments, options, error)) << c.arguments[0];
        // The whole text is compared, so a change of wording or of a limit in a message has to be
        // made here as well.
        EXPECT_EQ(error, c.error);
    }
}

// The largest seed is the telling one: it would not survive being held in a signed 32-bit number
// on the way.
TEST(CommandLine, PaintTakesTheSameSeeds) {
    host::PaintOptions options;
    std::string error;
    ASSERT_TRUE(host::parsePaintOptions({"--seed", "4294967295"}, options, error)) << error;
    EXPECT_TRUE(options.common.hasSeed);
    EXPECT_EQ(options.common.seed, 4294967295u);
}

TEST(CommandLine, SizePhotoTakesThePhotographsOwnSizeWithinTheLimit) {
    struct Case {
        const char* what;
        bool photoSize;
        // A pair of zeros stands for a size that was not given. The option is zero in every row,
        // so the rows settle the order among photograph, size line and default.
        int option[2], script[2], photo[2];
        int expected[2];
    } const cases[] = {
        {"photo size, over a size line", true, {0, 0}, {800, 600}, {4000, 3000}, {4000, 3000}},
        {"larger than the limit: longer side scaled to it",
         true,
         {0, 0},
         {0, 0},
         {10000, 5000},
         {8192, 4096}},
        {"portrait beyond the limit", true, {0, 0}, {0, 0}, {6000, 12000}, {4096, 8192}},
        {"without it, the longer side at most 1280",
         false,
         {0, 0},
         {0, 0},
         {4000, 3000},
         {1280, 960}},
        {"no photograph: the size line", true, {0, 0}, {800, 600}, {0, 0}, {800, 600}},
        {"no photograph, no size line", true, {0, 0}, {0, 0}, {0, 0}, {960, 640}},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        // Both sides are scaled by the same ratio. 10000x5000 is brought to 8192, a ratio of
        // 0.8192, and 5000 x 0.8192 = 4096. Without the flag 4000x3000 goes to 1280, a ratio of
        // 0.32, and 3000 x 0.32 = 960.
        host::chooseSurfaceSize(c.option[0], c.option[1], c.script[0], c.script[1], c.photo[0],
                                c.photo[1], width, height, c.photoSize);
        EXPECT_EQ(width, c.expected[0]) << c.what;
        EXPECT_EQ(height, c.expected[1]) << c.what;
    }
    // The word, and a later size in pixels instead.
    host::RenderOptions options;
    std::string error;
    ASSERT_TRUE(host::parseRenderOptions({"--size", "photo"}, options, error)) << error;
    EXPECT_TRUE(options.common.photoSize);
    // The same options are parsed into again with the flag still set, so the size in pixels has to
    // clear it as well as store the width.
    ASSERT_TRUE(host::parseRenderOptions({"--size", "photo", "--size", "640x480"}, options, error))
        << error;
    EXPECT_FALSE(options.common.photoSize);
    EXPECT_EQ(options.common.width, 640);
    host::PaintOptions paint;
    // The word is known to this parser too, but refused with a reason of its own instead of the
    // message for a malformed size.
    EXPECT_FALSE(host::parsePaintOptions({"--size", "photo"}, paint, error));
    EXPECT_EQ(error, "option --size: photo is for render; a window takes WxH");
}
