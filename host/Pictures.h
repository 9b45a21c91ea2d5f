#pragma once

#include <array>
#include <string>

#include "host/Image.h"
#include "hostkit/GeneratedPictures.h"

namespace host {

// How a background photograph meets the surface.
enum class BackgroundFit {
    Cover,    // scaled to fill the surface, proportions kept, overflow cut
    Stretch,  // scaled to the surface exactly
    Keep,     // handed over at its own size; the renderers stretch it
};

// "cover", "stretch" or "keep"; false for any other word.
bool parseBackgroundFit(const std::string& word, BackgroundFit& fit);
const char* backgroundFitName(BackgroundFit fit);
// What the flow follows: "noise" (the noise picture) or "photo" (a noise
// picture made from the background); false for any other word.
bool parseFlowSource(const std::string& word, bool& noiseFromPhoto);

// Files named by the user; an empty name means the built-in picture.
struct PictureFiles {
    std::string background;
    std::string noise;
    std::string tube;
    std::string masks[3];
    BackgroundFit fit = BackgroundFit::Cover;
    // The noise picture made from the background instead (--flow photo).
    bool noiseFromPhoto = false;

    // The six names in the order of Pictures::kNames.
    std::array<std::string*, 6> all() {
        return {&background, &noise, &tube, &masks[0], &masks[1], &masks[2]};
    }
    std::array<const std::string*, 6> all() const {
        return {&background, &noise, &tube, &masks[0], &masks[1], &masks[2]};
    }
};

// The files named, each by its absolute path where it exists, for a
// gesture file that may be played from another folder.
PictureFiles absolutePaths(PictureFiles files);

// The six pictures the scene asks for, by the names it asks for them: the
// files the user named, the kit's generated pictures for the others.
class Pictures : public hostkit::GeneratedPictures {
public:
    bool load(const PictureFiles& files, std::string& error);

    bool hasPhotograph() const override { return !mPhotograph.empty(); }
    const Image& photograph() const { return mPhotograph; }

    bool picture(const std::string& name, int width, int height, Image& out) const override;

    // The largest side of any picture handed over at its own size, to hold
    // against the GL texture limit.
    int largestFixedSide(int width, int height) const;
    // The file a picture came from, or "built-in".
    std::string origin(const std::string& name) const;

private:
    PictureFiles mFiles;
    Image mPhotograph;
};

}  // namespace host
