#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostkit/Picture.h"

namespace host {

// The kit's picture: RGBA8, top row first, as picture files hold them.
using Image = hostkit::Picture;
using hostkit::flipRows;

// Pictures larger than this per side, or in all, are refused before any
// pixel is decoded.
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = 64ll * 1024 * 1024;

// Reads a PNG, JPEG or WebP still (told apart by content, not by name), as
// a viewer shows it: CMYK becomes RGB, an EXIF orientation is applied. A
// picture that does not decode whole is refused. On failure returns false
// and sets error to one line naming the file and the problem.
bool loadPicture(const std::string& path, Image& out, std::string& error);
// The same for bytes already in memory; name stands for the file in errors.
bool decodePicture(const uint8_t* data, size_t size, const std::string& name, Image& out,
                   std::string& error);

// Writes a PNG through a temporary file in the same folder and renames it,
// so that the name never holds a half-written picture.
bool savePng(const std::string& path, const Image& image, std::string& error);
// The PNG bytes of image, for writers that place them themselves.
bool encodePng(const Image& image, std::vector<uint8_t>& bytes, std::string& error);

// Resampled to width x height with a tent filter as wide as the scale
// factor, so that shrinking averages instead of skipping pixels.
Image resample(const Image& source, int width, int height);
// Scaled to cover width x height, keeping the proportions; the overflow is
// cut off evenly on both sides.
Image coverCrop(const Image& source, int width, int height);
// Scaled to fit inside width x height, keeping the proportions, centred on
// a plain dark frame.
Image fitInside(const Image& source, int width, int height);

// Writes bytes to path through a temporary file and a rename.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error);

}  // namespace host
