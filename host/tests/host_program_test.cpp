// Runs the built watercolor-host as a user would and looks at what it
// leaves behind.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/demux.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/Image.h"
#include "host/tests/MovieProbe.h"
#include "host/tests/ProgramRun.h"
#include "host/tests/TestLandscape.h"
#include "host/tests/TestPictures.h"

namespace fs = std::filesystem;

namespace {

using hosttest::listTree;
using hosttest::Outcome;
using hosttest::quote;
using hosttest::readText;
using hosttest::writeText;

// Counts newline characters, so text after the last newline adds nothing: "a\nb" gives 1 and
// "a\nb\n" gives 2. The tests compare the result with 1 to demand that an error is a single line
// that ends properly.
int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// A cross build starts the program through the emulator that runs the tests.
std::string emulator() {
    // The dereference looks at the macro's first character, so an empty string yields no prefix.
    // Otherwise the path is quoted for the shell, and the trailing space parts it from the program
    // that follows.
    return *WATERCOLOR_HOST_EMULATOR ? quote(WATERCOLOR_HOST_EMULATOR) + " " : "";
}

// GoogleTest builds a new fixture object for each test. The helpers lean on two things from the
// base class: dir, the folder in which the tests keep their files, and run, which starts the
// program and hands back its exit status, standard output and standard error as an Outcome.
class HostProgram : public hosttest::ProgramRun {
protected:
    HostProgram() : ProgramRun("watercolor-host-test", WATERCOLOR_HOST_PROGRAM, emulator()) {}

    // A quick render at a small size; extra arguments follow.
    Outcome render(const fs::path& out, std::vector<std::string> extra = {}) {
        // The fixed arguments come first and the extras last, so an option in extra that takes
        // several values, such as --bg with a list of photographs, keeps them together at the end
        // of the line.
        std::vector<std::string> arguments = {"render", "--quiet", "--out", out.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    }

    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. A
    // picture that cannot be loaded marks the test as failed, but the caller still goes on with
    // whatever image holds, so callers that index by known coordinates assert the size first.
    host::Image loadPng(const fs::path& path) {
        host::Image image;
        std::string error;
        EXPECT_TRUE(host::loadPicture(path.string(), image, error)) << error;
        return image;
    }

    // Writes the script and returns its path, so that a call can stand right inside an argument
    // list. The name may lead into a subfolder, as "rec/session.txt" does; the tests that do this
    // create the folder beforehand.
    fs::path gestures(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        writeText(path, text);
        return path;
    }
};

// Mean absolute difference of the colour channels over a square.
double meanDifference(const host::Image& a, const host::Image& b, int cx, int cy, int half) {
    // The window runs from centre - half up to but not including centre + half, and is clipped to
    // a. With half = 6 that is 12 x 12 pixels and 432 channel values. Only a's size bounds the
    // loops, so b must be at least as large. Alpha is left out.
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(0, cy - half); y < std::min(a.height, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x < std::min(a.width, cx + half); ++x) {
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            count += 3;
        }
    }
    // A window wholly outside the picture covers no pixels; it reports 0, which reads as "no
    // difference", instead of dividing by zero.
    return count ? sum / count : 0.0;
}

// Fraction of pixels whose colour differs by more than a small tolerance.
double changedFraction(const host::Image& a, const host::Image& b) {
    // The loops follow a's size, so both pictures must have the same dimensions for the fraction
    // to mean anything.
    long changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
            // The largest single channel decides, not the sum: a pixel off by 12 in all three
            // channels is unchanged, while one off by 13 in a single channel counts.
            changed += d > 12;
        }
    }
    return double(changed) / (double(a.width) * a.height);
}

// The -1 defaults mark values that were not found. Frame numbers start at 0, so 0 could not serve
// as that mark.
struct SummaryLine {
    long frames = -1;
    long restFrame = -1;
    double medianMs = -1;
};

// Pulls the numbers out of the summary that a render prints. Text that does not match leaves all
// three fields at -1, so a changed wording shows up as a failed comparison in the test and not as
// a crash here.
SummaryLine parseSummary(const std::string& out) {
    // Group 1 is the frame count, group 2 the state of the scene, group 3 the rest frame inside it
    // and group 4 the median time. The lazy stretch before ", median" lets further text stand
    // there but cannot cross into another line. Being static, the expression is built once.
    static const std::regex line(
        R"(rendered (\d+) frames at \d+x\d+, (at rest from frame (\d+)|not at rest)[^\n]*?, median ([0-9.]+) ms per frame)");
    std::smatch m;
    SummaryLine s;
    if (std::regex_search(out, m, line)) {
        s.frames = std::stol(m[1]);
        // Group 3 takes part only in the "at rest from frame" branch. For "not at rest" it is
        // unmatched and converts to an empty string, on which stol would throw, hence the test
        // first.
        s.restFrame = m[3].matched ? std::stol(m[3]) : -1;
        s.medianMs = std::stod(m[4]);
    }
    return s;
}

// What the tests need to know of an animated WebP. ok stays false unless the file opens and its
// frames decode to the end; loops starts at -1 because 0 is a real value that means endless
// repetition.
struct AnimationInfo {
    int width = 0, height = 0, frames = 0, loops = -1;
    int endMilliseconds = 0;  // when the last frame ends
    bool ok = false;
};

AnimationInfo readAnimation(const fs::path& path) {
    const std::string bytes = readText(path);
    // WebPData is only a pointer and a length into bytes. The decoder reads from that memory while
    // it decodes, so bytes must live until the decoder is deleted.
    WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    AnimationInfo info;
    // Data that is not a usable WebP gives no decoder. The untouched defaults go back with ok
    // still false, and there is nothing to delete.
    if (!decoder) return info;
    WebPAnimInfo anim;
    if (WebPAnimDecoderGetInfo(decoder, &anim)) {
        info.width = int(anim.canvas_width);
        info.height = int(anim.canvas_height);
        info.loops = int(anim.loop_count);
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        // Set before the loop and taken back at the first frame that fails, so a file cut short in
        // the middle is not reported as good although its header was readable.
        info.ok = true;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            // pixels points at a buffer that belongs to the decoder, so it is not freed here. The
            // timestamp is in milliseconds and marks the end of the frame, that is, the sum of the
            // durations so far.
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                info.ok = false;
                break;
            }
            ++info.frames;
            // Overwritten on each pass, so what remains after the loop is the length of the whole
            // animation. Three frames of 67, 67 and 1500 ms leave 1634.
            info.endMilliseconds = timestamp;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return info;
}

// A function returning void, as ASSERT_TRUE requires. A failed write ends just this helper: the
// test is marked as failed but continues after the call.
void writeJpeg(const fs::path& path, const host::Image& image) {
    ASSERT_TRUE(hosttest::writeBytes(path.string(), hosttest::encodeJpeg(image)));
}

using hosttest::quadrants;

// A PNG whose header claims the given size and that holds no pixel data.
std::string pngHeaderOnly(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // PNG stores its numbers with the high byte first, whatever the machine's own order. 100000 is
    // 0x000186A0 and becomes the bytes 00 01 86 A0.
    auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The chunk length 13 is four bytes of width, four of height and the five that follow. Those
    // five contain zero bytes, so the string needs its explicit length; built from a plain literal
    // it would end at the first zero.
    png += be(13) + "IHDR" + be(width) + be(height) + std::string("\x08\x06\x00\x00\x00", 5);
    png += be(0);  // the CRC is never reached: the size is refused first
    return png;
}

