#include "host/Image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "host/Files.h"

namespace host {
namespace {

// Far beyond any picture within the pixel limits; keeps a device that
// never ends from filling the memory.
constexpr size_t kMaxPictureFileBytes = size_t(1) << 30;

bool checkSize(const std::string& path, int64_t width, int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "picture '" + path + "' is empty (" + std::to_string(width) + "x" +
                std::to_string(height) + " pixels)";
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        error = "picture '" + path + "' is too large (" + std::to_string(width) + "x" +
                std::to_string(height) + " pixels; at most " + std::to_string(kMaxPictureSide) +
                " a side and " + std::to_string(kMaxPicturePixels / (1024 * 1024)) + " megapixels)";
        return false;
    }
    return true;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The bytes that the image data of a PNG inflate to, when it is whole:
// each row of each pass a filter byte and its packed samples.
uint64_t pngPixelBytes(uint32_t width, uint32_t height, int bitDepth, int colourType,
                       bool interlaced) {
    // Samples a pixel by colour type; a type PNG does not have counts as
    // the most, and libpng refuses it.
    static const int kChannels[7] = {1, 4, 3, 1, 2, 4, 4};
    const int channels = colourType >= 0 && colourType <= 6 ? kChannels[colourType] : 4;
    const uint64_t bitsPerPixel = uint64_t(std::max(bitDepth, 1)) * uint64_t(channels);
    auto rowsBytes = [&](uint64_t w, uint64_t h) -> uint64_t {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rowsBytes(width, height);
    // Adam7: where each pass starts and how far it steps, across and down.
    static const int kPass[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                    {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPass) {
        const uint64_t w = width > uint32_t(p[0]) ? (width - p[0] + p[1] - 1) / p[1] : 0;
        const uint64_t h = height > uint32_t(p[2]) ? (height - p[2] + p[3] - 1) / p[3] : 0;
        total += rowsBytes(w, h);
    }
    return total;
}

// libpng inflates the whole of the image data, also what follows the last
// row: a 1x1 picture whose data inflate to a gigabyte takes seconds. The
// data are inflated here first, into nothing, and refused as soon as they
// give more than the pixels need.
bool pngDataFitPixels(const uint8_t* data, size_t size, uint64_t needed) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return true;  // libpng will meet the same
    // A little slack for encoders that pad; nothing like a bomb's worth.
    const uint64_t allowed = needed + 4096;
    uint64_t produced = 0;
    uint8_t scratch[65536];
    bool ended = false, fits = true;
    for (size_t at = 8; fits && !ended && at + 12 <= size;) {
        const uint32_t length = bigEndian32(data + at);
        if (length > size - at - 12) break;  // truncated: libpng says so
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // One chunk's bytes at a time; zlib counts in uInt, which
            // holds a chunk's length (at most 2^31 - 1).
            stream.next_in = const_cast<Bytef*>(data + at + 8);
            stream.avail_in = length;
            while (stream.avail_in > 0 && !ended) {
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                const int status = inflate(&stream, Z_NO_FLUSH);
                produced += sizeof scratch - stream.avail_out;
                if (produced > allowed) {
                    fits = false;
                    break;
                }
                if (status == Z_STREAM_END)
                    ended = true;
                else if (status != Z_OK)
                    break;  // corrupt: libpng says so
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += size_t(length) + 12;
    }
    inflateEnd(&stream);
    return fits;
}

bool decodePng(const std::string& path, const uint8_t* data, size_t size, Image& out,
               std::string& error) {
    // The size comes from the header before libpng sees the file, so that a
    // zero or absurd size is named as such rather than as a decoder error.
    if (size >= 29 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        const uint32_t width = bigEndian32(data + 16), height = bigEndian32(data + 20);
        if (!checkSize(path, width, height, error)) return false;
        if (!pngDataFitPixels(data, size,
                              pngPixelBytes(width, height, data[24], data[25], data[28] == 1))) {
            error = "picture '" + path + "' holds more image data than its " +
                    std::to_string(width) + "x" + std::to_string(height) + " pixels need";
            return false;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = "cannot decode PNG picture '" + path + "': " + image.message;
        return false;
    }
    if (!checkSize(path, image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // libpng takes the samples of a 16-bit file that says nothing of its
    // colours for linear light, and encodes them again: a photograph comes
    // out pale and washed out. Such files are written by the same programs
    // and cameras as 8-bit ones, in sRGB, which is also what the PNG
    // standard makes of a file without colour information. (Beginning the
    // read clears the flags, so they are set here.)
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Image result(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        error = "cannot decode PNG picture '" + path + "': " + image.message;
        png_image_free(&image);
        return false;
    }
    out = std::move(result);
    return true;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    JpegError* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg carries on after a warning and fills what it could not decode
// with grey; a picture with holes in it is refused like a truncated PNG.
// Only the warnings about markers leave the pixels whole.
void jpegWarning(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    const int code = info->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
    jpegErrorExit(info);
}

// libjpeg hands CMYK over as stored; files with an Adobe marker (nearly
// all of them) store the inks inverted.
void cmykToRgba(std::vector<uint8_t>& pixels, bool inverted) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[i] = uint8_t((c * k + 127) / 255);
        pixels[i + 1] = uint8_t((m * k + 127) / 255);
        pixels[i + 2] = uint8_t((y * k + 127) / 255);
        pixels[i + 3] = 255;
    }
}

const char kExifHeader[6] = {'E', 'x', 'i', 'f', '\0', '\0'};

// Kept apart from decodeJpeg so that no object with a destructor lives in
// the frame that longjmp returns to.
bool decodeJpegInto(const uint8_t* data, size_t size, std::vector<uint8_t>& pixels, int& width,
                    int& height, int64_t& headerWidth, int64_t& headerHeight,
                    std::vector<uint8_t>& exif, char* message) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegWarning;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    headerWidth = info.image_width;
    headerHeight = info.image_height;
    if (headerWidth <= 0 || headerHeight <= 0 || headerWidth > kMaxPictureSide ||
        headerHeight > kMaxPictureSide || headerWidth * headerHeight > kMaxPicturePixels) {
        jpeg_destroy_decompress(&info);
        message[0] = '\0';
        return false;
    }
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > sizeof kExifHeader &&
            std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) == 0) {
            exif.assign(marker->data, marker->data + marker->data_length);
            break;
        }
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (cmyk) cmykToRgba(pixels, info.saw_Adobe_marker);
    jpeg_destroy_decompress(&info);
    return true;
}

// The EXIF orientation, 1 to 8; 1 (as stored) when there is none or it
// makes no sense.
int exifOrientation(const std::vector<uint8_t>& exif) {
    if (exif.empty()) return 1;
    ExifData* data = exif_data_new();
    if (!data) return 1;
    exif_data_load_data(data, exif.data(), static_cast<unsigned int>(exif.size()));
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

// The picture as a viewer shows it. Orientations 5 to 8 swap the sides.
Image orient(Image stored, int orientation) {
    if (orientation <= 1 || orientation > 8) return stored;
    const int w = stored.width, h = stored.height;
    const bool swapped = orientation >= 5;
    Image result(swapped ? h : w, swapped ? w : h);
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(result.at(x, y), stored.at(sx, sy), 4);
        }
    }
    return result;
}

bool decodeJpeg(const std::string& name, const uint8_t* data, size_t size, Image& out,
                std::string& error) {
    std::vector<uint8_t> pixels, exif;
    int width = 0, height = 0;
    int64_t headerWidth = -1, headerHeight = -1;
    char message[JMSG_LENGTH_MAX] = "";
    if (!decodeJpegInto(data, size, pixels, width, height, headerWidth, headerHeight, exif,
                        message)) {
        if (message[0] == '\0' && !checkSize(name, headerWidth, headerHeight, error)) return false;
        error = "cannot decode JPEG picture '" + name + "': " + message;
        return false;
    }
    Image stored;
    stored.width = width;
    stored.height = height;
    stored.rgba = std::move(pixels);
    out = orient(std::move(stored), exifOrientation(exif));
    return true;
}

std::string webpProblem(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the file is truncated";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "it uses a feature this decoder lacks";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "the data is corrupt";
    }
}

// The EXIF chunk of a WebP file holds the TIFF data, with or without the
// header that a JPEG marker has.
std::vector<uint8_t> webpExif(const uint8_t* data, size_t size) {
    std::vector<uint8_t> exif;
    const WebPData whole = {data, size};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) return exif;
    WebPChunkIterator chunk;
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) &&
        WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        const uint8_t* bytes = chunk.chunk.bytes;
        const size_t length = chunk.chunk.size;
        if (length < sizeof kExifHeader ||
            std::memcmp(bytes, kExifHeader, sizeof kExifHeader) != 0) {
            exif.assign(kExifHeader, kExifHeader + sizeof kExifHeader);
        }
        exif.insert(exif.end(), bytes, bytes + length);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return exif;
}

