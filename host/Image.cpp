#include "host/Image.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace host {
namespace {

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read picture '" + path + "': " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read picture '" + path + "': " + std::strerror(readErrno);
        return false;
    }
    return true;
}

bool checkSize(const std::string& path, int64_t width, int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "picture '" + path + "' is empty (" + std::to_string(width) + "x" +
                std::to_string(height) + " pixels)";
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        error = "picture '" + path + "' is too large (" + std::to_string(width) + "x" +
                std::to_string(height) + " pixels; at most " + std::to_string(kMaxPictureSide) +
                " a side and " + std::to_string(kMaxPicturePixels / (1024 * 1024)) +
                " megapixels)";
        return false;
    }
    return true;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool decodePng(const std::string& path, const std::vector<uint8_t>& bytes, Image& out,
               std::string& error) {
    // The size comes from the header before libpng sees the file, so that a
    // zero or absurd size is named as such rather than as a decoder error.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        if (!checkSize(path, bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20), error)) {
            return false;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = "cannot decode PNG picture '" + path + "': " + image.message;
        return false;
    }
    if (!checkSize(path, image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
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

void jpegQuiet(j_common_ptr, int) {}

// Kept apart from decodeJpeg so that no object with a destructor lives in
// the frame that longjmp returns to.
bool decodeJpegInto(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels, int& width,
                    int& height, int64_t& headerWidth, int64_t& headerHeight, char* message) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegQuiet;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    headerWidth = info.image_width;
    headerHeight = info.image_height;
    if (headerWidth <= 0 || headerHeight <= 0 || headerWidth > kMaxPictureSide ||
        headerHeight > kMaxPictureSide || headerWidth * headerHeight > kMaxPicturePixels) {
        jpeg_destroy_decompress(&info);
        message[0] = '\0';
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeJpeg(const std::string& path, const std::vector<uint8_t>& bytes, Image& out,
                std::string& error) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    int64_t headerWidth = -1, headerHeight = -1;
    char message[JMSG_LENGTH_MAX] = "";
    if (!decodeJpegInto(bytes, pixels, width, height, headerWidth, headerHeight, message)) {
        if (message[0] == '\0' && !checkSize(path, headerWidth, headerHeight, error)) return false;
        error = "cannot decode JPEG picture '" + path + "': " + message;
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba = std::move(pixels);
    return true;
}

}  // namespace

bool loadPicture(const std::string& path, Image& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        return decodePng(path, bytes, out, error);
    }
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return decodeJpeg(path, bytes, out, error);
    }
    error = bytes.empty() ? "picture '" + path + "' is an empty file"
                          : "picture '" + path + "' is neither a PNG nor a JPEG file";
    return false;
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
    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeErrno = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = "cannot write '" + path + "': " + std::strerror(writeErrno);
    }
    return ok;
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

// Per output position, the source positions and weights of a tent filter
// whose half-width is the scale factor (at least one source pixel).
std::vector<std::vector<Tap>> tentTaps(int sourceSize, int targetSize) {
    std::vector<std::vector<Tap>> taps(targetSize);
    const float scale = float(sourceSize) / float(targetSize);
    const float radius = std::max(1.0f, scale);
    for (int o = 0; o < targetSize; ++o) {
        const float centre = (float(o) + 0.5f) * scale - 0.5f;
        const int first = int(std::floor(centre - radius)) + 1;
        const int last = int(std::ceil(centre + radius)) - 1;
        float total = 0.0f;
        for (int s = first; s <= last; ++s) {
            const float w = 1.0f - std::fabs(float(s) - centre) / radius;
            if (w <= 0.0f) continue;
            const int clamped = std::min(std::max(s, 0), sourceSize - 1);
            taps[o].push_back({clamped, w});
            total += w;
        }
        if (taps[o].empty()) {
            taps[o].push_back({std::min(std::max(int(std::lround(centre)), 0), sourceSize - 1), 1.0f});
            total = 1.0f;
        }
        for (Tap& t : taps[o]) t.weight /= total;
    }
    return taps;
}

}  // namespace

Image resample(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return Image();
    if (source.width == width && source.height == height) return source;
    const auto columns = tentTaps(source.width, width);
    const auto rows = tentTaps(source.height, height);
    // Horizontal pass into floats, then vertical.
    std::vector<float> wide(static_cast<size_t>(width) * source.height * 4);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : columns[x]) {
                const uint8_t* p = source.at(t.index, y);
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
                const float* p = &wide[(static_cast<size_t>(t.index) * width + x) * 4];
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

namespace {

Image crop(const Image& source, int x0, int y0, int width, int height) {
    Image result(width, height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.at(0, y), source.at(x0, y0 + y), static_cast<size_t>(width) * 4);
    }
    return result;
}

}  // namespace

Image coverCrop(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return Image();
    const double scale = std::max(double(width) / source.width, double(height) / source.height);
    const int scaledWidth = std::max(width, int(std::lround(source.width * scale)));
    const int scaledHeight = std::max(height, int(std::lround(source.height * scale)));
    Image scaled = resample(source, scaledWidth, scaledHeight);
    return crop(scaled, (scaledWidth - width) / 2, (scaledHeight - height) / 2, width, height);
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

void flipRows(Image& image) {
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> row(stride);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), image.at(0, top), stride);
        std::memcpy(image.at(0, top), image.at(0, bottom), stride);
        std::memcpy(image.at(0, bottom), row.data(), stride);
    }
}

}  // namespace host