// Renders the built-in demonstration and checks that the summary, the two files and their timing
// agree with one another. At 15 fps one frame in four goes into the animation, and without --scale
// it comes out at half the surface's width and height.
TEST_F(HostProgram, DemonstrationWritesPictureAndAnimation) {
    const fs::path out = dir / "demo";
    const Outcome r = render(out, {"--size", "320x200", "--seed", "5", "--fps", "15"});
    ASSERT_EQ(r.status, 0) << r.err;
    const SummaryLine s = parseSummary(r.out);
    // Asserted, because the limits further down are computed from this count; a summary that could
    // not be parsed would bring in -1.
    ASSERT_GT(s.frames, 300) << r.out;
    // It stops on the frame on which the scene came to rest.
    EXPECT_EQ(s.restFrame, s.frames - 1) << r.out;
    EXPECT_GT(s.medianMs, 0.0);
    EXPECT_NE(r.out.find("picture:   " + (out / "final.png").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("animation: " + (out / "animation.webp").string()), std::string::npos)
        << r.out;

    const host::Image final = loadPng(out / "final.png");
    EXPECT_EQ(final.width, 320);
    EXPECT_EQ(final.height, 200);
    const AnimationInfo anim = readAnimation(out / "animation.webp");
    // The decoded numbers below mean nothing unless the file was read to its end.
    ASSERT_TRUE(anim.ok);
    EXPECT_EQ(anim.width, 160);
    EXPECT_EQ(anim.height, 100);
    // A loop count of 0 is how WebP says that the animation repeats without end.
    EXPECT_EQ(anim.loops, 0);
    // 15 of every 60 frames and the last one, so it plays in real time, and
    // the final picture is held for a moment and a half. The encoder merges
    // frames that repeat; the summary says what the file holds.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex(R"(\((\d+) frames, 160x100, 15 fps, ([0-9.]+) s\))")))
        << r.out;
    // Both numbers count frames after the merging: m[1] is what the program claims, anim.frames
    // what the decoder found in the file.
    EXPECT_EQ(std::stoi(m[1]), anim.frames);
    EXPECT_LT(anim.frames, s.frames / 4);  // the fade-out's end and the rest repeat
    // The summary gives seconds, the decoder milliseconds. Rounding the seconds to a tenth can
    // shift the value by up to 50 ms, which the tolerance allows.
    EXPECT_NEAR(std::stod(m[2]) * 1000.0, anim.endMilliseconds, 50.0);
    // A run of 600 frames would give 150 animation frames of 66.7 ms, so 10000 ms, and 11500 ms
    // with the hold. Two frame lengths of slack, about 133 ms, absorb the rounding of the division
    // by four and the extra last frame.
    EXPECT_NEAR(anim.endMilliseconds, s.frames / 4.0 * 1000.0 / 15.0 + 1500.0, 2 * 1000.0 / 15.0);
    // Nothing half-written is left beside the results.
    for (const auto& entry : fs::directory_iterator(out)) {
        // Just two names are accepted, so a work folder, a temporary file or a frames folder that
        // nobody asked for fails here.
        EXPECT_TRUE(entry.path().filename() == "final.png" ||
                    entry.path().filename() == "animation.webp")
            << entry.path();
    }

    // The demonstration leaves paint: its picture is not the bare background.
    const Outcome bare = render(
        dir / "bare", {"--size", "320x200", "--gestures", gestures("none.txt", "").string()});
    ASSERT_EQ(bare.status, 0) << bare.err;
    // The bare render has the same size but an empty gesture file, so a difference comes from the
    // demonstration's strokes. 2 % of 320 x 200 is 1280 pixels.
    EXPECT_GT(changedFraction(final, loadPng(dir / "bare" / "final.png")), 0.02);
}

// Compares whole files and not pixels, so the encoders must be repeatable as well as the painting:
// a time stamp or an uninitialised byte in a file would break the equality.
TEST_F(HostProgram, SameSeedGivesIdenticalBytes) {
    const std::vector<std::string> common = {"--size", "256x160", "--scale", "0.25"};
    // Everything but the seed and the output folder stays the same between the runs, so a
    // difference can be laid at the seed's door.
    auto withSeed = [&](const std::string& name, const std::string& seed) {
        std::vector<std::string> a = common;
        a.push_back("--seed");
        a.push_back(seed);
        const Outcome r = render(dir / name, a);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    withSeed("a", "42");
    withSeed("b", "42");
    withSeed("c", "43");
    EXPECT_EQ(readText(dir / "a" / "final.png"), readText(dir / "b" / "final.png"));
    EXPECT_EQ(readText(dir / "a" / "animation.webp"), readText(dir / "b" / "animation.webp"));
    // The seed is what decides: another seed picks other masks and sizes.
    EXPECT_NE(readText(dir / "a" / "final.png"), readText(dir / "c" / "final.png"));
}

// A single tap must leave paint at its own position and nowhere near the opposite corner. The same
// surface without gestures is the reference, so the pattern of the background cancels out.
TEST_F(HostProgram, TapPaintsAtItsPointOnly) {
    const fs::path tap = gestures("tap.txt",
                                  "size 320x240\n"
                                  "# one tap left of the middle\n"
                                  "0 down 0.25 0.5\n"
                                  "4 up 0.25 0.5\n");
    const Outcome painted = render(dir / "tap", {"--gestures", tap.string(), "--no-animation"});
    ASSERT_EQ(painted.status, 0) << painted.err;
    const Outcome bare =
        render(dir / "bare",
               {"--gestures", gestures("none.txt", "size 320x240\n").string(), "--no-animation"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    const SummaryLine s = parseSummary(painted.out);
    EXPECT_GT(s.frames, 30) << painted.out;                      // the drop lives, then dries
    EXPECT_EQ(parseSummary(bare.out).restFrame, 1) << bare.out;  // rests once set up

    const host::Image a = loadPng(dir / "tap" / "final.png"),
                      b = loadPng(dir / "bare" / "final.png");
    // The probe positions below are pixels of a 320 x 240 surface, so the size that the script's
    // header asks for has to hold before they are used.
    ASSERT_EQ(a.width, 320);
    ASSERT_EQ(a.height, 240);
    // The tap at 0.25, 0.5 lies at pixel 80, 120, since 0.25 x 320 = 80 and 0.5 x 240 = 120. The
    // second probe, at 300, 20, is 220 pixels further right and 100 higher up.
    EXPECT_GT(meanDifference(a, b, 80, 120, 6), 6.0);
    EXPECT_LT(meanDifference(a, b, 300, 20, 10), 2.0);
    EXPECT_FALSE(fs::exists(dir / "tap" / "animation.webp"));
}

// Feeds a picture of four coloured quadrants through both file formats and through different sizes
// and fits, with no gestures, so the final picture should be the background alone.
TEST_F(HostProgram, PhotographBecomesTheBackground) {
    const host::Image photo = quadrants(400, 300);
    std::string error;
    ASSERT_TRUE(host::savePng((dir / "photo.png").string(), photo, error)) << error;
    writeJpeg(dir / "photo.jpg", photo);
    const std::string none = gestures("none.txt", "").string();

    struct Case {
        const char* file;
        std::vector<std::string> extra;
        int width, height;
    };
    // The two cases without --size show that the surface takes the photograph's dimensions. For
    // 300x300 the 400 x 300 photograph already has the right height, so covering the surface drops
    // 50 columns on each side and leaves the quadrant borders in the middle.
    const Case cases[] = {
        {"photo.png", {}, 400, 300},                     // the photograph's own size
        {"photo.jpg", {}, 400, 300},                     // the same as JPEG
        {"photo.png", {"--size", "300x300"}, 300, 300},  // cover: cut left and right
        {"photo.jpg", {"--size", "200x100", "--fit", "stretch"}, 200, 100},
        {"photo.png", {"--size", "256x256", "--fit", "keep"}, 256, 256},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder of its own for each case, so that a render which writes nothing cannot pass on
        // the picture of the case before.
        const fs::path out = dir / ("out" + std::to_string(n++));
        std::vector<std::string> arguments = {"--bg", (dir / c.file).string(), "--gestures", none,
                                              "--no-animation"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const Outcome r = render(out, arguments);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const host::Image final = loadPng(out / "final.png");
        // Asserted before the pixels are read, because the probes are computed from the expected
        // size and would otherwise index a picture of another shape.
        ASSERT_EQ(final.width, c.width) << c.file;
        ASSERT_EQ(final.height, c.height) << c.file;
        // Each quadrant keeps its colour, so the picture is neither flipped
        // nor shifted.
        const int probes[4][2] = {{c.width / 5, c.height / 5},
                                  {c.width * 4 / 5, c.height / 5},
                                  {c.width * 4 / 5, c.height * 4 / 5},
                                  {c.width / 5, c.height * 4 / 5}};
        // The reference is drawn afresh at the target size instead of being scaled. That serves
        // every fit in the table, because each leaves the borders in the middle and the probes sit
        // a fifth of the way in: at x = 80 and 320 for a width of 400, far from the border at 200.
        const host::Image expected = quadrants(c.width, c.height);
        for (const auto& p : probes) {
            EXPECT_LT(meanDifference(final, expected, p[0], p[1], 3), 16.0)
                << c.file << " at " << p[0] << "," << p[1];
        }
    }
}

// A gesture file may carry the size, seed, background and fit in its first lines. The test shows
// that these lines act like the options, that options win over them, and that a relative picture
// path is looked up from the script's own folder.
TEST_F(HostProgram, GestureHeaderStandsInForOptions) {
    // The subfolder has to exist before the photograph and the script are written into it.
    fs::create_directory(dir / "rec");
    std::string error;
    ASSERT_TRUE(host::savePng((dir / "rec" / "photo.png").string(), quadrants(400, 300), error))
        << error;
    const std::string events = "0 down 0.4 0.5\n3 up 0.4 0.5\n";
    // The photograph is named beside the file, as a recording moved with
    // its pictures would.
    const fs::path recorded =
        gestures("rec/session.txt", "size 300x150\nseed 9\nbg photo.png\nfit stretch\n" + events);
    const fs::path plain = gestures("plain.txt", events);
    // Forty frames are plenty for events that end at frame 3, and a fixed count makes the compared
    // renders stop at the same moment.
    const std::vector<std::string> quick = {"--no-animation", "--frames", "40"};
    // Appends the common options, renders into a folder called name and returns the picture's
    // bytes. It checks the status with EXPECT because it has a value to return.
    auto finalBytes = [&](const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), quick.begin(), quick.end());
        const Outcome r = render(dir / name, arguments);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return readText(dir / name / "final.png");
    };
    const std::string replayed = finalBytes("replay", {"--gestures", recorded.string()});
    // The same settings given as options, with a script that holds nothing but the events and an
    // absolute path to the photograph.
    const std::string spelled =
        finalBytes("spelled", {"--gestures", plain.string(), "--size", "300x150", "--seed", "9",
                               "--bg", (dir / "rec" / "photo.png").string(), "--fit", "stretch"});
    // Without this, two empty results would compare equal below and the test would pass although
    // nothing had been painted.
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed, spelled);
    // Each option on the command line wins over its header line.
    EXPECT_NE(finalBytes("seed", {"--gestures", recorded.string(), "--seed", "10"}), replayed);
    // The header asks for stretch. Covering 300 x 150 with a 400 x 300 photograph cuts some of it
    // off instead of squeezing it, so the pictures must differ.
    EXPECT_NE(finalBytes("fit", {"--gestures", recorded.string(), "--fit", "cover"}), replayed);
    // The width is still the header's 300, so overriding one setting leaves the others of the
    // header in force.
    EXPECT_EQ(loadPng(dir / "fit" / "final.png").width, 300);
    finalBytes("size", {"--gestures", recorded.string(), "--size", "200x100"});
    EXPECT_EQ(loadPng(dir / "size" / "final.png").width, 200);
    // This folder holds no photo.png, though one exists under rec. The message must name the path
    // under other, which proves that the lookup starts from the script in use.
    fs::create_directory(dir / "other");
    const Outcome missing =
        render(dir / "gone", {"--gestures", gestures("other/s.txt", "bg photo.png\n").string()});
    EXPECT_EQ(
        missing.err.rfind(
            "watercolor-host: cannot read picture '" + (dir / "other" / "photo.png").string(), 0),
        0u)
        << missing.err;
}

// For each script the painted render is compared with a bare one of the same final size, near the
// spot where the early input should have left paint.
TEST_F(HostProgram, GesturesDuringTheScenesSetUpAreNotLost) {
    // The scene spends its first two frames after (re)initialisation on its
    // set-up, which clears what came before; a script may start at once.
    std::string drag = "size 320x200\n0 down 0.1 0.5\n";
    // Step i is at x = 0.1 + 0.02 i on frame i, so the drag runs from 0.12 on frame 1 to 0.90 on
    // frame 40 with one move per frame and no gap.
    for (int i = 1; i <= 40; ++i)
        drag += std::to_string(i) + " move " + std::to_string(0.1 + 0.02 * i) + " 0.5\n";
    drag += "41 up 0.9 0.5\n";
    struct Case {
        const char* what;
        std::string script;
        std::string bare;  // the same surface without paint
        int x, y;          // where the paint must be, in pixels
        const char* frames;
    };
    // The probes follow from the positions: 0.30 x 800 = 240 and 0.40 x 600 = 240 for the first
    // tap. For the drag, x = 64 is 0.2 of 320, which the pointer reaches on frame 5, so the early
    // part of the stroke is what counts. In the last two cases the tap shares frame 10 with the
    // event that starts the set-up again.
    const Case cases[] = {
        // The host reference's example gesture file starts at frame 0.
        {"tap at frame 0", "size 800x600\n0 down 0.30 0.40\n6 up 0.30 0.40\n", "size 800x600\n",
         240, 240, "20"},
        {"quick tap in the set-up", "size 320x200\n0 down 0.5 0.5\n1 up 0.5 0.5\n",
         "size 320x200\n", 160, 100, "20"},
        {"drag from frame 0", drag, "size 320x200\n", 64, 100, "30"},
        {"tap as the new size comes",
         "size 320x200\n10 reinit 256x160\n10 down 0.5 0.5\n11 up 0.5 0.5\n", "size 256x160\n", 128,
         80, "30"},
        {"tap as a new context comes",
         "size 320x200\n10 context-lost\n10 down 0.5 0.5\n11 up 0.5 0.5\n", "size 320x200\n", 160,
         100, "30"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "case" + std::to_string(n++);
        const Outcome painted =
            render(dir / name, {"--gestures", gestures(name + ".txt", c.script).string(),
                                "--no-animation", "--frames", c.frames, "--seed", "3"});
        ASSERT_EQ(painted.status, 0) << c.what << ": " << painted.err;
        // Runs for the same number of frames at the size the painted run ends with; for the reinit
        // case that is 256x160 and not the script's first size.
        const Outcome bare = render(dir / (name + "-bare"),
                                    {"--gestures", gestures(name + "-bare.txt", c.bare).string(),
                                     "--no-animation", "--frames", c.frames});
        ASSERT_EQ(bare.status, 0) << c.what << ": " << bare.err;
        // Lost input leaves exactly the bare canvas there; a small drop
        // at the smaller size still differs by more than 5.
        EXPECT_GT(meanDifference(loadPng(dir / name / "final.png"),
                                 loadPng(dir / (name + "-bare") / "final.png"), c.x, c.y, 6),
                  3.0)
            << c.what;
    }
}

// With 12 frames, numbered 0 to 11, every fifth one is 0, 5 and 10. The saved frames have the size
// of the surface, unlike the animation, which is scaled down.
TEST_F(HostProgram, FixedFrameCountAndEveryNthFrame) {
    const Outcome r = render(dir / "n", {"--size", "160x128", "--frames", "12", "--every", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const SummaryLine s = parseSummary(r.out);
    EXPECT_EQ(s.frames, 12) << r.out;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "n" / "frames")) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a fixed list. The zero-padded numbers make the order of the text that of the frames.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"frame-00000.png", "frame-00005.png", "frame-00010.png"}));
    EXPECT_EQ(loadPng(dir / "n" / "frames" / "frame-00005.png").width, 160);
    // The demonstration goes on far beyond 12 frames.
    EXPECT_NE(r.out.find("events after the last frame not played"), std::string::npos) << r.out;
}