bool decodeWebp(const std::string& name, const uint8_t* data, size_t size, Image& out,
                std::string& error) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) {
        error = "cannot decode WebP picture '" + name + "': " + webpProblem(status);
        return false;
    }
    if (features.has_animation) {
        error = "picture '" + name + "' is an animated WebP; a still picture is needed";
        return false;
    }
    if (!checkSize(name, features.width, features.height, error)) return false;
    Image stored(features.width, features.height);
    if (!WebPDecodeRGBAInto(data, size, stored.rgba.data(), stored.rgba.size(), stored.width * 4)) {
        error = "cannot decode WebP picture '" + name + "': the data is corrupt or truncated";
        return false;
    }
    out = orient(std::move(stored), exifOrientation(webpExif(data, size)));
    return true;
}

}  // namespace

namespace {

bool decodeAnyPicture(const uint8_t* data, size_t size, const std::string& name, Image& out,
                      std::string& error) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        return decodePng(name, data, size, out, error);
    }
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return decodeJpeg(name, data, size, out, error);
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return decodeWebp(name, data, size, out, error);
    }
    error = size == 0 ? "picture '" + name + "' is an empty file"
                      : "picture '" + name + "' is neither a PNG, a JPEG nor a WebP file";
    return false;
}

}  // namespace

