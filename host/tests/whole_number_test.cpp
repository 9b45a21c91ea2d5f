/*
 * Checks which texts host::parseWholeNumber and host::parseSurfaceSize take as a number or a
 * surface size, mostly at the edges of the ranges. Both tests walk a table and compare the
 * returned verdict and the outputs with the row. The outputs are declared anew for each row, so
 * rows do not affect each other and can be added in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/SurfaceSize.h"

// Whole numbers of the command line and the gesture files are checked in 64
// bits, whatever the width of long: on 32-bit targets a limit such as
// 4294967295 does not fit a long.

TEST(WholeNumber, AcceptedUpToTheLimitAndRefusedPastIt) {
    struct Case {
        const char* text;
        uint64_t maximum;
        bool accepted;
        uint64_t value;
    };
    // The limit applies to the value, not to the count of digits: fifteen digits with leading
    // zeros pass as 4294967295, while 4294967296 is refused. 18446744073709551616 is one past
    // UINT64_MAX and would wrap to 0 in unchecked 64-bit arithmetic. In refused rows the last
    // field is not read.
    const Case cases[] = {
        {"0", UINT32_MAX, true, 0},
        {"5", UINT32_MAX, true, 5},
        {"2147483647", UINT32_MAX, true, 2147483647u},
        {"2147483648", UINT32_MAX, true, 2147483648u},
        {"4294967295", UINT32_MAX, true, 4294967295u},
        {"000004294967295", UINT32_MAX, true, 4294967295u},
        {"4294967296", UINT32_MAX, false, 0},
        {"10000000", 10000000, true, 10000000},
        {"10000001", 10000000, false, 0},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
        {"99999999999999999999999", UINT64_MAX, false, 0},
        {"", UINT32_MAX, false, 0},
        {"-1", UINT32_MAX, false, 0},
        {"+1", UINT32_MAX, false, 0},
        {" 1", UINT32_MAX, false, 0},
        {"1 ", UINT32_MAX, false, 0},
        {"0x10", UINT32_MAX, false, 0},
        {"1e3", UINT32_MAX, false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so a refusal that writes to the output shows up below.
        uint64_t value = 12345;
        EXPECT_EQ(host::parseWholeNumber(c.text, c.maximum, value), c.accepted)
            << "'" << c.text << "'";
        EXPECT_EQ(value, c.accepted ? c.value : 12345u)
            << "'" << c.text << "': left alone when refused";
    }
}

TEST(WholeNumber, SurfaceSizesTooLargeAreNamedOutOfRange) {
    struct Case {
        const char* text;
        int width, height;
        const char* error;
    };
    // 4294967360 is 4294967296 + 64: cut to 32 bits it would become 64, a valid side. It gets the
    // message about the form, whereas 1000000000 is still read as a number and named out of range.
    const Case cases[] = {
        {"960x640", 960, 640, ""},
        {"8192x64", 8192, 64, ""},
        {"9000x640", 0, 0, "size 9000x640 is out of range (64 to 8192 pixels a side)"},
        {"1000000000x64", 0, 0, "size 1000000000x64 is out of range (64 to 8192 pixels a side)"},
        {"4294967360x640", 0, 0,
         "size '4294967360x640' is not WIDTHxHEIGHT in pixels, e.g. 960x640"},
        {"640x-480", 0, 0, "size '640x-480' is not WIDTHxHEIGHT in pixels, e.g. 960x640"},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        std::string error;
        // An empty error in the row marks a size that must be accepted.
        EXPECT_EQ(host::parseSurfaceSize(c.text, width, height, error), *c.error == '\0') << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}
