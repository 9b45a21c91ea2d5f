#pragma once

#include <cstdint>
#include <string>

#include "hostkit/Picture.h"

namespace hostkit {

// Pictures made from nothing, so that the host, the tests and the
// benchmarks run with no files at all. All are the same for every run:
// they depend on nothing but their arguments.

// Bold colour fields over a sky-to-earth gradient: the paint takes its
// pigment from the background, so it needs colour and edges to carry.
Picture makeBackground(int width, int height);
// Smooth fractal noise, grey; the flow runs along its contours, and the
// seed picks the pattern.
Picture makeNoise(int size = 256, uint32_t seed = 1234u);
// A drop's profile from its centre (left) to beyond its rim (right): a
// pale middle, a dark rim where pigment gathers as it dries, nothing outside.
Picture makeTube(int width = 256, int height = 8);
// Irregular blot, white on transparent black, different for each index;
// its outline wavers around meanRadius, a fraction of half the side.
Picture makeMask(int index, int size = 256, float meanRadius = 0.66f);

// The six pictures a scene asks for, by the host-side texture names
// ("bg", "watercolor_noise", "waterbrush_tube", "watercolor_mask1" to 3).
class PictureSource {
public:
    static const char* const kNames[6];

    virtual ~PictureSource() = default;
    // The picture under a name for a surface of this size, top row first;
    // false for a name this source does not know.
    virtual bool picture(const std::string& name, int width, int height, Picture& out) const = 0;
    // Whether the background is a photograph, which may change although
    // the surface size did not.
    virtual bool hasPhotograph() const { return false; }
};

// All six made by the functions above. The background of the last surface
// size asked for is kept, and only that one: a window resized again and
// again would otherwise hold a background for every size it ever had.
class GeneratedPictures : public PictureSource {
public:
    explicit GeneratedPictures(uint32_t noiseSeed = 1234u);
    bool picture(const std::string& name, int width, int height, Picture& out) const override;
    // Valid until the next call for another size.
    const Picture& background(int width, int height) const;
    const Picture& noise() const { return mNoise; }
    const Picture& tube() const { return mTube; }
    const Picture& mask(int index) const { return mMasks[index]; }
    // The engine's registry takes the pixels of these by plain pointer.
    Picture& noise() { return mNoise; }
    Picture& tube() { return mTube; }
    Picture& mask(int index) { return mMasks[index]; }

protected:
    Picture mNoise;
    Picture mTube;
    Picture mMasks[3];
    mutable Picture mBackground;
};

}  // namespace hostkit
