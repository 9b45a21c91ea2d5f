// Pictures the host tests write themselves, in the forms users bring.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "host/Image.h"

namespace hosttest {

// Four flat quadrants: red, green, yellow, blue from the top left, clockwise.
inline host::Image quadrants(int width, int height) {
    host::Image image(width, height);
    const uint8_t colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {230, 210, 20}, {30, 40, 210}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 0 top left, 1 top right, 2 bottom right, 3 bottom left.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const int index = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
            uint8_t* p = image.at(x, y);
            p[0] = colours[index][0];
            p[1] = colours[index][1];
            p[2] = colours[index][2];
            p[3] = 255;
        }
    }
    return image;
}

enum class JpegInk { Rgb, Cmyk, Ycck };

struct JpegForm {
    JpegInk ink = JpegInk::Rgb;
    // CMYK as most programs write it: with an Adobe marker and the inks
    // stored inverted. Without the marker the inks are stored as they are.
    bool adobe = true;
    int orientation = 0;  // 0: no EXIF block
};

// An EXIF block (APP1 body) that holds only an orientation, in big-endian
// TIFF order.
inline std::vector<uint8_t> exifWithOrientation(int orientation) {
    return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
            0,    0,    0,   8,  // TIFF header, first IFD at 8
            0,    1,             // one entry
            0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, uint8_t(orientation),
            0,    0,    0,   0,   0, 0};  // no next IFD
}

inline std::vector<uint8_t> encodeJpeg(const host::Image& image, const JpegForm& form = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 4;
    std::vector<uint8_t> rows = image.rgba;
    if (form.ink == JpegInk::Rgb) {
        info.in_color_space = JCS_EXT_RGBA;
    } else {
        info.in_color_space = JCS_CMYK;
        // Inks from the colour: the simplest separation, all black in K.
        for (size_t i = 0; i < rows.size(); i += 4) {
            const int r = rows[i], g = rows[i + 1], b = rows[i + 2];
            const int k = 255 - std::max(r, std::max(g, b));
            int ink[4] = {0, 0, 0, k};
            if (k < 255) {
                for (int c = 0; c < 3; ++c) ink[c] = (255 - rows[i + c] - k) * 255 / (255 - k);
            }
            for (int c = 0; c < 4; ++c) rows[i + c] = uint8_t(form.adobe ? 255 - ink[c] : ink[c]);
        }
    }
    jpeg_set_defaults(&info);
    if (form.ink == JpegInk::Ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    info.write_Adobe_marker = form.ink != JpegInk::Rgb && form.adobe;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (form.orientation > 0) {
        const std::vector<uint8_t> exif = exifWithOrientation(form.orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rows[size_t(info.next_scanline) * image.width * 4];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace hosttest