// One run goes through two interruptions: the context is lost at frame 20 and the surface is made
// anew at 200x160 at frame 120. A tap follows each, and each must show.
TEST_F(HostProgram, PaintsAgainAfterContextLossAndNewSize) {
    const fs::path script = gestures("lost.txt",
                                     "size 240x180\n"
                                     "0 down 0.7 0.5\n"
                                     "3 up 0.7 0.5\n"
                                     "20 context-lost\n"
                                     "21 down 0.3 0.3\n"
                                     "24 up 0.3 0.3\n"
                                     "120 reinit 200x160\n"
                                     "121 down 0.5 0.75\n"
                                     "124 up 0.5 0.75\n");
    // With --every 30 a picture of frame 60 is kept. That is after the tap of frames 21 to 24 and
    // before the surface changes size at 120.
    const Outcome r =
        render(dir / "lost", {"--gestures", script.string(), "--every", "30", "--no-animation"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Outcome bare =
        render(dir / "bare",
               {"--gestures", gestures("b.txt", "size 240x180\n").string(), "--no-animation"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    // A second bare canvas, because the final picture is 200 x 160 while frame 60 is still 240 x
    // 180, and meanDifference needs pictures of equal size.
    const Outcome bareSmall =
        render(dir / "small",
               {"--gestures", gestures("s.txt", "size 200x160\n").string(), "--no-animation"});
    ASSERT_EQ(bareSmall.status, 0) << bareSmall.err;

    // On a fresh context the scene paints: frame 60 shows the tap made
    // after the loss.
    const host::Image afterLoss = loadPng(dir / "lost" / "frames" / "frame-00060.png");
    const host::Image background = loadPng(dir / "bare" / "final.png");
    // The tap at 0.3, 0.3 is at pixel 72, 54 of 240 x 180. The first tap, at 0.7, lies at x = 168,
    // well outside the probe, so paint from before the loss cannot satisfy this.
    EXPECT_GT(meanDifference(afterLoss, background, 72, 54, 5), 6.0);
    // At the new size it paints again, where the last tap was, and the
    // summary names the size it ended at.
    EXPECT_NE(r.out.find(" frames at 200x160, "), std::string::npos) << r.out;
    const host::Image final = loadPng(dir / "lost" / "final.png");
    // The probe at 100, 120 is the last tap's 0.5, 0.75 on a surface of 200 x 160, so the new size
    // has to hold first.
    ASSERT_EQ(final.width, 200);
    ASSERT_EQ(final.height, 160);
    EXPECT_GT(meanDifference(final, loadPng(dir / "small" / "final.png"), 100, 120, 5), 6.0);
}

// Every file of a folder with its bytes, to see that a failed run changed
// nothing.
std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& folder) {
    // Pairs of relative name and contents, in the order listTree gives. Folders are skipped, so an
    // empty one left behind does not show in a snapshot; the tests that care about that look at
    // the tree as well.
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : listTree(folder)) {
        if (fs::is_regular_file(folder / name)) files.emplace_back(name, readText(folder / name));
    }
    return files;
}

// Makes a good set of results, then runs again under a file size limit, once into a new folder and
// once over the good set. The failure must be reported in one line, must remove the new folders
// and must not alter a byte of the old set.
TEST_F(HostProgram, FailedWriteLeavesNothingAndKeepsEarlierResults) {
    const std::vector<std::string> run1 = {"--size",  "200x160", "--frames", "30",
                                           "--every", "10",      "--seed",   "1"};
    const fs::path earlier = dir / "earlier";
    ASSERT_EQ(render(earlier, run1).status, 0);
    const auto before = snapshot(earlier);
    ASSERT_EQ(
        listTree(earlier),
        (std::vector<std::string>{"animation.webp", "final.png", "frames", "frames/frame-00000.png",
                                  "frames/frame-00010.png", "frames/frame-00020.png"}));
    const uintmax_t picture = fs::file_size(earlier / "final.png");
    const uintmax_t animation = fs::file_size(earlier / "animation.webp");
    const uintmax_t frame = fs::file_size(earlier / "frames" / "frame-00010.png");
    // The limits are midpoints between the animation's size and that of a picture. Sizes of 1000
    // and 3000 bytes would give 2000, which lets the animation through and stops the picture. With
    // sizes close together, a slightly larger animation from the second run could hit the limit
    // first.
    ASSERT_GT(std::min(picture, frame), 2 * animation)
        << "the limits below assume a smaller animation";

    // A file size limit makes writes fail as a full disk does: with room
    // for the animation but not the picture, after the animation is
    // written; with frames, at the first frame.
    struct Case {
        std::vector<std::string> extra;
        uintmax_t limit;
        std::string failing;  // the file whose write fails
    };
    const Case cases[] = {
        {{}, (animation + picture) / 2, "final.png'"},
        {{"--every", "10"}, (animation + frame) / 2, "/frames/frame-00000.png'"},
    };
    for (const Case& c : cases) {
        const uintmax_t limit = c.limit;
        // Seed 2 where the earlier run used 1, so results that did get replaced would differ in
        // their bytes and show in the snapshot.
        std::vector<std::string> run2 = {"--size", "200x160", "--frames", "30", "--seed", "2"};
        run2.insert(run2.end(), c.extra.begin(), c.extra.end());
        // POSIX counts this limit in blocks of 512 bytes. The division rounds down, so the limit
        // in force can be up to 511 bytes below the midpoint.
        const std::string shell = "ulimit -f " + std::to_string(limit / 512);
        // Into a folder that the run makes, and its parent.
        const fs::path fresh = dir / "fresh" / "out";
        // The output folder sits at index 3, where it is exchanged further down for the second
        // run; keep that position when changing the list.
        std::vector<std::string> arguments = {"render", "--quiet", "--out", fresh.string()};
        arguments.insert(arguments.end(), run2.begin(), run2.end());
        const Outcome made = run(arguments, "", shell);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. An exit status
        // of 1 with a message means the program got the error back from the write and handled it.
        EXPECT_EQ(made.status, 1) << limit;
        EXPECT_EQ(countLines(made.err), 1) << made.err;
        EXPECT_NE(made.err.find(c.failing + ": File too large"), std::string::npos) << made.err;
        EXPECT_EQ(made.out, "");
        // Looks at the parent and not at fresh itself, so both folder levels that the run had to
        // create must be gone.
        EXPECT_FALSE(fs::exists(dir / "fresh")) << limit;

        // Over the results of the earlier run, which stay as they were.
        arguments[3] = earlier.string();
        const Outcome over = run(arguments, "", shell);
        EXPECT_EQ(over.status, 1) << limit;
        EXPECT_EQ(countLines(over.err), 1) << over.err;
        // Compared inside EXPECT_TRUE, so a failure prints the limit and not the raw bytes of
        // every picture.
        EXPECT_TRUE(snapshot(earlier) == before) << limit;
        // Six entries: the animation, the picture, the frames folder and its three files. The
        // snapshot lists files alone, so this catches a folder left over from the failed run.
        EXPECT_EQ(listTree(earlier).size(), 6u) << limit;
    }
}

// First a run that must be refused because of a foreign file among the frames, then one that may
// go ahead. The earlier frames are 0, 5 and 10.
TEST_F(HostProgram, EveryKeepsEarlierFramesUntilNewOnesAreIn) {
    const fs::path out = dir / "out";
    ASSERT_EQ(render(out, {"--size", "128x96", "--frames", "12", "--every", "5", "--no-animation"})
                  .status,
              0);
    // Someone's own file among the frames: the run is refused before the
    // first frame, and neither it nor the frames are touched.
    writeText(out / "frames" / "notes.txt", "mine\n");
    // Taken after notes.txt was added, so the comparison covers that file as well as the frames
    // and the picture.
    const auto before = snapshot(out);
    const Outcome refused =
        render(out, {"--size", "128x96", "--frames", "3", "--every", "1", "--no-animation"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "watercolor-host: '" + (out / "frames").string() +
                  "' holds 'notes.txt', which this program did not write; move it away or "
                  "choose another --out\n");
    EXPECT_TRUE(snapshot(out) == before);

    // Without it, the new frames replace the old ones entirely.
    fs::remove(out / "frames" / "notes.txt");
    ASSERT_EQ(
        render(out, {"--size", "128x96", "--frames", "3", "--every", "2", "--no-animation"}).status,
        0);
    // Three frames with every second one kept give 0 and 2. Frames 5 and 10 of the first run must
    // not linger among them, or the folder would mix two renders.
    EXPECT_EQ(listTree(out),
              (std::vector<std::string>{"final.png", "frames", "frames/frame-00000.png",
                                        "frames/frame-00002.png"}));
}

// Starts renders that would go on for a very long time, interrupts them while they write, and
// checks that they clear up, name the signal and end with the customary status.
TEST_F(HostProgram, SignalStopsTheRunAndRemovesWhatItWrote) {
    const fs::path earlier = dir / "earlier";
    ASSERT_EQ(render(earlier, {"--size", "96x64", "--frames", "4", "--every", "2"}).status, 0);
    const auto before = snapshot(earlier);
    struct Case {
        int signal;
        fs::path out;
        int status;
        const char* name;
    };
    // The status is 128 plus the signal's number, as a shell would report it: 128 + 2 = 130 for
    // SIGINT and 128 + 15 = 143 for SIGTERM.
    const Case cases[] = {
        {SIGINT, dir / "new" / "out", 130, "SIGINT"},  // a folder the run made
        {SIGTERM, earlier, 143, "SIGTERM"},            // over earlier results
    };
    for (const Case& c : cases) {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // A million frames, so the run cannot finish by itself before the signal is sent.
        const pid_t pid = spawn({"render", "--quiet", "--size", "96x64", "--frames", "1000000",
                                 "--every", "1", "--out", c.out.string()},
                                out, err);
        ASSERT_GT(pid, 0);
        // Until it is well into writing frames, in its work folder.
        const std::string work = ".watercolor-host-" + std::to_string(pid) + "-";
        // Counts the entries inside the frames folder of this process's own work folder. Matching
        // the name from its start keeps the earlier results' frames/ out of the count when the run
        // writes over them.
        auto framesWritten = [&]() {
            size_t frames = 0;
            for (const std::string& name : listTree(c.out)) {
                frames += name.rfind(work, 0) == 0 && name.find("/frames/") != std::string::npos;
            }
            return frames;
        };
        // Polls every 50 ms for at most 600 rounds, about 30 seconds, and goes on as soon as 20
        // frames are there. The assertion after it tells a slow start from a signal sent too
        // early.
        for (int i = 0; i < 600 && framesWritten() < 20; ++i) usleep(50000);
        ASSERT_GE(framesWritten(), 20u) << c.name;
        kill(pid, c.signal);
        int status = 0;
        // Waits for the process to end, so its clearing up is over before the folders are
        // examined.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The program must catch the signal and exit by itself. Had the signal ended it, WIFEXITED
        // would be false and the work folder would have had no chance to be removed.
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        const std::string error = readText(err);
        EXPECT_TRUE(std::regex_match(
            error, std::regex("watercolor-host: stopped by " + std::string(c.name) +
                              " at frame [0-9]+; nothing was written\n")))
            << error;
        EXPECT_EQ(readText(out), "") << c.name;
        if (c.out == earlier) {
            EXPECT_TRUE(snapshot(earlier) == before);
            // Five entries: the animation, the picture, the frames folder and frames 0 and 2. A
            // leftover work folder would raise the count even if it were empty.
            EXPECT_EQ(listTree(earlier).size(), 5u);
        } else {
            EXPECT_FALSE(fs::exists(dir / "new")) << c.name;
        }
    }
}

// Three photographs with two jobs keep two renders running and one waiting when the signal comes.
// The running ones must stop, the waiting one must not start, and nothing may remain on disk.
TEST_F(HostProgram, SignalStopsEveryRenderOfABatch) {
    fs::create_directory(dir / "photos");
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        std::string error;
        ASSERT_TRUE(host::savePng((dir / "photos" / name).string(), quadrants(96, 64), error))
            << error;
    }
    const fs::path out = dir / "batch", stdoutFile = dir / "stdout.txt",
                   stderrFile = dir / "stderr.txt";
    const pid_t pid = spawn({"render", "--quiet", "--bg", (dir / "photos").string(), "--jobs", "2",
                             "--frames", "1000000", "--every", "1", "--out", out.string()},
                            stdoutFile, stderrFile);
    ASSERT_GT(pid, 0);
    // Until both running renders are writing frames.
    auto writing = [&]() {
        // A render counts as writing once a folder named frames exists directly inside a work
        // folder. The work folders lie at different depths, so the test looks at the parent's name
        // and not at the start of the path.
        int staging = 0;
        for (const std::string& name : listTree(out)) {
            const fs::path path(name);
            staging += path.filename() == "frames" &&
                       path.parent_path().filename().string().rfind(".watercolor-host-", 0) == 0;
        }
        return staging;
    };
    for (int i = 0; i < 600 && writing() < 2; ++i) usleep(50000);
    // Exactly two: neither of the running renders can end within the wait, so the third photograph
    // never gets a turn.
    ASSERT_EQ(writing(), 2);
    // The signal goes to the one process that was started, which has to bring both of its renders
    // to a stop.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_EQ(readText(stderrFile),
              "watercolor-host: stopped by SIGTERM; photographs not finished were not written\n");
    EXPECT_EQ(readText(stdoutFile), "");
    // The renders have ended and taken what they wrote, and the batch its folder.
    EXPECT_FALSE(fs::exists(out)) << listTree(out).size();
}

// Each case hands the program one faulty input and expects a non-zero status, one line on standard
// error, nothing on standard output and no output folder. The faulty files are made first, then
// the table of cases refers to them.
TEST_F(HostProgram, BadInputIsOneLineAndLeavesNoOutput) {
    writeText(dir / "notes.txt", "not a picture\n");
    // The two header-only files separate the size checks from decoding: neither has pixel data, so
    // the expected messages can come only from the dimensions in the header.
    writeText(dir / "empty.png", pngHeaderOnly(0, 0));
    writeText(dir / "huge.png", pngHeaderOnly(100000, 100000));
    std::string png;
    {
        std::string error;
        host::Image small(8, 8);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(host::encodePng(small, bytes, error));
        // Keeps the first half of a valid file. The signature is intact, so it is taken for a PNG
        // and fails in the decoder, unlike notes.txt, which is turned down by its type.
        png.assign(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    }
    writeText(dir / "truncated.png", png);
    writeText(dir / "gestures.txt", "0 down 0.5 0.5\n4 up 0.5 0.5\n6 tap 0.5 0.5\n");
    writeText(dir / "far.txt", "0 down 2.5 0.5\n");
    // An event name that would clear the screen and hide the cursor.
    writeText(dir / "escape.txt", "0 \x1b[2J\x1b[?25l\xc2\x9btap\xff 0.5 0.5\n");
    {
        // Half of a valid JPEG. JPEG decoders often fill in missing data and merely warn; the
        // expected message demands that a file ending early counts as an error here.
        const std::vector<uint8_t> jpeg = hosttest::encodeJpeg(quadrants(200, 150));
        ASSERT_TRUE(hosttest::writeBytes(
            (dir / "truncated.jpg").string(),
            std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))));
    }
    const std::string d = dir.string();

    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
        std::string message;
    };
    // Messages are compared from their start, so they may stop before a part that varies, such as
    // a loader's own explanation. The two cases with unusual bytes belong together: the accented
    // letters of a file name are printed as they are, while control and invalid bytes become
    // visible \x sequences.
    const Case cases[] = {
        {{"--bg", d + "/missing.png"},
         "",
         "cannot read picture '" + d + "/missing.png': No such file"},
        {{"--noise", d}, "", "cannot read picture '" + d + "': Is a directory"},
        {{"--mask2", d + "/notes.txt"},
         "",
         "picture '" + d + "/notes.txt' is neither a PNG, a JPEG nor a WebP file"},
        {{"--tube", d + "/truncated.png"},
         "",
         "cannot decode PNG picture '" + d + "/truncated.png'"},
        {{"--bg", d + "/truncated.jpg"},
         "",
         "cannot decode JPEG picture '" + d + "/truncated.jpg': Premature end of JPEG file"},
        {{"--bg", d + "/caf\xc3\xa9.png"},
         "",
         "cannot read picture '" + d + "/caf\xc3\xa9.png': No such file"},
        {{"--bg", d + "/empty.png"}, "", "picture '" + d + "/empty.png' is empty (0x0 pixels)"},
        {{"--bg", d + "/huge.png"},
         "",
         "picture '" + d + "/huge.png' is too large (100000x100000 pixels"},
        {{"--size", "640"}, "", "option --size: size '640' is not WIDTHxHEIGHT"},
        {{"--size", "0x0"}, "", "option --size: size 0x0 is out of range"},
        {{"--size", "100000x480"}, "", "option --size: size 100000x480 is out of range"},
        {{"--size"}, "", "option --size needs a value"},
        {{"--fps", "0"}, "", "option --fps: '0' is not a frame rate from 1 to 60"},
        {{"--frobnicate"},
         "",
         "unknown option '--frobnicate' (see 'watercolor-host render --help')"},
        {{"--auto", "--gestures", d + "/gestures.txt"},
         "",
         "option --auto: paints by its own plan, not by --gestures"},
        {{"--auto", "--out", "-"},
         "",
         "option --auto: the plan it writes needs an output folder, not standard output"},
        {{"--style", "loose"},
         "",
         "option --style: chooses the plan of --auto, which is not given"},
        {{"--auto", "--style", "wet"}, "", "option --style: 'wet' is not loose or detailed"},
        {{"--flow", "photo", "--noise", d + "/n.png"},
         "",
         "option --flow: photo makes the noise picture that --noise names"},
        {{"--gestures", d + "/gestures.txt"}, "", d + "/gestures.txt:3: unknown event 'tap'"},
        {{"--gestures", d + "/none.txt"}, "", "cannot read gesture file '" + d + "/none.txt'"},
        {{"--gestures", d}, "", "cannot read gesture file '" + d + "': Is a directory"},
        {{"--gestures", d + "/notes.txt/x"},
         "",
         "cannot read gesture file '" + d + "/notes.txt/x': Not a directory"},
        {{"--gestures", d + "/far.txt"},
         "",
         d + "/far.txt:1: position 2.5 is outside -1 to 2 (0 to 1 is across the surface"},
        {{"--gestures", d + "/escape.txt"},
         "",
         d + "/escape.txt:1: unknown event '\\x1b[2J\\x1b[?25l\\xc2\\x9btap\\xff' (events: down,"},
        {{"--plugin", d + "/missing.so"}, "", "cannot load plug-in '" + d + "/missing.so': "},
        {{"--plugin", d + "/notes.txt"}, "", "cannot load plug-in '" + d + "/notes.txt': "},
        {{"--plugin", WATERCOLOR_KIVCOMMON},
         "",
         "plug-in '" WATERCOLOR_KIVCOMMON "' has no createScene"},
        {{}, "__EGL_VENDOR_LIBRARY_FILENAMES=" + d + "/no-vendor.json", "no usable EGL: "},
    };
    for (const Case& c : cases) {
        const fs::path out = dir / "out";
        // The output folder is given first, so the case with "--out -" sets it a second time; the
        // message it expects shows that the later value counts.
        std::vector<std::string> arguments = {"render", "--out", out.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome r = run(arguments, c.environment);
        // A label for failures: the first argument, or the environment setting for the case that
        // has no arguments.
        const std::string what = c.arguments.empty() ? c.environment : c.arguments[0];
        EXPECT_NE(r.status, 0) << what;
        EXPECT_EQ(countLines(r.err), 1) << what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("watercolor-host: " + c.message, 0), 0u) << what << ": " << r.err;
        // Goes through the message byte by byte. The cast to an unsigned type matters where char
        // is signed: the bytes of an accented letter would be negative there and would fail the
        // comparison with 0x20.
        for (char ch : r.err)
            EXPECT_TRUE(ch == '\n' || uint8_t(ch) >= 0x20) << what << ": a control byte";
        EXPECT_EQ(r.out, "") << what;
        EXPECT_FALSE(fs::exists(out)) << what;
        // Clears the folder away even after a failed expectation, so that one faulty case does not
        // make the following ones fail too.
        fs::remove_all(out);
    }
}

