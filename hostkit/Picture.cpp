/*
 * Turns a picture upside down in place by swapping whole rows through one spare row, or returns
 * the flipped bytes of a copy.
 */
#include "hostkit/Picture.h"

#include <cstring>
#include <utility>

namespace hostkit {

void flipRows(Picture& picture) {
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    std::vector<uint8_t> row(stride);
    // With an odd height the middle row stays put: five rows swap 0 with 4 and 1 with 3.
    for (int top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), picture.at(0, top), stride);
        std::memcpy(picture.at(0, top), picture.at(0, bottom), stride);
        std::memcpy(picture.at(0, bottom), row.data(), stride);
    }
}

std::vector<uint8_t> bottomRowFirst(Picture picture) {
    flipRows(picture);
    return std::move(picture.rgba);
}

}  // namespace hostkit
