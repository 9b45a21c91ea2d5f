// Writes the frames of a short painting session as PNG files: a tap, a
// drag, the paint drying, then a fade-out; and one contact sheet of them.
//
//   watercolor_frames [output folder] [width] [height]

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/HeadlessGL.h"
#include "testkit/ComponentProbe.h"
#include "testkit/ComponentSession.h"

namespace {

// Holds one picture for the contact sheet. It carries no size of its own, so each frame must match
// the width and height given to contactSheet.
struct Frame {
    std::string label;
    std::vector<uint8_t> rgba;  // top row first
};

// Reads whichever framebuffer is bound. GL returns the bottom row first and PNG wants the top row
// first, so the rows are swapped: at height 640, output row 0 comes from row 639.
std::vector<uint8_t> screen(int width, int height) {
    std::vector<uint8_t> bottomUp = testsupport::readPixels(0, 0, width, height);
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row,
                    &topDown[static_cast<size_t>(y) * row]);
    }
    return topDown;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    // libpng needs the version set and the rest of the struct zeroed before the write call.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The zeros say that the samples are already 8-bit and that libpng should work out a tightly
    // packed row stride; the null means no colour map.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

// Frames side by side at half size, columns x rows.
std::vector<uint8_t> contactSheet(const std::vector<Frame>& frames, int width, int height,
                                  int columns, int* sheetWidth, int* sheetHeight) {
    // Halves round down, so with an odd size the last column or row is dropped and each 2x2 block
    // stays inside the source.
    const int w = width / 2, h = height / 2, gap = 4;
    // Rounds up so that a part-filled row gets its space: 13 frames in 4 columns give (13 + 3) / 4
    // = 4 rows.
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    *sheetWidth = columns * (w + gap) + gap;
    *sheetHeight = rows * (h + gap) + gap;
    // Gaps and unused cells keep the value 40 in all four channels, alpha included.
    std::vector<uint8_t> sheet(static_cast<size_t>(*sheetWidth) * *sheetHeight * 4, 40);
    for (size_t i = 0; i < frames.size(); ++i) {
        // At 360x640 a cell is 180x320, so frame 5 lands in column 1, row 1, at x = 4 + 184 = 188
        // and y = 4 + 324 = 328.
        const int ox = gap + static_cast<int>(i % columns) * (w + gap);
        const int oy = gap + static_cast<int>(i / columns) * (h + gap);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum +=
                                frames[i]
                                    .rgba[((static_cast<size_t>(2 * y + dy) * width) + 2 * x + dx) *
                                              4 +
                                          c];
                    sheet[((static_cast<size_t>(oy + y) * *sheetWidth) + ox + x) * 4 + c] =
                        static_cast<uint8_t>(sum / 4);
                }
            }
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "watercolor-frames";
    const int width = argc > 2 ? std::atoi(argv[2]) : 360;
    const int height = argc > 3 ? std::atoi(argv[3]) : 640;
    // atoi gives 0 for text that is not a number, so such arguments end here too.
    if (width < 16 || height < 16) {
        std::fprintf(stderr, "surface too small\n");
        return 2;
    }
    if (std::system(("mkdir -p '" + out + "'").c_str()) != 0) return 2;

    // Declared before the session so that the context is destroyed after it.
    testsupport::HeadlessGL gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL: %s\n", gl.error().c_str());
        return 1;
    }
    hostkit::ComponentSession session(width, height);
    std::vector<Frame> sheet;
    int written = 0;
    bool ok = true;
    const bool layers = std::getenv("WATERCOLOR_LAYERS") != nullptr;
    auto capture = [&](const std::string& label, bool onSheet) {
        // The screen is read first, before the layer code below binds another framebuffer.
        Frame f{label, screen(width, height)};
        if (layers && onSheet) {
            // The painting as the advect target holds it: pigment amount as
            // grey on the left, its colour on the right.
            WaterColorComponent& c = session.component();
            const int aw = ComponentProbe::advectWidth(c), ah = ComponentProbe::advectHeight(c);
            glBindFramebuffer(GL_FRAMEBUFFER, ComponentProbe::advectTarget(c).framebuffer);
            std::vector<uint8_t> held = screen(aw, ah);
            // Without this, the next capture would start with the advect framebuffer still bound.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            std::vector<uint8_t> both(static_cast<size_t>(aw) * 2 * ah * 4);
            for (int y = 0; y < ah; ++y) {
                for (int x = 0; x < aw; ++x) {
                    const uint8_t* p = &held[(static_cast<size_t>(y) * aw + x) * 4];
                    uint8_t* grey = &both[(static_cast<size_t>(y) * aw * 2 + x) * 4];
                    uint8_t* colour = grey + static_cast<size_t>(aw) * 4;
                    grey[0] = grey[1] = grey[2] = p[3];
                    // Divides the colour by its alpha: 64 at alpha 128 becomes 64 * 255 / 128 =
                    // 127. The cap handles colour above alpha, and alpha 0 gives black instead of
                    // a division by zero.
                    for (int k = 0; k < 3; ++k)
                        colour[k] =
                            p[3] ? static_cast<uint8_t>(std::min(255, p[k] * 255 / p[3])) : 0;
                    grey[3] = colour[3] = 255;
                }
            }
            ok = writePng(out + "/layer_" + label + ".png", aw * 2, ah, both) && ok;
        }
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%03d_%s.png", written++, label.c_str());
        // The write stands before "&& ok" so that it still runs after an earlier failure.
        ok = writePng(out + name, width, height, f.rgba) && ok;
        if (onSheet) sheet.push_back(std::move(f));
    };

    session.frame();  // the background alone
    session.frame();  // GL set-up
    capture("start", true);

    session.tap(0.35f, 0.38f);
    for (int i = 1; i <= 72; ++i) {
        session.frame();
        const bool keep = i == 2 || i == 6 || i == 14 || i == 30 || i == 72;
        capture("tap" + std::to_string(i), keep);
    }

    // A drag along a gentle curve, one move per frame.
    session.touch(0, 0.15f, 0.78f);
    const int steps = 24;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // At t = 1 this gives 0.85 and 0.78 - 0.18 + 0.12 = 0.72, the point where the touch is
        // lifted below.
        session.touch(2, 0.15f + 0.7f * t, 0.78f - 0.18f * t + 0.12f * t * t);
        session.frame();
        capture("drag" + std::to_string(i), i == 8 || i == steps);
    }
    session.touch(1, 0.85f, 0.72f);
    int rest = 0;
    // The frame for which frame() returns false is not captured here but after the loop, as
    // "rest". The limit stops a painting that never settles after 401 captures.
    while (session.frame()) {
        ++rest;
        capture("dry" + std::to_string(rest), rest == 20);
        if (rest > 400) break;
    }
    capture("rest", true);

    // Fade-out of a fresh tap over the finished painting.
    session.tap(0.6f, 0.55f);
    for (int i = 0; i < 6; ++i) session.frame();
    session.component().startFadeOut();
    int fade = 0;
    // frame() is called before the count is tested, so the frame that ends the loop is drawn
    // either way and becomes "faded".
    while (session.frame() && fade < 400) {
        ++fade;
        capture("fade" + std::to_string(fade), fade == 10 || fade == 30);
    }
    capture("faded", true);

    int sw = 0, sh = 0;
    const std::vector<uint8_t> sheetPixels = contactSheet(sheet, width, height, 4, &sw, &sh);
    ok = writePng(out + "/contact_sheet.png", sw, sh, sheetPixels) && ok;

    // GL holds an error until it is read, so one check here can still report a fault from an
    // earlier frame.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "GL error 0x%x\n", error);
        return 1;
    }
    std::printf("%d frames in %s\n", written, out.c_str());
    return ok ? 0 : 1;
}
