#include "host/SurfaceSize.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/Text.h"

namespace host {

bool parseWholeNumber(const std::string& text, uint64_t maximum, uint64_t& value) {
    if (text.empty()) return false;
    // Digit by digit in 64 bits rather than through strtol: long is 32 bits
    // on ILP32 targets, where a maximum such as 4294967295 would not even be
    // representable.
    uint64_t parsed = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (parsed > (maximum - digit) / 10) return false;
        parsed = parsed * 10 + digit;
    }
    value = parsed;
    return true;
}

bool parseDecimal(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    // strtod also takes hexadecimal and "nan"/"inf" spellings; only plain
    // decimals are meant here.
    for (char c : text) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E')) {
            return false;
        }
    }
    value = parsed;
    return true;
}

bool surfaceSizeInRange(int width, int height, std::string& error) {
    if (width < kMinSurfaceSide || height < kMinSurfaceSide || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide) {
        error = "size " + std::to_string(width) + "x" + std::to_string(height) +
                " is out of range (" + std::to_string(kMinSurfaceSide) + " to " +
                std::to_string(kMaxSurfaceSide) + " pixels a side)";
        return false;
    }
    return true;
}

bool parseSurfaceSize(const std::string& text, int& width, int& height, std::string& error) {
    const size_t cross = text.find('x');
    // Far beyond the limits, so that a size that is only too large is named
    // as out of range.
    const uint64_t kNotASize = 1000000000;
    uint64_t w = 0, h = 0;
    if (cross == std::string::npos || !parseWholeNumber(text.substr(0, cross), kNotASize, w) ||
        !parseWholeNumber(text.substr(cross + 1), kNotASize, h)) {
        error = "size " + quoted(text) + " is not WIDTHxHEIGHT in pixels, e.g. 960x640";
        return false;
    }
    if (!surfaceSizeInRange(int(w), int(h), error)) return false;
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace host
