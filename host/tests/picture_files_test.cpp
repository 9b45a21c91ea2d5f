// The picture decoders on the files people bring: JPEGs in print inks,
// phone photographs with an EXIF orientation, WebP stills, and damaged
// files that must be refused rather than painted grey.

#include <gtest/gtest.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/AnimationWriter.h"
#include "host/Image.h"
#include "host/tests/TestPictures.h"

using host::Image;
using hosttest::JpegForm;
using hosttest::JpegInk;

namespace {

enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };
const uint8_t kRed[3] = {220, 30, 30}, kGreen[3] = {30, 200, 40};

// Largest channel difference of the pixel a fifth in from a corner.
int cornerDifference(const Image& image, Corner corner, const uint8_t* colour) {
    const int x = corner == TopLeft || corner == BottomLeft ? image.width / 5 : image.width * 4 / 5;
    const int y = corner == TopLeft || corner == TopRight ? image.height / 5 : image.height * 4 / 5;
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(image.at(x, y)[c]) - int(colour[c])));
    return d;
}

// Largest channel difference over the four quadrants' middles.
int quadrantDifference(const Image& a, const Image& b) {
    int d = 0;
    for (int i = 0; i < 4; ++i) {
        const int x = (i == 1 || i == 2) ? a.width * 3 / 4 : a.width / 4;
        const int y = i >= 2 ? a.height * 3 / 4 : a.height / 4;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
    }
    return d;
}

bool decode(const std::vector<uint8_t>& bytes, Image& out, std::string& error) {
    return host::decodePicture(bytes.data(), bytes.size(), "p", out, error);
}

TEST(PictureFiles, JpegInInksComesOutInColour) {
    const Image source = hosttest::quadrants(64, 48);
    struct Case {
        const char* what;
        JpegForm form;
    };
    const Case cases[] = {
        {"RGB", {JpegInk::Rgb, false, 0}},
        {"CMYK with Adobe marker, inverted", {JpegInk::Cmyk, true, 0}},
        {"CMYK without marker", {JpegInk::Cmyk, false, 0}},
        {"YCCK with Adobe marker", {JpegInk::Ycck, true, 0}},
    };
    for (const Case& c : cases) {
        Image decoded;
        std::string error;
        ASSERT_TRUE(decode(hosttest::encodeJpeg(source, c.form), decoded, error))
            << c.what << ": " << error;
        ASSERT_EQ(decoded.width, 64) << c.what;
        ASSERT_EQ(decoded.height, 48) << c.what;
        EXPECT_LE(quadrantDifference(decoded, source), 8) << c.what;
        EXPECT_EQ(decoded.at(10, 10)[3], 255) << c.what;
    }
}

TEST(PictureFiles, ExifOrientationTurnsThePictureAsViewersDo) {
    // Stored: red top left, green top right, 60 wide and 40 high. Where the
    // two end up on screen for each of the eight orientations.
    struct Case {
        int orientation;
        Corner red, green;
        bool sidesSwapped;
    };
    const Case cases[] = {
        {1, TopLeft, TopRight, false},       {2, TopRight, TopLeft, false},
        {3, BottomRight, BottomLeft, false}, {4, BottomLeft, BottomRight, false},
        {5, TopLeft, BottomLeft, true},      {6, TopRight, BottomRight, true},
        {7, BottomRight, TopRight, true},    {8, BottomLeft, TopLeft, true},
    };
    const Image stored = hosttest::quadrants(60, 40);
    for (const Case& c : cases) {
        Image shown;
        std::string error;
        ASSERT_TRUE(decode(hosttest::encodeJpeg(stored, {JpegInk::Rgb, false, c.orientation}),
                           shown, error))
            << error;
        EXPECT_EQ(shown.width, c.sidesSwapped ? 40 : 60) << "orientation " << c.orientation;
        EXPECT_EQ(shown.height, c.sidesSwapped ? 60 : 40) << "orientation " << c.orientation;
        EXPECT_LE(cornerDifference(shown, c.red, kRed), 8) << "orientation " << c.orientation;
        EXPECT_LE(cornerDifference(shown, c.green, kGreen), 8) << "orientation " << c.orientation;
    }
    // A block that is not EXIF at all, or an orientation out of range, is
    // taken as stored.
    for (int orientation : {0, 9, 200}) {
        std::vector<uint8_t> jpeg = hosttest::encodeJpeg(stored, {JpegInk::Rgb, false, 1});
        const std::vector<uint8_t> block = hosttest::exifWithOrientation(1);
        auto at = std::search(jpeg.begin(), jpeg.end(), block.begin(), block.end());
        ASSERT_NE(at, jpeg.end());
        at[25] = uint8_t(orientation);
        if (orientation == 0) std::fill(at + 6, at + long(block.size()), 0xee);
        Image shown;
        std::string error;
        ASSERT_TRUE(decode(jpeg, shown, error)) << error;
        EXPECT_EQ(shown.width, 60);
        EXPECT_LE(cornerDifference(shown, TopLeft, kRed), 8) << orientation;
    }
}

