#pragma once

#include <cstdint>
#include <string>

namespace host {

// Below this the effect's smallest render target has no pixels; above it
// llvmpipe and most drivers refuse the pbuffer.
constexpr int kMinSurfaceSide = 64;
constexpr int kMaxSurfaceSide = 8192;

// "WIDTHxHEIGHT" in whole pixels within the limits above. On failure
// returns false and sets error to a line without the option name.
bool parseSurfaceSize(const std::string& text, int& width, int& height, std::string& error);
bool surfaceSizeInRange(int width, int height, std::string& error);

// Whole number from 0 to maximum without sign, space or trailing
// characters.
bool parseWholeNumber(const std::string& text, uint64_t maximum, uint64_t& value);
// Finite decimal number with nothing after it.
bool parseDecimal(const std::string& text, double& value);

}  // namespace host