bool decodePicture(const uint8_t* data, size_t size, const std::string& name, Image& out,
                   std::string& error) {
    try {
        return decodeAnyPicture(data, size, name, out, error);
    } catch (const std::bad_alloc&) {
        error = "picture '" + name + "' is too large for the memory left";
        return false;
    }
}

bool loadPicture(const std::string& path, Image& out, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readWholeFile(path, kMaxPictureFileBytes, bytes, problem)) {
        error = "cannot read picture '" + path + "': " + problem;
        return false;
    }
    return decodePicture(bytes.data(), bytes.size(), path, out, error);
}

bool encodePng(const Image& image, std::vector<uint8_t>& bytes, std::string& error) {
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + info.message;
        return false;
    }
    bytes.resize(size);
    if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + info.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    // Beside path, so that the rename stays on one file system; a new name
    // no one can guess, so that nothing planted there is written through.
    std::string temporary = path + ".partial-XXXXXX";
    std::string problem;
    if (!writeNewFile(temporary, bytes, problem)) {
        error = "cannot write '" + path + "': " + problem;
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool savePng(const std::string& path, const Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encodePng(image, bytes, error)) return false;
    return writeFileAtomically(path, bytes, error);
}

namespace {

struct Tap {
    int index;
    float weight;
};

// For the outputs first to first + count - 1 of a resampling from
// sourceSize to targetSize, the source positions and weights of a tent
// filter whose half-width is the scale factor (at least one source pixel).
// Only the outputs asked for are worked out: a picture cropped after
// scaling may be scaled far beyond what is kept of it.
std::vector<std::vector<Tap>> tentTaps(int sourceSize, int64_t targetSize, int64_t first,
                                       int count) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(count));
    const double scale = double(sourceSize) / double(targetSize);
    const double radius = std::max(1.0, scale);
    for (int i = 0; i < count; ++i) {
        const double centre = (double(first + i) + 0.5) * scale - 0.5;
        const int64_t low = int64_t(std::floor(centre - radius)) + 1;
        const int64_t high = int64_t(std::ceil(centre + radius)) - 1;
        float total = 0.0f;
        for (int64_t s = low; s <= high; ++s) {
            const float w = float(1.0 - std::fabs(double(s) - centre) / radius);
            if (w <= 0.0f) continue;
            // Within the source by the clamp, so it fits an int.
            const int clamped =
                static_cast<int>(std::min<int64_t>(std::max<int64_t>(s, 0), sourceSize - 1));
            taps[i].push_back({clamped, w});
            total += w;
        }
        if (taps[i].empty()) {
            const int64_t nearest = std::llround(centre);
            taps[i].push_back(
                {static_cast<int>(std::min<int64_t>(std::max<int64_t>(nearest, 0), sourceSize - 1)),
                 1.0f});
            total = 1.0f;
        }
        for (Tap& t : taps[i]) t.weight /= total;
    }
    return taps;
}