// The window command must turn down bad input before it creates the recording that --record names.
// Nothing here needs a display; the first case takes the display variables away on purpose.
TEST_F(HostProgram, PaintRefusesBadInputInOneLine) {
    const std::string d = dir.string();
    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
        std::string message;
        int status;  // 2 for a bad command line, 1 for what goes wrong after
    };
    // The environment is written as for env: -u NAME removes a variable, NAME=value sets one.
    const Case cases[] = {
        {{},
         "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "no display to open a window on (set DISPLAY; render needs none)",
         1},
        {{"--frames", "3"},
         "",
         "unknown option '--frames' (see 'watercolor-host paint --help')",
         2},
        {{"--bg", d + "/missing.jpg"}, "", "cannot read picture '" + d + "/missing.jpg'", 1},
        {{"--size", "32x32"}, "", "option --size: size 32x32 is out of range", 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"paint", "--record", (dir / "rec.txt").string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome r = run(arguments, c.environment);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(countLines(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("watercolor-host: " + c.message, 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(dir / "rec.txt"));
    }
}

// Being called wrongly ends with status 2 and a message on standard error, while help that was
// asked for is a success and goes to standard output.
TEST_F(HostProgram, CommandLineWithoutCommandIsRefused) {
    const Outcome none = run({});
    EXPECT_EQ(none.status, 2);
    // The expected start includes the newline, so the first line is fixed in full while further
    // text may follow it.
    EXPECT_EQ(none.err.rfind("watercolor-host: no command given (render or paint)\n", 0), 0u)
        << none.err;
    const Outcome unknown = run({"draw"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("watercolor-host: unknown command 'draw'", 0), 0u) << unknown.err;
    const Outcome help = run({"render", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--gestures FILE"), std::string::npos);
}

TEST_F(HostProgram, VersionIsTheBuildsOwn) {
    // The first element spells out its type because the element type of a braced list cannot be
    // deduced from nested braces; the other three are then converted to it.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--version"},
                                                      {"version"},
                                                      {"render", "--version"},
                                                      {"paint", "--version"}}) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.status, 0) << arguments.back();
        EXPECT_EQ(r.out, "watercolor-host " WATERCOLOR_VERSION "\n") << arguments.back();
        EXPECT_EQ(r.err, "") << arguments.back();
    }
}

// Writes to /dev/full fail with "No space left on device", which stands for a full disk behind a
// redirected output. The program must notice the loss even for help and version text, where a
// forgotten check would end in status 0.
TEST_F(HostProgram, StandardOutputThatCannotBeWrittenIsAnError) {
    const std::string out = (dir / "out").string();
    const std::string lost = "cannot write to standard output: No space left on device";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"--help"}, lost},
        {{"--version"}, lost},
        {{"render", "--help"}, lost},
        // The results are in place; only the summary is lost.
        {{"render", "--size", "96x64", "--frames", "3", "--out", out},
         "the results are in '" + out +
             "', but the summary cannot be written to standard output: No space left on "
             "device"},
    };
    for (const Case& c : cases) {
        // The two empty strings leave the environment and the shell preparation unused; the fourth
        // argument redirects standard output.
        const Outcome r = run(c.arguments, "", "", ">" + quote("/dev/full"));
        EXPECT_EQ(r.status, 1) << c.arguments.back();
        EXPECT_EQ(r.err, "watercolor-host: " + c.line + "\n") << c.arguments.back();
    }
}