TEST(PictureFiles, DamagedJpegIsRefusedNotPaintedGrey) {
    const std::vector<uint8_t> whole = hosttest::encodeJpeg(hosttest::quadrants(200, 150));
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + long(whole.size() / 2));
    // A restart marker in the middle of the data, where none belongs.
    std::vector<uint8_t> marked = whole;
    marked[marked.size() / 2] = 0xff;
    marked[marked.size() / 2 + 1] = 0xd3;
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* error;
    };
    const Case cases[] = {
        {"truncated", &truncated, "cannot decode JPEG picture 'p': Premature end of JPEG file"},
        {"stray marker", &marked, "cannot decode JPEG picture 'p': Corrupt JPEG data"},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        EXPECT_FALSE(decode(*c.bytes, out, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

std::vector<uint8_t> encodeWebp(const Image& image, bool lossless) {
    uint8_t* output = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), image.width,
                                                          image.height, image.width * 4, &output)
                                 : WebPEncodeRGBA(image.rgba.data(), image.width, image.height,
                                                  image.width * 4, 90, &output);
    std::vector<uint8_t> bytes(output, output + size);
    WebPFree(output);
    return bytes;
}

std::vector<uint8_t> withExifChunk(const std::vector<uint8_t>& webp, int orientation) {
    const WebPData image = {webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    // The chunk holds the TIFF data without the marker's "Exif" header.
    const std::vector<uint8_t> exif = hosttest::exifWithOrientation(orientation);
    const WebPData chunk = {exif.data() + 6, exif.size() - 6};
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    WebPData assembled;
    WebPMuxAssemble(mux, &assembled);
    std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return bytes;
}

TEST(PictureFiles, WebpStillsAreReadAnimationsRefused) {
    const Image source = hosttest::quadrants(48, 32);
    Image out;
    std::string error;
    ASSERT_TRUE(decode(encodeWebp(source, true), out, error)) << error;
    EXPECT_EQ(out.rgba, source.rgba);  // lossless: every byte
    ASSERT_TRUE(decode(encodeWebp(source, false), out, error)) << error;
    EXPECT_LE(quadrantDifference(out, source), 12);
    ASSERT_TRUE(decode(withExifChunk(encodeWebp(source, true), 6), out, error)) << error;
    EXPECT_EQ(out.width, 32);
    EXPECT_EQ(out.height, 48);
    EXPECT_EQ(cornerDifference(out, TopRight, kRed), 0);

    host::AnimationWriter writer;
    std::vector<uint8_t> animation;
    ASSERT_TRUE(writer.begin(48, 32, 10.0, error)) << error;
    ASSERT_TRUE(writer.add(source, error)) << error;
    Image turned = source;
    host::flipRows(turned);
    ASSERT_TRUE(writer.add(turned, error)) << error;
    ASSERT_TRUE(writer.finish(100, animation, error)) << error;
    const std::vector<uint8_t> still = encodeWebp(source, false);
    const std::vector<uint8_t> truncated(still.begin(), still.begin() + long(still.size() / 2));
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* error;
    };
    const Case cases[] = {
        {"animation", &animation, "picture 'p' is an animated WebP; a still picture is needed"},
        {"truncated", &truncated, "cannot decode WebP picture 'p': "},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decode(*c.bytes, out, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

// What a PNG says of its colours, besides its samples.
enum class PngColours { None, Linear, Srgb };

void appendPngBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG of 16 bits a channel through libpng's full writer, which, unlike
// the simplified one, can leave out the gAMA chunk as other programs do.
// Each sample is the 8-bit value times 257, or with Linear the value's
// linear light by the power 2.2, the curve libpng encodes linear light with.
std::vector<uint8_t> encodePng16(const Image& image, int colourType, PngColours colours) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendPngBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 16, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours == PngColours::Linear) png_set_gAMA_fixed(png, info, PNG_FP_1);
    if (colours == PngColours::Srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * channels * 2);
    auto sample = [&](int value) {
        if (colours != PngColours::Linear) return value * 257;
        const double c = value / 255.0;
        const double linear = std::pow(c, 2.2);
        return static_cast<int>(std::lround(linear * 65535.0));
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            int values[4] = {p[0], p[1], p[2], p[3]};
            if (channels <= 2) values[1] = p[3];  // grey and alpha: the red channel is the grey
            for (int c = 0; c < channels; ++c) {
                // Alpha is linear whatever the colours are.
                const bool alpha = (channels == 2 && c == 1) || c == 3;
                const int v = alpha ? values[c] * 257 : sample(values[c]);
                row[static_cast<size_t>(x * channels + c) * 2] = uint8_t(v >> 8);
                row[static_cast<size_t>(x * channels + c) * 2 + 1] = uint8_t(v & 0xff);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

TEST(PictureFiles, SixteenBitPngWithoutColourInformationIsSrgb) {
    // The same colours as the 8-bit quadrants, grey where the form has no
    // colour; at 16 bits a sample is read back within one level whatever
    // the file says of its colours, as long as it says what they are.
    Image colour = hosttest::quadrants(40, 30);
    Image grey = colour;
    for (size_t i = 0; i < grey.rgba.size(); i += 4)
        grey.rgba[i + 1] = grey.rgba[i + 2] = grey.rgba[i];
    struct Case {
        const char* what;
        int colourType;
        PngColours colours;
        const Image* expected;
    };
    const Case cases[] = {
        {"RGB, no colour chunk", PNG_COLOR_TYPE_RGB, PngColours::None, &colour},
        {"RGBA, no colour chunk", PNG_COLOR_TYPE_RGB_ALPHA, PngColours::None, &colour},
        {"grey, no colour chunk", PNG_COLOR_TYPE_GRAY, PngColours::None, &grey},
        {"grey and alpha, no colour chunk", PNG_COLOR_TYPE_GRAY_ALPHA, PngColours::None, &grey},
        {"RGB, sRGB chunk", PNG_COLOR_TYPE_RGB, PngColours::Srgb, &colour},
        {"RGB, linear gAMA", PNG_COLOR_TYPE_RGB, PngColours::Linear, &colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = encodePng16(*c.expected, c.colourType, c.colours);
        ASSERT_FALSE(bytes.empty());
        Image out;
        std::string error;
        ASSERT_TRUE(decode(bytes, out, error)) << error;
        ASSERT_EQ(out.width, c.expected->width);
        ASSERT_EQ(out.height, c.expected->height);
        int worst = 0;
        for (size_t i = 0; i < out.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(out.rgba[i]) - int(c.expected->rgba[i])));
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
