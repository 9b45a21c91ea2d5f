// The movies the host streams its frames into, read back through
// libavformat as a player reads them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/MovieWriter.h"
#include "host/tests/MovieProbe.h"
#include "host/tests/TempFolder.h"

namespace fs = std::filesystem;
using host::Image;
using host::MovieKind;
using host::MovieWriter;

namespace {

// A disc that crosses a gradient from left to right while the picture's
// hue turns from warm to cold, so that the frames differ in where things
// are and in which colours they use.
Image movingDisc(int width, int height, int frame, int frames) {
    Image image(width, height);
    const double t = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    const double cx = (0.15 + 0.7 * t) * width, cy = 0.5 * height, r = 0.2 * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            const double g = double(x) / width;
            p[0] = uint8_t(std::lround((1.0 - t) * (120 + 120 * g)));
            p[1] = uint8_t(std::lround(60 + 80 * double(y) / height));
            p[2] = uint8_t(std::lround(t * (120 + 120 * g)));
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) p[0] = p[1] = p[2] = 245;
            p[3] = 255;
        }
    }
    return image;
}

class MovieWriterTest : public hosttest::TempFolder {
protected:
    MovieWriterTest() : TempFolder("watercolor-movie-test") {}
};

struct MovieCase {
    const char* name;
    MovieKind kind;
    int width, height;  // asked for
    int movieWidth, movieHeight;
    double fps;
    const char* codec;
    double tolerance;  // mean difference of the last frame, 0 to 255
};

TEST_F(MovieWriterTest, FramesDecodeAtTheirSizeRateAndPicture) {
    const MovieCase cases[] = {
        {"odd.mp4", MovieKind::Mp4, 97, 61, 96, 60, 30.0, "h264", 4.0},
        {"even.mp4", MovieKind::Mp4, 80, 48, 80, 48, 24.0, "h264", 4.0},
        // One palette of 127 colours serves every frame of a GIF, here from
        // warm to cold.
        {"odd.gif", MovieKind::Gif, 67, 45, 67, 45, 20.0, "gif", 6.5},
    };
    constexpr int kFrames = 14;
    for (const MovieCase& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        MovieWriter::frameSize(c.kind, c.width, c.height, w, h);
        EXPECT_EQ(w, c.movieWidth);
        EXPECT_EQ(h, c.movieHeight);
        const std::string path = (dir / c.name).string();
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.begin(path, c.kind, w, h, c.fps, 1500, error)) << error;
        for (int f = 0; f < kFrames; ++f) {
            ASSERT_TRUE(writer.add(movingDisc(w, h, f, kFrames), error)) << error;
        }
        EXPECT_EQ(writer.frames(), kFrames);
        ASSERT_TRUE(writer.finish(error)) << error;

        const hosttest::MovieFacts facts = hosttest::probeMovie(path);
        ASSERT_EQ(facts.error, "");
        EXPECT_EQ(facts.codec, c.codec);
        EXPECT_EQ(facts.frames, kFrames);
        EXPECT_EQ(facts.width, w);
        EXPECT_EQ(facts.height, h);
        if (c.kind == MovieKind::Mp4) {
            EXPECT_EQ(facts.pixelFormat, "yuv420p");
        }
        ASSERT_EQ(facts.frameTimes.size(), size_t(kFrames - 1));
        for (double seconds : facts.frameTimes) EXPECT_NEAR(seconds, 1.0 / c.fps, 1e-3);
        // Each end of the run looks like the frame that was given there,
        // and not like the other end.
        const Image first = movingDisc(w, h, 0, kFrames),
                    last = movingDisc(w, h, kFrames - 1, kFrames);
        EXPECT_LT(hosttest::meanDifference(facts.last, last), c.tolerance);
        EXPECT_LT(hosttest::meanDifference(facts.first, first), c.tolerance);
        EXPECT_GT(hosttest::meanDifference(facts.last, first), 5 * c.tolerance);
    }
}