// Mean over the pixels that paint changed (against bare) of the colour's
// spread (saturation) and of its brightness.
struct PaintLook {
    double painted = 0.0;  // fraction of the surface
    double spread = 0.0;   // max - min channel
    double light = 0.0;    // mean of the channels
};

// Both pictures must have the same size. The averages cover painted pixels alone, so a larger
// painted area does not by itself raise spread or light.
PaintLook paintLook(const host::Image& picture, const host::Image& bare) {
    PaintLook look;
    long count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            const uint8_t* b = bare.at(x, y);
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(b[c])));
            // The same threshold as in changedFraction: 12 still counts as background, 13 as
            // paint.
            if (d <= 12) continue;
            ++count;
            // For a pixel of 200, 120, 60 the spread is 140 and the brightness about 126.7. A grey
            // pixel has a spread of 0.
            look.spread += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            look.light += (p[0] + p[1] + p[2]) / 3.0;
        }
    }
    look.painted = double(count) / (double(picture.width) * picture.height);
    // Without a painted pixel the averages stay 0 instead of becoming a division by zero.
    if (count) {
        look.spread /= count;
        look.light /= count;
    }
    return look;
}

// Two scripts make the scene reset in different ways, each is rendered once without controls, and
// the control cases are measured against that. The second half turns to the fade delay, which
// shows in when the paint goes and not in how it looks.
TEST_F(HostProgram, BrushControlsChangeThePaintAndOutlastAReset) {
    std::string error;
    ASSERT_TRUE(host::savePng((dir / "photo.png").string(), quadrants(192, 128), error)) << error;
    // Each script paints, has the scene reset itself, and paints again;
    // only what comes after the reset is looked at, so a control the reset
    // took back shows as no change. The scene resets on request, and at
    // the touch that follows a finished fade-out.
    std::string hover = "0 hover-enter 0.2 0.3\n";
    for (int i = 1; i <= 12; ++i)
        hover += std::to_string(i) + " hover-move " + std::to_string(0.2 + 0.05 * i) + " 0.4\n";
    hover += "13 hover-exit 0.8 0.4\n";
    // Moves a script to a later time by adding start to the frame number that opens each line: "4
    // up 0.3 0.3" with start 104 becomes "108 up 0.3 0.3". The lines must begin with a number and
    // a space.
    auto after = [](long start, const std::string& lines) {
        std::istringstream in(lines);
        std::string out, line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            out += std::to_string(start + std::stol(line.substr(0, space))) + line.substr(space) +
                   "\n";
        }
        return out;
    };
    const std::string taps =
        "0 down 0.3 0.3\n4 up 0.3 0.3\n6 down 0.7 0.6\n7 move 0.72 0.62\n8 move 0.74 0.64\n10 up 0.74 0.64\n";
    // The taps end at frame 10 and the reset comes at 30. The hover then runs from 34 to 47, well
    // inside the 60 frames of the render.
    const std::string requested =
        gestures("requested.txt", "size 192x128\n" + taps + "30 reset\n" + after(34, hover))
            .string();
    // The fade-out starts at frame 12, and the touch at 100 comes long after it is over, which
    // brings on the reset. The taps repeated from 104 end at 114, before the render stops after
    // 130 frames.
    const std::string faded =
        gestures("faded.txt", "size 192x128\n" + taps +
                                  "12 fade-out\n100 down 0.5 0.5\n101 up 0.5 0.5\n" +
                                  after(104, taps))
            .string();
    // Renders over the photograph with a fixed seed and frame count and returns the final picture,
    // so two calls differ just by the script and the extra options.
    auto look = [&](const std::string& name, std::vector<std::string> extra,
                    const std::string& gestureFile, const char* frames) {
        std::vector<std::string> arguments = {"--bg",
                                              (dir / "photo.png").string(),
                                              "--gestures",
                                              gestureFile,
                                              "--no-animation",
                                              "--seed",
                                              "5",
                                              "--frames",
                                              frames};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Outcome r = render(dir / name, arguments);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return loadPng(dir / name / "final.png");
    };
    const host::Image bare = look("bare", {}, gestures("none.txt", "size 192x128\n").string(), "4");
    struct Script {
        std::string file;
        const char* frames;
    };
    const Script scripts[2] = {{requested, "60"}, {faded, "130"}};
    PaintLook plain[2];
    for (int i = 0; i < 2; ++i) {
        plain[i] = paintLook(
            look("plain" + std::to_string(i), {}, scripts[i].file, scripts[i].frames), bare);
        // Averages over a handful of pixels would be noise, so the uncontrolled render must cover
        // enough ground: 5 % of 192 x 128 is about 1229 pixels.
        ASSERT_GT(plain[i].painted, 0.05) << i;
    }

    struct Case {
        std::vector<std::string> option;
        int script;
        // A pointer to member selects which of the three averages the case compares, so one loop
        // serves all the controls.
        double PaintLook::*measure;
        int direction;  // +1: more than without the control, -1: less
        double by;      // at least this much
    };
    const Case cases[] = {
        {{"--saturation", "2.5"}, 0, &PaintLook::spread, +1, 8.0},
        {{"--saturation", "2.5"}, 1, &PaintLook::spread, +1, 8.0},
        {{"--saturation", "0.3"}, 0, &PaintLook::spread, -1, 8.0},
        {{"--brightness", "2"}, 0, &PaintLook::light, +1, 8.0},
        {{"--brightness", "0.6"}, 1, &PaintLook::light, -1, 8.0},
        {{"--drop-size", "2"}, 0, &PaintLook::painted, +1, 0.05},
        {{"--drop-size", "0.4"}, 1, &PaintLook::painted, -1, 0.03},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Script& script = scripts[c.script];
        const PaintLook changed =
            paintLook(look("c" + std::to_string(n++), c.option, script.file, script.frames), bare);
        // Multiplying by the direction turns an expected decrease into a positive number. A spread
        // that falls from 60 to 45 with direction -1 gives 15, which exceeds the 8 asked for.
        const double difference = (changed.*c.measure - plain[c.script].*c.measure) * c.direction;
        EXPECT_GT(difference, c.by)
            << c.option[0] << " " << c.option[1] << " in script " << c.script << ": "
            << changed.*c.measure << " against " << plain[c.script].*c.measure;
    }

    // A fade-out after the reset: the paint fades once the delay is over
    // (it is clean 17 frames later), and the scene stays awake until then.
    const std::string fading = gestures("fade.txt", "size 192x128\n" + taps + "30 reset\n" +
                                                        after(34, taps) + "60 fade-out\n")
                                   .string();
    // Both renders stop after 85 frames: late enough for the fade without delay to be over, and
    // early enough for the scene's own delay still to be running.
    const host::Image atOnce = look("fade0", {"--fade-delay", "0"}, fading, "85");
    const host::Image scenes = look("fade1", {}, fading, "85");
    // A half width of 96 around 96, 64 spans the full 192 columns and is clipped to the 128 rows,
    // so the whole picture is compared.
    EXPECT_LT(meanDifference(atOnce, bare, 96, 64, 96), 0.5);  // faded from frame 60
    EXPECT_GT(meanDifference(scenes, bare, 96, 64, 96), 6.0);  // fades from frame 90
    long restFrame[2] = {};
    const char* const delays[2] = {"1.5", "3"};
    for (int i = 0; i < 2; ++i) {
        // No frame count is given, so the program decides when to stop, and its summary tells when
        // the scene came to rest.
        const Outcome r = render(
            dir / ("rest" + std::to_string(i)),
            {"--gestures", fading, "--no-animation", "--seed", "5", "--fade-delay", delays[i]});
        ASSERT_EQ(r.status, 0) << r.err;
        restFrame[i] = parseSummary(r.out).restFrame;
    }
    // A 3 s delay ends the fade near frame 60 + 60 + 17, awake until then.
    EXPECT_GE(restFrame[1], 130) << restFrame[0];
    // The longer delay must bring a later rest. This is a comparison between two runs, so it holds
    // even if the length of the fade itself changes.
    EXPECT_GT(restFrame[1], restFrame[0] + 15);
}

