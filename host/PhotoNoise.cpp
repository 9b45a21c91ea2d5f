#include "host/PhotoNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

// As large as the built-in noise picture: the flow is a difference of
// neighbouring texels, so a larger picture would only weaken it.
constexpr int kNoiseSide = 256;
// Smoothing in noise texels, by repeated box blurs (close to a Gaussian).
constexpr int kBlurRadius = 3;
constexpr int kBlurPasses = 3;

void boxBlur(std::vector<float>& v, int w, int h, int r) {
    std::vector<float> t(v.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int d = -r; d <= r; ++d)
                sum += v[size_t(y) * w + std::min(std::max(x + d, 0), w - 1)];
            t[size_t(y) * w + x] = sum / float(2 * r + 1);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int d = -r; d <= r; ++d)
                sum += t[size_t(std::min(std::max(y + d, 0), h - 1)) * w + x];
            v[size_t(y) * w + x] = sum / float(2 * r + 1);
        }
    }
}

}  // namespace

Image noiseFromPhotograph(const Image& background) {
    if (background.empty()) return Image();
    const double scale = double(kNoiseSide) / double(std::max(background.width, background.height));
    const int w = std::max(4, int(std::lround(background.width * scale)));
    const int h = std::max(4, int(std::lround(background.height * scale)));
    const Image small = resample(background, w, h);
    std::vector<float> v(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = small.at(x, y);
            v[size_t(y) * w + x] = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
        }
    }
    for (int i = 0; i < kBlurPasses; ++i) boxBlur(v, w, h, kBlurRadius);
    const auto range = std::minmax_element(v.begin(), v.end());
    const float low = *range.first, span = *range.second - *range.first;
    Image noise(w, h);
    for (size_t i = 0; i < v.size(); ++i) {
        // A flat picture has no shapes to follow: mid grey, no flow.
        const float level = span > 1e-4f ? (v[i] - low) / span : 0.5f;
        // The scene reads the mean of the three channels, so a level
        // spread over them keeps three times the steps of grey.
        const int sum = int(std::lround(level * 765.0f));
        uint8_t* p = &noise.rgba[i * 4];
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((sum + c) / 3);
        p[3] = 255;
    }
    return noise;
}

}  // namespace host
