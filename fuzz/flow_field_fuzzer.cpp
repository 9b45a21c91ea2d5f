// The flow field's pure step, from noise picture to texture bytes, on any
// size, pixel format and surface orientation, and its float stages on any
// values, NaN and infinities included. Sizes the step refuses must be
// refused without reading a pixel (the picture is then one byte, so a read
// shows up under AddressSanitizer).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fields/FlowField.h"
#include "fuzz/FuzzInput.h"

namespace {

// Keeps one input's work small; a larger usable size is not run at all.
constexpr size_t kMaxPixelBytes = size_t(1) << 18;

template <typename Vectors, typename Bytes>
void checkBytes(const Vectors& flow, const Bytes& rgb) {
    fuzz::check(rgb.size() == flow.size() * 3, "three bytes a vector");
    for (size_t k = 0; k < flow.size(); ++k) {
        fuzz::check(rgb[3 * k + 2] == 0, "blue is 0");
        const float components[2] = {flow[k].x, flow[k].y};
        for (int c = 0; c < 2; ++c) {
            const float v = components[c];
            const uint8_t b = rgb[3 * k + c];
            if (std::isnan(v)) fuzz::check(b == FlowField::kNeutralByte, "NaN encodes as no flow");
            if (v == INFINITY) fuzz::check(b == 255, "+inf saturates");
            if (v == -INFINITY) fuzz::check(b == 0, "-inf saturates");
            if (v == 0.0f) fuzz::check(b == FlowField::kNeutralByte, "zero encodes as no flow");
        }
    }
}

void fuzzBuild(fuzz::Input& in) {
    const int width = in.raw<int16_t>();
    const int height = in.raw<int16_t>();
    const int bytesPerPixel = in.byte() % 9;
    const int surfaceWidth = in.anyInt();
    const int surfaceHeight = in.anyInt();

    const bool usable = FlowField::pictureSizeUsable(width, height) && bytesPerPixel >= 3;
    std::vector<uint8_t> pixels(1, 0x5a);
    if (usable) {
        const size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
        if (bytes > kMaxPixelBytes) return;
        pixels.resize(bytes);
        // The rest of the input, repeated to fill the picture.
        const size_t n = in.remaining();
        std::vector<uint8_t> tail;
        while (!in.empty()) tail.push_back(in.byte());
        for (size_t i = 0; i < bytes; ++i) pixels[i] = n ? tail[i % n] : uint8_t(i * 31);
    }

    FlowField::FlowGrid grid;
    const bool built = FlowField::build(pixels.data(), width, height, bytesPerPixel, surfaceWidth,
                                        surfaceHeight, grid);
    fuzz::check(built == usable, "build accepts exactly the usable pictures");
    if (!built) {
        fuzz::check(grid.brightness.empty() && grid.flow.empty() && grid.rgb.empty(),
                    "a refused picture leaves an empty grid");
        return;
    }
    fuzz::check(grid.resX == width + 2 && grid.resY == height + 2,
                "grid is the picture plus a border");
    const size_t samples = size_t(grid.resX) * size_t(grid.resY);
    fuzz::check(grid.brightness.size() == samples && grid.flow.size() == samples,
                "one sample each");
    for (float b : grid.brightness) fuzz::check(b >= 0.0f && b <= 1.0f, "brightness within 0..1");
    for (const Vec2f& v : grid.flow)
        fuzz::check(std::fabs(v.x) <= 1.0f && std::fabs(v.y) <= 1.0f, "flow within -1..1");
    checkBytes(grid.flow, grid.rgb);
}

// The stages after the brightness, fed any floats.
void fuzzFloats(fuzz::Input& in) {
    const int width = 1 + in.byte() % 32;
    const int height = 1 + in.byte() % 32;
    const int surfaceWidth = in.anyInt();
    const int surfaceHeight = in.anyInt();
    const int resX = FlowField::gridResolution(width);
    const size_t samples = size_t(resX) * size_t(height + 2);
    std::vector<float> brightness(samples);
    for (float& b : brightness) b = in.anyFloat();
    std::vector<Vec2f> flow(samples);
    FlowField::computeFlow(brightness.data(), resX, width, height, surfaceWidth, surfaceHeight,
                           flow.data());
    std::vector<uint8_t> rgb(samples * 3);
    FlowField::encode(flow.data(), flow.size(), rgb.data());
    checkBytes(flow, rgb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    if (in.byte() & 1)
        fuzzFloats(in);
    else
        fuzzBuild(in);
    return 0;
}