// The same kind of bad value gives status 2 on the command line and status 1 when it stands in a
// gesture file, where the message names the file and line instead of the option.
TEST_F(HostProgram, BrushControlsOutOfRangeAreRefusedInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* line;
    };
    // The value nan deserves its own case: it parses as a number, yet comparisons with either
    // limit are false, so a check that merely looks for "too small" or "too large" would let it
    // pass.
    const Case cases[] = {
        {{"render", "--saturation", "5"},
         "watercolor-host: option --saturation: '5' is not a saturation from 0 to 3\n"},
        {{"render", "--brightness", "0"},
         "watercolor-host: option --brightness: '0' is not a brightness from 0.5 to 2\n"},
        {{"paint", "--drop-size", "-1"},
         "watercolor-host: option --drop-size: '-1' is not a drop-size factor from 0.05 to 4\n"},
        {{"render", "--fade-delay", "nan"},
         "watercolor-host: option --fade-delay: 'nan' is not a fade delay in seconds from 0 to 60\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "");
    }
    const fs::path bad = gestures("bad.txt", "size 64x64\nbrightness 9\n0 down 0.5 0.5\n");
    const Outcome r = render(dir / "bad", {"--gestures", bad.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "watercolor-host: " + bad.string() +
                         ":2: 'brightness': '9' is not a brightness from 0.5 to 2\n");
}

// Makes a video, a GIF and a picture in one run and decodes the movies again with a probe, so that
// their format, timing and contents are judged from the files and not from the summary alone.
TEST_F(HostProgram, VideoAndGifDecodeToTheAnimationAndEndOnTheFinalPicture) {
    const fs::path taps = gestures(
        "taps.txt", "size 130x90\n0 down 0.3 0.4\n5 up 0.3 0.4\n12 down 0.7 0.6\n16 up 0.7 0.6\n");
    // Flat colours: the built-in background's fine stripes and grain are
    // what a small H.264 frame smooths most.
    std::string error;
    ASSERT_TRUE(host::savePng((dir / "photo.png").string(), quadrants(130, 90), error)) << error;
    // Half of 130 x 90 is 65 x 45. The GIF keeps that, while the video has 64 x 44, because its
    // 4:2:0 colour needs even dimensions. Of the frames 0 to 39, every third gives 0, 3, up to 39:
    // 14 in all, with the very last one among them.
    const Outcome r =
        render(dir / "movies",
               {"--bg", (dir / "photo.png").string(), "--gestures", taps.string(), "--frames", "40",
                "--fps", "20", "--scale", "0.5", "--seed", "2", "--video",
                (dir / "clip.mp4").string(), "--gif", (dir / "clip.gif").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frame 0 and every third frame after it: 20 a second of the effect's 60.
    EXPECT_NE(
        r.out.find("video:     " + (dir / "clip.mp4").string() + " (14 frames, 64x44, 20 fps)\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("gif:       " + (dir / "clip.gif").string() + " (14 frames, 65x45, 20 fps)\n"),
        std::string::npos)
        << r.out;
    const host::Image final = loadPng(dir / "movies" / "final.png");
    struct Case {
        const char* file;
        const char* codec;
        int width, height;
        double loss;  // mean difference the codec may leave, 0 to 255
    };
    // 4:2:0 keeps the colour at half the resolution, which costs most on
    // sharp colour edges in a frame this small.
    for (const Case& c :
         {Case{"clip.mp4", "h264", 64, 44, 6.0}, Case{"clip.gif", "gif", 65, 45, 4.0}}) {
        const hosttest::MovieFacts facts = hosttest::probeMovie((dir / c.file).string());
        // Asserted first, since the other facts say nothing about a file that could not be opened
        // or decoded.
        ASSERT_EQ(facts.error, "") << c.file;
        EXPECT_EQ(facts.codec, c.codec);
        EXPECT_EQ(facts.frames, 14) << c.file;
        EXPECT_EQ(facts.width, c.width) << c.file;
        EXPECT_EQ(facts.height, c.height) << c.file;
        // Each frame should be shown for 1/20 of a second, which a GIF can express exactly as five
        // of its hundredths.
        for (double seconds : facts.frameTimes) EXPECT_NEAR(seconds, 0.05, 1e-3) << c.file;
        if (std::string(c.codec) == "h264") {
            EXPECT_EQ(facts.pixelFormat, "yuv420p");
        }
        // The last frame is the final picture, as far as the codec keeps it,
        // and the paint shows: it is not the first frame's bare canvas.
        const host::Image expected = host::resample(final, c.width, c.height);
        // The final picture is scaled down to the movie's size before the comparison. The first
        // frame must differ from it by more than 1, so a movie that repeats a single picture from
        // start to end does not pass.
        EXPECT_LT(hosttest::meanDifference(facts.last, expected), c.loss) << c.file;
        EXPECT_GT(hosttest::meanDifference(facts.first, expected), 1.0) << c.file;
    }
    // Only the results are left: no temporary file beside the movies.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"clip.gif", "clip.mp4", "movies", "photo.png",
                                               "taps.txt"}));
}

// With "-" as the output, the bytes of the PNG have standard output to themselves, which is what a
// pipe needs. The summary therefore moves to standard error, and options that need a folder are
// refused.
TEST_F(HostProgram, OutDashWritesOnlyThePictureToStandardOutput) {
    const fs::path png = dir / "piped.png";
    const std::vector<std::string> common = {"render",   "--quiet", "--size", "96x64",
                                             "--frames", "12",      "--seed", "4"};
    std::vector<std::string> piped = common;
    piped.insert(piped.end(), {"--out", "-"});
    // The redirection stores standard output in a file as it comes, so a stray line of text in it
    // would spoil the byte comparison below.
    const Outcome r = run(piped, "", "", ">" + quote(png.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("rendered 12 frames at 96x64", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("picture:   standard output\n"), std::string::npos) << r.err;
    // The dash must not be taken for a name: no entry called "-" may appear in the working
    // directory.
    EXPECT_FALSE(fs::exists("-"));
    std::vector<std::string> folder = common;
    folder.insert(folder.end(), {"--out", (dir / "folder").string()});
    ASSERT_EQ(run(folder).status, 0);
    // The same picture as a folder's final.png, and nothing else.
    EXPECT_EQ(readText(png), readText(dir / "folder" / "final.png"));

    std::vector<std::string> every = piped;
    every.insert(every.end(), {"--every", "2"});
    const Outcome refused = run(every);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(
        refused.err,
        "watercolor-host: option --every: frames need an output folder, not standard output\n");
}

// The share of 8x8 blocks whose colour the paint changed, against the
// bare background.
double paintedBlocks(const host::Image& painted, const host::Image& bare) {
    // Centres at 4, 12, 20 with a half width of 4 give adjoining blocks of 8 x 8 without overlap,
    // so 240 x 160 has 30 x 20 = 600 of them. A strip of four pixels or fewer left at the right or
    // bottom is not looked at.
    int blocks = 0, changed = 0;
    for (int y = 4; y < painted.height; y += 8) {
        for (int x = 4; x < painted.width; x += 8) {
            ++blocks;
            // A block counts as a whole by its mean difference, so a few stray pixels in an
            // otherwise bare block do not make it painted.
            changed += meanDifference(painted, bare, x, y, 4) > 6.0;
        }
    }
    return blocks ? double(changed) / blocks : 0.0;
}

// Checks three promises of --auto: the strokes cover nearly everything, the same seed and style
// repeat the same painting, and the plan file alone is enough to paint it again.
TEST_F(HostProgram, AutoPaintsMostOfThePhotographAndItsPlanReplaysTheRender) {
    std::string error;
    const fs::path photo = dir / "lake.png";
    ASSERT_TRUE(host::savePng(photo.string(), hosttest::landscape(240, 160), error)) << error;
    const fs::path empty = gestures("none.txt", "");
    ASSERT_EQ(render(dir / "bare", {"--bg", photo.string(), "--gestures", empty.string(),
                                    "--frames", "3", "--no-animation"})
                  .status,
              0);
    // The photograph without a stroke is the reference for coverage; paint shows as a departure
    // from it.
    const host::Image bare = loadPng(dir / "bare" / "final.png");
    for (const char* style : {"loose", "detailed"}) {
        SCOPED_TRACE(style);
        const fs::path first = dir / (std::string(style) + "-1"),
                       second = dir / (std::string(style) + "-2");
        const std::vector<std::string> options = {
            "--bg", photo.string(), "--auto", "--style", style, "--seed", "7", "--no-animation"};
        const Outcome r = render(first, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("at rest from frame"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("plan:      " + (first / "plan.txt").string() + " ("),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(std::string("style ") + style + ", seed 7)"), std::string::npos)
            << r.out;
        // At least 0.95 is demanded below, so of the 600 blocks in 240 x 160 no more than 30 may
        // look bare.
        const host::Image painted = loadPng(first / "final.png");
        // The plan means to leave at most 4 % bare.
        EXPECT_GE(paintedBlocks(painted, bare), 0.95);

        // A second run into another folder. The equal plans also show that the output path does
        // not find its way into the plan.
        ASSERT_EQ(render(second, options).status, 0);
        EXPECT_EQ(readText(second / "plan.txt"), readText(first / "plan.txt"));
        EXPECT_EQ(readText(second / "final.png"), readText(first / "final.png"));

        // The plan alone, from another folder, paints the same picture.
        const fs::path replay = dir / (std::string(style) + "-replay");
        // Neither the photograph nor the style or seed is passed here, so the plan must carry
        // whatever the painting depends on, including a path to the photograph that holds from
        // elsewhere.
        const Outcome played = run({"render", "--quiet", "--no-animation", "--gestures",
                                    (first / "plan.txt").string(), "--out", replay.string()});
        ASSERT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(readText(replay / "final.png"), readText(first / "final.png"));
    }
    // Another seed, another painting.
    ASSERT_EQ(
        render(dir / "other", {"--bg", photo.string(), "--auto", "--seed", "8", "--no-animation"})
            .status,
        0);
    // This run names no style, so it uses the default, which is loose, as the equal plans of the
    // batch below confirm. The seed is what sets it apart from loose-1.
    EXPECT_NE(readText(dir / "other" / "plan.txt"), readText(dir / "loose-1" / "plan.txt"));

    // In a batch each photograph gets the plan it gets alone.
    const fs::path tall = dir / "tall.png";
    ASSERT_TRUE(host::savePng(tall.string(), hosttest::landscape(120, 200), error)) << error;
    // Two photographs of different shape with two jobs run side by side, so state shared between
    // the renders would show as a plan or picture that differs from the one made alone.
    const Outcome batch = render(dir / "batch", {"--bg", photo.string(), tall.string(), "--auto",
                                                 "--seed", "7", "--no-animation", "--jobs", "2"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(readText(dir / "batch" / "lake" / "plan.txt"),
              readText(dir / "loose-1" / "plan.txt"));
    EXPECT_EQ(readText(dir / "batch" / "lake" / "final.png"),
              readText(dir / "loose-1" / "final.png"));
    EXPECT_TRUE(fs::exists(dir / "batch" / "tall" / "plan.txt"));
}

// Five renders are compared in pairs: the default against --flow photo, the header line against
// the option, and the header undone by an option. The last one looks at whether a plan records the
// setting.
TEST_F(HostProgram, FlowFromThePhotographChangesTheBleedsAndIsKeptInTheHeader) {
    std::string error;
    const fs::path photo = dir / "lake.png";
    ASSERT_TRUE(host::savePng(photo.string(), hosttest::landscape(240, 160), error)) << error;
    const fs::path taps =
        gestures("taps.txt", "0 down 0.3 0.5\n4 up 0.3 0.5\n10 down 0.7 0.6\n14 up 0.7 0.6\n");
    const std::vector<std::string> common = {"--bg", photo.string(), "--seed", "3",
                                             "--no-animation"};
    // Puts the common options before the extra ones. The argument is taken by value, so it can be
    // extended in place and returned.
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    ASSERT_EQ(render(dir / "noise", with({"--gestures", taps.string()})).status, 0);
    ASSERT_EQ(render(dir / "photo", with({"--gestures", taps.string(), "--flow", "photo"})).status,
              0);
    // The two runs differ in the flow alone. If the option had no effect, the equalities further
    // down would hold for nothing, so this comparison carries the rest of the test.
    EXPECT_NE(readText(dir / "photo" / "final.png"), readText(dir / "noise" / "final.png"));
    // A header line does what the option does, and the option "noise" undoes it.
    const fs::path headed = gestures("headed.txt", "flow photo\n" + readText(taps));
    ASSERT_EQ(render(dir / "headed", with({"--gestures", headed.string()})).status, 0);
    EXPECT_EQ(readText(dir / "headed" / "final.png"), readText(dir / "photo" / "final.png"));
    ASSERT_EQ(
        render(dir / "undone", with({"--gestures", headed.string(), "--flow", "noise"})).status, 0);
    EXPECT_EQ(readText(dir / "undone" / "final.png"), readText(dir / "noise" / "final.png"));
    // The plan of --auto keeps it.
    ASSERT_EQ(render(dir / "auto", with({"--auto", "--flow", "photo"})).status, 0);
    // The newlines on both sides require a line of its own and rule out the words being part of a
    // longer line.
    EXPECT_NE(readText(dir / "auto" / "plan.txt").find("\nflow photo\n"), std::string::npos);
}

// Two ways to stop are told apart by the summary: the scene says it is at rest, or the picture has
// stayed the same for a while although the scene still asks for frames.
TEST_F(HostProgram, RenderEndsOnceTheScreenCannotChangeWhateverTheFadeDelay) {
    // A fade-out over a canvas whose drops have dried, and one while they
    // are wet: the scene asks for frames for as long as the delay lasts,
    // but the picture stops changing when the wash is through.
    const fs::path dry = gestures("dry.txt", "0 down 0.5 0.5\n4 up 0.5 0.5\n100 fade-out\n");
    const fs::path wet = gestures("wet.txt", "0 down 0.5 0.5\n4 up 0.5 0.5\n30 fade-out\n");
    struct Case {
        fs::path gestures;
        const char* delay;
        std::string summary;
    } const cases[] = {
        {dry, "0", "rendered 117 frames at 320x200, at rest from frame 116,"},
        {dry, "5",
         "rendered 186 frames at 320x200, unchanged from frame 154 while the scene asked for more frames,"},
        {wet, "0", "rendered 75 frames at 320x200, at rest from frame 74,"},
        {wet, "5",
         "rendered 113 frames at 320x200, unchanged from frame 81 while the scene asked for more frames,"},
    };
    const fs::path none = gestures("none.txt", "");
    ASSERT_EQ(render(dir / "bare", {"--gestures", none.string(), "--size", "320x200", "--frames",
                                    "3", "--no-animation"})
                  .status,
              0);
    // The untouched background, kept as file bytes. After a complete fade not a single pixel of
    // paint may remain, so exact equality is asked for instead of a tolerance.
    const std::string bare = readText(dir / "bare" / "final.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gestures.filename().string() + " with a fade delay of " + c.delay);
        const Outcome r =
            render(dir / "out", {"--gestures", c.gestures.string(), "--size", "320x200", "--seed",
                                 "1", "--fade-delay", c.delay, "--no-animation"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.summary, 0), 0u) << r.out;
        // Every fade ends on the bare background.
        EXPECT_EQ(readText(dir / "out" / "final.png"), bare);
    }
}

// A photograph wider than the default allows is scaled down unless --size photo is given. 1600 x
// 400 becomes 1280 x 320, a factor of 0.8 for both sides, so the proportions stay.
TEST_F(HostProgram, SizePhotoRendersAtThePhotographsOwnSize) {
    std::string error;
    const fs::path photo = dir / "wide.png";
    ASSERT_TRUE(host::savePng(photo.string(), quadrants(1600, 400), error)) << error;
    const fs::path empty = gestures("none.txt", "");
    struct Case {
        std::vector<std::string> size;
        const char* summary;
    } const cases[] = {
        {{}, "rendered 3 frames at 1280x320,"},
        {{"--size", "photo"}, "rendered 3 frames at 1600x400,"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--bg",          photo.string(), "--gestures",
                                              empty.string(),  "--frames",     "3",
                                              "--no-animation"};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        const Outcome r = render(dir / "out", arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.summary, 0), 0u) << r.out;
    }
}

// Narrows the program to two CPUs and reads from the summary how it divides them between renders
// at once and threads for each.
TEST_F(HostProgram, BatchSharesTheCpusItMayRunOn) {
    cpu_set_t allowed;
    // Asks which CPUs this test process may use. In a container or under a job scheduler that can
    // be fewer than the machine has, and the numbers need not begin at 0.
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "needs two CPUs to narrow to";
    std::string cpus;
    // Collects the first two permitted CPUs as a list for taskset; a mask of 2, 5 and 7 gives
    // "2,5". The loop has no upper bound of its own and relies on the count checked above to come
    // to an end.
    for (int cpu = 0, taken = 0; taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpus += (taken++ ? "," : "") + std::to_string(cpu);
    }
    std::string error;
    std::vector<std::string> photos;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        photos.push_back((dir / name).string());
        ASSERT_TRUE(host::savePng(photos.back(), quadrants(64, 64), error)) << error;
    }
    struct Case {
        std::vector<std::string> extra;
        std::string environment;
        std::string share;
    } const cases[] = {
        // The suite may run with a thread count of its own (the sanitizer
        // run sets one); the shares are the program's only without it.
        {{}, "-u LP_NUM_THREADS", "(2 at once, 1 rasterizer thread each)"},
        {{"--jobs", "1"}, "-u LP_NUM_THREADS", "(1 at once, 2 rasterizer threads each)"},
        {{}, "LP_NUM_THREADS=3", "(2 at once, 3 rasterizer threads each)"},
    };
    for (const Case& c : cases) {
        // --bg comes last because the photographs are appended right behind it; an option in
        // between would separate them from it.
        std::vector<std::string> arguments = {
            "render",   "--quiet", "--out",          (dir / "batch").string(),
            "--frames", "4",       "--no-animation", "--bg"};
        arguments.insert(arguments.end(), photos.begin(), photos.end());
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        // The shell narrows itself, and the program inherits its mask.
        const Outcome r = run(arguments, c.environment, "taskset -pc " + cpus + " $$ >/dev/null");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("rendered 3 of 3 photographs into " + (dir / "batch").string() + "/ " +
                             c.share + "\n"),
                  std::string::npos)
            << r.out;
        // The next case starts without the folder, so its results cannot be mistaken for those of
        // this one.
        fs::remove_all(dir / "batch");
    }
}

// One unreadable photograph among good ones must not stop the batch: the others are rendered, the
// broken one gets a line on standard error, and the exit status tells that something failed.
TEST_F(HostProgram, BatchRendersEachPhotographAndReportsTheBrokenOne) {
    fs::create_directory(dir / "photos");
    std::string error;
    ASSERT_TRUE(host::savePng((dir / "photos" / "harbour.png").string(), quadrants(96, 64), error))
        << error;
    writeJpeg(dir / "photos" / "meadow.jpg", quadrants(64, 96));
    // The contents begin as a JPEG does and then break off into text, so the file is accepted as a
    // photograph by name and by its first bytes and fails when it is decoded.
    writeText(dir / "photos" / "broken.jpg", std::string("\xff\xd8\xff\xe0 not a picture"));
    writeText(dir / "photos" / "notes.txt", "not a photograph: left alone\n");
    const fs::path taps = gestures("taps.txt", "0 down 0.5 0.5\n3 up 0.5 0.5\n");
    const Outcome r = render(
        dir / "batch", {"--bg", (dir / "photos").string(), "--gestures", taps.string(), "--frames",
                        "8", "--jobs", "2", "--no-animation", "--seed", "1", "--gif", "clip.gif"});
    // Status 1 although two renders succeeded, so a script that calls the program can tell a
    // partly failed batch from a complete one.
    EXPECT_EQ(r.status, 1) << r.err;
    // One line for the broken photograph, one for each that was rendered.
    EXPECT_EQ(countLines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("watercolor-host: " + (dir / "photos" / "broken.jpg").string() + ": ", 0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("(skipped)\n"), std::string::npos) << r.err;
    // One line for each of the two finished photographs and one that sums up the batch.
    EXPECT_EQ(countLines(r.out), 3) << r.out;
    EXPECT_NE(
        r.out.find((dir / "photos" / "harbour.png").string() + ": rendered 8 frames at 96x64"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find((dir / "photos" / "meadow.jpg").string() + ": rendered 8 frames at 64x96"),
              std::string::npos)
        << r.out;
    // Three and not four: notes.txt is not counted as a photograph, while broken.jpg is.
    EXPECT_NE(r.out.find("rendered 2 of 3 photographs into "), std::string::npos) << r.out;
    std::vector<std::string> names;
    // The recursive walk lists folders as well as files, so an empty folder made for the broken
    // photograph would turn up in the comparison. The relative --gif name must land inside the
    // folder of each photograph, or the two would overwrite each other.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "batch")) {
        names.push_back(fs::relative(entry.path(), dir / "batch").string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"harbour", "harbour/clip.gif", "harbour/final.png",
                                               "meadow", "meadow/clip.gif", "meadow/final.png"}));
    // Each with its own photograph.
    EXPECT_EQ(loadPng(dir / "batch" / "meadow" / "final.png").height, 96);
    // Frames 0, 2, 4, 6 and the last, 7: 30 a second of the effect's 60.
    EXPECT_EQ(hosttest::probeMovie((dir / "batch" / "harbour" / "clip.gif").string()).frames, 5);

    // Named one by one, with the same gestures and seed, a photograph gives
    // what it gave in the folder's batch.
    const Outcome listed =
        render(dir / "listed", {"--bg", (dir / "photos" / "harbour.png").string(),
                                (dir / "photos" / "meadow.jpg").string(), "--gestures",
                                taps.string(), "--frames", "8", "--no-animation", "--seed", "1"});
    // The broken file is not on this list, so the status is 0. The number of jobs is left open and
    // no GIF is made, so the equal picture also shows that neither affects the painting.
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(readText(dir / "listed" / "harbour" / "final.png"),
              readText(dir / "batch" / "harbour" / "final.png"));
}

}  // namespace