// The part x0, y0, width x height of source resampled to scaledWidth x
// scaledHeight: memory and time go with the part, not the scaled whole.
Image resampleWindow(const Image& source, int64_t scaledWidth, int64_t scaledHeight, int64_t x0,
                     int64_t y0, int width, int height) {
    const auto columns = tentTaps(source.width, scaledWidth, x0, width);
    const auto rows = tentTaps(source.height, scaledHeight, y0, height);
    // Only the source rows that the kept rows reach pass horizontally.
    int firstRow = source.height, lastRow = -1;
    for (const auto& row : rows) {
        for (const Tap& t : row) {
            firstRow = std::min(firstRow, t.index);
            lastRow = std::max(lastRow, t.index);
        }
    }
    const int reached = lastRow - firstRow + 1;
    // Horizontal pass into floats, then vertical.
    std::vector<float> wide(static_cast<size_t>(width) * reached * 4);
    for (int y = 0; y < reached; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : columns[x]) {
                const uint8_t* p = source.at(t.index, firstRow + y);
                for (int c = 0; c < 4; ++c) sum[c] += t.weight * p[c];
            }
            float* q = &wide[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) q[c] = sum[c];
        }
    }
    Image result(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : rows[y]) {
                const float* p = &wide[(static_cast<size_t>(t.index - firstRow) * width + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += t.weight * p[c];
            }
            uint8_t* q = result.at(x, y);
            for (int c = 0; c < 4; ++c) {
                q[c] = uint8_t(std::min(255.0f, std::max(0.0f, sum[c] + 0.5f)));
            }
        }
    }
    return result;
}

}  // namespace

Image resample(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return Image();
    if (source.width == width && source.height == height) return source;
    return resampleWindow(source, width, height, 0, 0, width, height);
}

Image coverCrop(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return Image();
    const double scale = std::max(double(width) / source.width, double(height) / source.height);
    // A picture of extreme proportions covers the surface only when scaled
    // to many times the surface's size; of that, the surface is all that is
    // ever worked out.
    const int64_t scaledWidth = std::max<int64_t>(width, std::llround(source.width * scale));
    const int64_t scaledHeight = std::max<int64_t>(height, std::llround(source.height * scale));
    return resampleWindow(source, scaledWidth, scaledHeight, (scaledWidth - width) / 2,
                          (scaledHeight - height) / 2, width, height);
}

Image fitInside(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return Image();
    const double scale = std::min(double(width) / source.width, double(height) / source.height);
    const int scaledWidth = std::min(width, std::max(1, int(std::lround(source.width * scale))));
    const int scaledHeight = std::min(height, std::max(1, int(std::lround(source.height * scale))));
    Image scaled = resample(source, scaledWidth, scaledHeight);
    Image result(width, height);
    for (size_t i = 0; i < result.rgba.size(); i += 4) {
        result.rgba[i] = result.rgba[i + 1] = result.rgba[i + 2] = 24;
        result.rgba[i + 3] = 255;
    }
    const int x0 = (width - scaledWidth) / 2, y0 = (height - scaledHeight) / 2;
    for (int y = 0; y < scaledHeight; ++y) {
        std::memcpy(result.at(x0, y0 + y), scaled.at(0, y), static_cast<size_t>(scaledWidth) * 4);
    }
    return result;
}

}  // namespace host
