/*
 * Supplies the scene's pictures by name, from the user's files or from the generated ones. load
 * reads the named files into members that stay for the object's life, and picture then answers
 * each request from them, fitting the background to the surface afresh every time and passing
 * other names on to the base class. mFiles is kept beside the images because the fit, the source
 * of the noise and the origin texts are looked up in it later.
 */
#include "host/Pictures.h"

#include <stdlib.h>

#include <algorithm>

#include "host/PhotoNoise.h"

namespace host {

namespace {

// An empty path keeps the generated picture.
bool loadUnlessEmpty(const std::string& path, Image& out, std::string& error) {
    return path.empty() || loadPicture(path, out, error);
}

// A background is paper: where the photograph is transparent, the paper
// shows through, and the picture handed on is opaque.
void flattenOntoPaper(Image& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest step: a channel of 100 at alpha 128 gives (12800 +
            // 32385 + 127) / 255 = 177. At alpha 255 the channel comes out unchanged.
            image.rgba[i + c] =
                uint8_t((image.rgba[i + c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
        }
        image.rgba[i + 3] = 255;
    }
}

}  // namespace

// An unknown word leaves fit as it was.
bool parseBackgroundFit(const std::string& word, BackgroundFit& fit) {
    if (word == "cover")
        fit = BackgroundFit::Cover;
    else if (word == "stretch")
        fit = BackgroundFit::Stretch;
    else if (word == "keep")
        fit = BackgroundFit::Keep;
    else
        return false;
    return true;
}

bool parseFlowSource(const std::string& word, bool& noiseFromPhoto) {
    if (word != "noise" && word != "photo") return false;
    noiseFromPhoto = word == "photo";
    return true;
}

const char* backgroundFitName(BackgroundFit fit) {
    switch (fit) {
        case BackgroundFit::Stretch:
            return "stretch";
        case BackgroundFit::Keep:
            return "keep";
        default:
            return "cover";
    }
}

// Stops at the first file that fails and undoes nothing: mFiles and the pictures read before it
// stay set.
bool Pictures::load(const PictureFiles& files, std::string& error) {
    mFiles = files;
    if (!files.background.empty() && !loadPicture(files.background, mPhotograph, error))
        return false;
    if (!loadUnlessEmpty(files.noise, mNoise, error)) return false;
    if (!loadUnlessEmpty(files.tube, mTube, error)) return false;
    for (int i = 0; i < 3; ++i) {
        if (!loadUnlessEmpty(files.masks[i], mMasks[i], error)) return false;
    }
    return true;
}

bool Pictures::picture(const std::string& name, int width, int height, Image& out) const {
    if (name == "bg") {
        if (mPhotograph.empty()) {
            out = background(width, height);
        } else if (mFiles.fit == BackgroundFit::Cover) {
            out = coverCrop(mPhotograph, width, height);
        } else if (mFiles.fit == BackgroundFit::Stretch) {
            out = resample(mPhotograph, width, height);
        } else {
            // A copy, so the flattening below leaves the alpha of mPhotograph alone; width and
            // height play no part here.
            out = mPhotograph;
        }
        flattenOntoPaper(out);
        return true;
    }
    if (name == "watercolor_noise" && mFiles.noiseFromPhoto) {
        Image background;
        // Asking for "bg" gives the noise the same fitted, opaque background the scene gets,
        // photograph or generated. This branch also wins over a noise file. A 1080x1920 background
        // yields 144x256 noise.
        picture("bg", width, height, background);
        out = noiseFromPhotograph(background);
        return true;
    }
    return GeneratedPictures::picture(name, width, height, out);
}

int Pictures::largestFixedSide(int width, int height) const {
    int side = std::max(width, height);
    // Only Keep hands the photograph over unscaled; the other fits bring it to the surface size,
    // which side already covers.
    if (mFiles.fit == BackgroundFit::Keep && !mPhotograph.empty()) {
        side = std::max(side, std::max(mPhotograph.width, mPhotograph.height));
    }
    for (const Image* image : {&mNoise, &mTube, &mMasks[0], &mMasks[1], &mMasks[2]}) {
        side = std::max(side, std::max(image->width, image->height));
    }
    return side;
}

PictureFiles absolutePaths(PictureFiles files) {
    for (std::string* name : files.all()) {
        if (name->empty()) continue;
        // Given a null buffer, realpath allocates the result, hence the free. It returns null for
        // a path that does not exist, and the name then stays as given.
        if (char* resolved = realpath(name->c_str(), nullptr)) {
            *name = resolved;
            free(resolved);
        }
    }
    return files;
}

std::string Pictures::origin(const std::string& name) const {
    const std::string* file = nullptr;
    if (name == "bg")
        file = &mFiles.background;
    else if (name == "watercolor_noise")
        file = &mFiles.noise;
    else if (name == "waterbrush_tube")
        file = &mFiles.tube;
    else if (name == "watercolor_mask1")
        file = &mFiles.masks[0];
    else if (name == "watercolor_mask2")
        file = &mFiles.masks[1];
    else if (name == "watercolor_mask3")
        file = &mFiles.masks[2];
    // file is still null for an unknown name, which is reported as built-in too.
    return file && !file->empty() ? "'" + *file + "'" : "built-in " + name;
}

}  // namespace host