// Four patches of strong colour side by side, where the matrices of BT.601
// and BT.709 part most.
Image colourPatches(int width, int height) {
    Image image(width, height);
    const uint8_t colours[4][3] = {{230, 20, 20}, {20, 210, 40}, {30, 40, 220}, {240, 220, 30}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = colours[x * 4 / width];
            uint8_t* p = image.at(x, y);
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return image;
}

TEST_F(MovieWriterTest, VideoColourTagsAgreeWithItsPixels) {
    const std::string path = (dir / "colours.mp4").string();
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin(path, MovieKind::Mp4, 128, 32, 30.0, 0, error)) << error;
    const Image patches = colourPatches(128, 32);
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(writer.add(patches, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    const hosttest::MovieFacts facts = hosttest::probeMovie(path);
    ASSERT_EQ(facts.error, "");
    EXPECT_EQ(facts.matrix, "bt709");
    EXPECT_EQ(facts.primaries, "bt709");
    EXPECT_EQ(facts.transfer, "iec61966-2-1");
    EXPECT_EQ(facts.range, "tv");
    // Read back through the matrix it is tagged with, each patch keeps its
    // colour; away from the patches' borders, where 4:2:0 blurs.
    for (int patch = 0; patch < 4; ++patch) {
        const int x0 = patch * 32 + 8;
        double sum = 0.0;
        int count = 0;
        for (int y = 4; y < 28; ++y) {
            for (int x = x0; x < x0 + 16; ++x) {
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(facts.last.at(x, y)[c]) - int(patches.at(x, y)[c]));
                count += 3;
            }
        }
        EXPECT_LT(sum / count, 3.0) << "patch " << patch;
    }
}

// Each image of a GIF as its file lays it out: where it goes, how large it
// is, whether it brings a palette of its own, and whether one of its
// colours stands for "as the frame before".
struct GifImage {
    int left, top, width, height;
    bool localPalette;
    bool transparent;
};

std::vector<GifImage> gifImages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    std::vector<GifImage> images;
    auto word = [&](size_t at) { return int(b[at] | (b[at + 1] << 8)); };
    auto skipBlocks = [&](size_t at) {
        while (at < b.size() && b[at] != 0) at += size_t(b[at]) + 1;
        return at + 1;
    };
    if (b.size() < 13) return images;
    size_t at = 13;
    if (b[10] & 0x80) at += size_t(3) << ((b[10] & 7) + 1);
    bool transparent = false;
    while (at < b.size() && b[at] != 0x3B) {
        if (b[at] == 0x21) {
            if (b[at + 1] == 0xF9) transparent = b[at + 3] & 1;
            at = skipBlocks(at + 2);
        } else if (b[at] == 0x2C) {
            const uint8_t flags = b[at + 9];
            images.push_back({word(at + 1), word(at + 3), word(at + 5), word(at + 7),
                              (flags & 0x80) != 0, transparent});
            at += 10;
            if (flags & 0x80) at += size_t(3) << ((flags & 7) + 1);
            at = skipBlocks(at + 1);
            transparent = false;
        } else {
            break;
        }
    }
    return images;
}

TEST_F(MovieWriterTest, GifWritesOnlyWhatChangedUnderOnePalette) {
    // A small square crossing a still gradient.
    auto frame = [](int f) {
        Image image = movingDisc(96, 64, 0, 1);
        for (int y = 28; y < 36; ++y) {
            for (int x = 10 + 3 * f; x < 18 + 3 * f; ++x) {
                uint8_t* p = image.at(x, y);
                p[0] = 20, p[1] = 20, p[2] = 200;
            }
        }
        return image;
    };
    const std::string path = (dir / "square.gif").string();
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin(path, MovieKind::Gif, 96, 64, 30.0, 0, error)) << error;
    constexpr int kFrames = 20;
    for (int f = 0; f < kFrames; ++f) ASSERT_TRUE(writer.add(frame(f), error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    const std::vector<GifImage> images = gifImages(path);
    ASSERT_EQ(images.size(), size_t(kFrames));
    EXPECT_EQ(images[0].width * images[0].height, 96 * 64);
    for (int f = 1; f < kFrames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        // No more than the square's old and new place, in the file's one palette.
        EXPECT_LE(images[size_t(f)].width, 11);
        EXPECT_LE(images[size_t(f)].height, 8);
        EXPECT_FALSE(images[size_t(f)].localPalette);
    }
    const hosttest::MovieFacts facts = hosttest::probeMovie(path);
    ASSERT_EQ(facts.error, "");
    EXPECT_EQ(facts.frames, kFrames);
    EXPECT_LT(hosttest::meanDifference(facts.last, frame(kFrames - 1)), 3.0);
}

// The delays of a GIF's frames in hundredths of a second, from its graphic
// control extensions, in order.
std::vector<int> gifDelays(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::vector<int> delays;
    for (size_t i = 0; i + 6 < bytes.size(); ++i) {
        if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 4) {
            delays.push_back(bytes[i + 4] | (bytes[i + 5] << 8));
            i += 7;
        }
    }
    return delays;
}

TEST_F(MovieWriterTest, GifHoldsItsLastFrameBeforeTheLoopRestarts) {
    const std::string path = (dir / "hold.gif").string();
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin(path, MovieKind::Gif, 40, 30, 25.0, 1500, error)) << error;
    for (int f = 0; f < 5; ++f) ASSERT_TRUE(writer.add(movingDisc(40, 30, f, 5), error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_EQ(gifDelays(path), (std::vector<int>{4, 4, 4, 4, 154}));
}

TEST_F(MovieWriterTest, RefusesWhatItCannotWrite) {
    struct Refusal {
        const char* name;
        MovieKind kind;
        std::string path;
        int width, height;
        const char* error;
    };
    const Refusal refusals[] = {
        {"odd width", MovieKind::Mp4, (dir / "a.mp4").string(), 31, 20, "a video cannot be 31x20"},
        {"no such folder", MovieKind::Gif, (dir / "missing" / "a.gif").string(), 30, 20,
         "cannot write '"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        MovieWriter writer;
        std::string error;
        EXPECT_FALSE(writer.begin(r.path, r.kind, r.width, r.height, 30.0, 0, error));
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << error;
    }
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin((dir / "b.mp4").string(), MovieKind::Mp4, 32, 20, 30.0, 0, error))
        << error;
    EXPECT_FALSE(writer.add(Image(30, 20), error));
    EXPECT_EQ(error, "a 30x20 frame for a 32x20 video");
}

}  // namespace
