// Picture files come from the user: whatever bytes they hold, the host's
// decoders (PNG, JPEG, WebP, with EXIF orientation) either hand back a whole
// picture within their limits or refuse in one line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/HostMessages.h"
#include "host/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Image image;
    std::string error;
    if (host::decodePicture(data, size, "input", image, error)) {
        fuzz::check(!image.empty(), "a decoded picture has pixels");
        fuzz::check(image.width <= host::kMaxPictureSide && image.height <= host::kMaxPictureSide,
                    "a decoded picture is within the side limit");
        fuzz::check(int64_t(image.width) * image.height <= host::kMaxPicturePixels,
                    "a decoded picture is within the pixel limit");
        fuzz::check(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4,
                    "four bytes a pixel");
    } else {
        fuzz::check(!error.empty(), "a refusal says why");
        fuzz::check(fuzz::shownAsOneLine(error), "a refusal shows as one line");
    }
    return 0;
}
